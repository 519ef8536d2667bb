/*
 * Reads a value from the map without inserting absent keys.
 */
#include "engine/core/preferences.h"

namespace te {

int32_t MemoryPreferences::getInt(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

}  // namespace te
