#pragma once
// The reach test the stage scripts share.
#include "engine/core/object.h"

namespace tressidor {

// Within reach of a marker (inclusive); a missing reference is never in reach.
inline bool within(const te::Object* a, const te::Object* b, float reach) {
  return a && b && te::distance(a->position(), b->position()) <= reach;
}

}  // namespace tressidor
