// libFuzzer target: the sound-recipe reader refuses any text cleanly with one
// line, and a recipe it takes renders to finite samples or is refused.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/audio/recipe.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  te::SoundRecipe recipe;
  std::string error;
  bool ok = te::parseRecipe(text, "fuzz.json", recipe, error);
  requireOneLine(ok, error);
  if (!ok) return 0;
  te::Pcm pcm;
  error.clear();
  ok = te::renderRecipe(recipe, pcm, error);
  requireOneLine(ok, error);
  if (ok)
    for (float s : pcm.samples)
      if (!std::isfinite(s)) __builtin_trap();
  return 0;
}
