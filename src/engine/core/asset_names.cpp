/*
 * Accepts names of 1 to maxLength ASCII letters, digits, '_' or '-'; a dot, slash or accented
 * letter fails.
 */
#include "engine/core/asset_names.h"

namespace te {

bool isPlainAssetName(std::string_view n, size_t maxLength) {
  if (n.empty() || n.size() > maxLength) return false;
  for (char c : n) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace te
