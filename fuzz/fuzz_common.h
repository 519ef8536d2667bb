#pragma once
// Shared by the fuzz targets: a refusal is always one non-empty line.
#include <string>

inline void requireOneLine(bool ok, const std::string& error) {
  if (!ok && (error.empty() || error.find('\n') != std::string::npos)) __builtin_trap();
}
