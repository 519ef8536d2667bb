#pragma once
// The procedural surface patterns ("earth", "concrete", "planks") as RGBA
// pixels, made on the CPU; stored linear.
#include <cstdint>
#include <string>
#include <vector>

namespace te {

std::vector<uint8_t> makePattern(const std::string& kind, int n);

}  // namespace te
