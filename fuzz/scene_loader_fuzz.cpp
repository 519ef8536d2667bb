// libFuzzer target: the scene loader must refuse any input cleanly, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/registration.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool registered = [] {
    tressidor::registerAllParts();
    return true;
  }();
  (void)registered;
  std::string text(reinterpret_cast<const char*>(data), size);
  te::SceneBuild build;
  std::string error;
  bool ok = te::buildSceneText(text, "fuzz.json", te::Registry::global(), build, error);
  // A refusal is always one line naming the place.
  requireOneLine(ok, error);
  return 0;
}
