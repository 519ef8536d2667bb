#pragma once
// Checks shared by the modules' registrations when they validate the fields
// of a part read from scene data.
#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "engine/core/numbers.h"

namespace te {

// Fills `e` with "field 'F': what" and returns false.
inline bool fieldError(std::string& e, const char* field, const char* what) {
  e = std::string("field '") + field + "': " + what;
  return false;
}

// Sizes, masses and distances beyond the scene limit are refused.
inline bool tooLarge(float v) { return !(std::fabs(v) <= kSceneLimit); }
inline bool tooLarge(Vec3 v) { return tooLarge(v.x) || tooLarge(v.y) || tooLarge(v.z); }
inline constexpr const char* kBeyondLimit = "must not be beyond 100000";

}  // namespace te
