// libFuzzer target: the clip-library reader refuses any document cleanly with
// one line, against the real humanoid and quadruped rigs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/animation/rig.h"
#include "engine/scene/json.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::shared_ptr<const te::Rig> rigs[2] = {
      [] { std::string e; return te::loadRig("humanoid", e); }(),
      [] { std::string e; return te::loadRig("quadruped", e); }(),
  };
  std::string text(reinterpret_cast<const char*>(data), size);
  te::JsonValue doc;
  te::JsonError je;
  if (!te::parseJson(text, doc, je)) return 0;
  for (const auto& rig : rigs) {
    if (!rig) __builtin_trap();  // the asset folder is not where the run said
    te::ClipLibrary lib;
    std::string error;
    bool ok = te::parseClipLibrary(doc, "fuzz", "fuzz.clips.json", *rig, lib, error);
    requireOneLine(ok, error);
  }
  return 0;
}
