/*
 * Looks up component types by name or C++ type, then uses the functions stored in each TypeInfo to
 * build components, call their handlers and empty their references. A component leads back to its
 * TypeInfo through the type name that create() stamps on it. The second half keeps a list of
 * pointers to shared variables with their initial values, which reset() writes back and
 * jsonMembers() prints.
 */
#include "engine/scene/registry.h"

#include <cmath>
#include <cstdio>

namespace te {

const char* fieldKindName(FieldKind k) {
  switch (k) {
    case FieldKind::Bool: return "a boolean";
    case FieldKind::Int: return "an integer";
    case FieldKind::Float: return "a number";
    case FieldKind::Vec2: return "a point [x, y]";
    case FieldKind::Vec3: return "a vector [x, y, z]";
    case FieldKind::Vec4: return "a colour [r, g, b, a]";
    case FieldKind::String: return "a string";
    case FieldKind::ObjectRef: return "an object reference \"@path\"";
    case FieldKind::PartRef: return "a part reference \"@path\"";
    case FieldKind::Custom: return "a value";
  }
  return "?";
}

// The result points into the vector, so re-opening the type with Registry::add() invalidates it.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const HandlerInfo* TypeInfo::handler(std::string_view n) const {
  for (const auto& h : handlers)
    if (h.name == n) return &h;
  return nullptr;
}

Registry& Registry::global() {
  static Registry r;
  return r;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::findByType(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

std::unique_ptr<Component> Registry::create(std::string_view name) const {
  const TypeInfo* t = find(name);
  if (!t) return nullptr;
  auto c = t->create();
  // infoOf() finds the type through this name, so invoke() and clearReferences() depend on it.
  c->typeName_ = t->name;
  return c;
}

std::vector<std::string> Registry::typeNames() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : types_) out.push_back(k);
  return out;
}

bool Registry::invoke(Component& c, std::string_view handler, const std::string& argument, std::string* error) const {
  const TypeInfo* t = infoOf(c);
  const HandlerInfo* h = t ? t->handler(handler) : nullptr;
  if (!h) {
    if (error) *error = "component '" + c.typeName() + "' has no handler '" + std::string(handler) + "'";
    return false;
  }
  h->call(c, argument);
  return true;
}

// Must run while the objects in `gone` still exist: an object reference is only compared by
// address, but a part is followed to its owner.
void Registry::clearReferences(Component& c, const std::unordered_set<const Object*>& gone) const {
  const TypeInfo* t = infoOf(c);
  if (!t) return;
  for (const auto& f : t->fields) {
    if (f.kind == FieldKind::ObjectRef) {
      auto** p = static_cast<Object**>(f.address(c));
      if (*p && gone.count(*p)) *p = nullptr;
    } else if (f.kind == FieldKind::PartRef) {
      Component* p = f.getPart(c);
      if (p && gone.count(&p->object())) f.setPart(c, nullptr);
    }
  }
}

// ---- shared state ----

SharedState& SharedState::global() {
  static SharedState s;
  return s;
}

// Were a second entry added after the variable had moved from 3 to 7, reset() would write 3 and
// then 7, and the JSON would repeat the key.
void SharedState::addField(const std::string& name, Kind k, void* p, double initial) {
  for (const auto& f : fields_)
    if (f.name == name) return;
  fields_.push_back({name, k, p, initial});
}

const SharedState::Field* SharedState::find(std::string_view name) const {
  for (const auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

// A double holds every int32_t and float exactly, so the casts give back the registered value
// unchanged.
void SharedState::reset() {
  for (const auto& f : fields_) {
    switch (f.kind) {
      case Kind::Bool: *static_cast<bool*>(f.ptr) = f.initial != 0; break;
      case Kind::Int: *static_cast<int32_t*>(f.ptr) = int32_t(f.initial); break;
      case Kind::Float: *static_cast<float*>(f.ptr) = float(f.initial); break;
    }
  }
}

// Nine significant digits are enough to read the same float back: 0.1f gives 0.100000001. JSON has
// no infinity or NaN, hence null.
static std::string floatText(float v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", double(v));
  return buf;
}

// The caller adds the braces. Names go in unescaped, so they must hold no quotes or backslashes.
std::string SharedState::jsonMembers() const {
  std::string out;
  for (const auto& f : fields_) {
    if (!out.empty()) out += ',';
    out += '"' + f.name + "\":";
    switch (f.kind) {
      case Kind::Bool: out += *static_cast<bool*>(f.ptr) ? "true" : "false"; break;
      case Kind::Int: out += std::to_string(*static_cast<int32_t*>(f.ptr)); break;
      case Kind::Float: out += floatText(*static_cast<float*>(f.ptr)); break;
    }
  }
  return out;
}

void resetSharedState() { SharedState::global().reset(); }

}  // namespace te
