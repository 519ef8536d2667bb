#pragma once

namespace te {
class Registry;
// Registers the render module's parts with their scene fields: meshes, buildings, reach glows, particles, lights and cameras.
void registerRender(Registry& r);
}  // namespace te
