#pragma once
#include <cstddef>
#include <string_view>

namespace te {

// Whether `name` may name an asset file: letters, digits, '_' and '-' only,
// so that a name from scene data can never reach outside its folder.
bool isPlainAssetName(std::string_view name, size_t maxLength = 64);

}  // namespace te
