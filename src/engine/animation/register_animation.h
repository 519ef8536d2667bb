#pragma once

namespace te {
class Registry;
// Registers the animation module's parts with their scene fields: clip animations, joint followers and animators.
void registerAnimation(Registry& r);
}  // namespace te
