#pragma once
// Numbers read from outside (scene files, scripts, the command line) must be
// plain decimal and fit where they go: a 32-bit float holds up to about 3.4e38,
// and a value beyond that silently becomes infinity and then NaN.
#include <string_view>

namespace te {

// Parses a plain decimal number: [+-]digits[.digits][e[+-]digits], or
// [+-].digits. No hexadecimal, no "inf" or "nan", no spaces. False when the
// text is not such a number or its value is beyond double range.
bool parseDecimal(std::string_view text, double& out);

// The largest magnitude a scene may give a coordinate, an angle, a scale, a
// size, a mass, a range or a distance: far beyond any level (100 km), far
// below where 32-bit floats lose the precision a level needs.
constexpr double kSceneLimit = 1e5;

// Whether `v` is finite and stays finite as a 32-bit float.
bool fitsFloat(double v);

}  // namespace te
