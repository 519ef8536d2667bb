#pragma once
// Field reader for a component's ray hit record, shared by the subsystems'
// registrations.
#include <string>

#include "engine/scene/json.h"

namespace tressidor {

// A ray hit record is filled by the probe at run time; scene data may name
// the field only to leave it empty.
template <class C>
bool hitRecord(C&, const te::JsonValue& v, std::string& error) {
  if (v.isNull()) return true;
  error = "a ray hit record is filled at run time; write null or leave it out";
  return false;
}

}  // namespace tressidor
