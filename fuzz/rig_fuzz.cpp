// libFuzzer target: the rig reader refuses any document cleanly with one
// line. A rig may extend the real humanoid rig.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/animation/rig.h"
#include "engine/scene/json.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::shared_ptr<const te::Rig> humanoid = [] {
    std::string e;
    return te::loadRig("humanoid", e);
  }();
  std::string text(reinterpret_cast<const char*>(data), size);
  te::JsonValue doc;
  te::JsonError je;
  if (!te::parseJson(text, doc, je)) return 0;
  te::Rig rig;
  std::string error;
  bool ok = te::parseRig(doc, "fuzz", "fuzz.rig.json", rig, error, humanoid.get());
  requireOneLine(ok, error);
  return 0;
}
