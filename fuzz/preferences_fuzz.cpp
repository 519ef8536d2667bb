// libFuzzer target: the preferences reader takes only a whole store of ours,
// and what it takes writes back to the same store.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/platform/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, int32_t> values;
  if (!te::FilePreferences::parse(text, values)) {
    if (!values.empty()) __builtin_trap();  // a refusal leaves nothing behind
    return 0;
  }
  std::string again = te::FilePreferences::serialize(values);
  std::map<std::string, int32_t> back;
  if (!te::FilePreferences::parse(again, back) || back != values) __builtin_trap();
  return 0;
}
