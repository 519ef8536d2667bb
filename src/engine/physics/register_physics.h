#pragma once

namespace te {
class Registry;
// Registers the physics module's parts with their scene fields: rigid bodies and their materials, the box, capsule and sphere colliders; and reads the gravity of a scene's settings.
void registerPhysics(Registry& r);
}  // namespace te
