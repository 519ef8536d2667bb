// libFuzzer target: the sound-recipe reader refuses any text cleanly with one
// line, and a recipe it takes renders to finite samples or is refused.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/recipe.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  te::SoundRecipe recipe;
  std::string error;
  bool ok = te::parseRecipe(text, "fuzz.json", recipe, error);
  requireOneLine(ok, error);
  if (!ok) return 0;
  std::vector<float> samples;
  error.clear();
  ok = te::renderRecipe(recipe, samples, error);
  requireOneLine(ok, error);
  if (ok)
    for (float s : samples)
      if (!std::isfinite(s) || std::fabs(s) > 1) __builtin_trap();
  return 0;
}
