#pragma once

namespace te {
class Registry;
// Registers the audio module's parts with their scene fields: sounds.
void registerAudio(Registry& r);
}  // namespace te
