#pragma once

namespace te {
class Registry;
// Registers the ui module's parts with their scene fields: canvases, images, text labels and buttons; buttons call their handlers through the registry.
void registerUi(Registry& r);
}  // namespace te
