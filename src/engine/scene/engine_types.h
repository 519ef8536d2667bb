#pragma once

namespace te {
class Registry;
// Registers the engine's own parts (rigid body, colliders, meshes, lights,
// cameras, clip animation, animator, images, text labels, buttons, sounds).
void registerEngineTypes(Registry& r);
}  // namespace te
