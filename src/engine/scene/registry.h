#pragma once
// Component registry with field reflection: the scene loader creates
// components by type name and fills their fields from scene data; UI buttons
// and scripts call handlers by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace te {

class JsonValue;

enum class FieldKind { Bool, Int, Float, Vec2, Vec3, Vec4, String, ObjectRef, PartRef, Custom };
const char* fieldKindName(FieldKind k);

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Bool;
  std::function<void*(Component&)> address;
  // PartRef: the part's type name and how to find it on an object.
  std::string partName;
  std::function<Component*(Object&)> findPart;
  std::function<void(Component&, Component*)> setPart;
  std::function<Component*(Component&)> getPart;
  // Custom: parses the JSON value itself; returns false with a message.
  std::function<bool(Component&, const JsonValue&, std::string&)> parse;
};

struct HandlerInfo {
  std::string name;
  bool takesArgument = false;
  std::function<void(Component&, const std::string&)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;
  // Checks made once the scene is built and references resolved.
  std::function<bool(Component&, std::string&)> validate;
  const FieldInfo* field(std::string_view n) const;
  const HandlerInfo* handler(std::string_view n) const;
};

template <class T>
struct FieldTraits;
template <> struct FieldTraits<bool> { static constexpr FieldKind kind = FieldKind::Bool; };
template <> struct FieldTraits<int32_t> { static constexpr FieldKind kind = FieldKind::Int; };
template <> struct FieldTraits<float> { static constexpr FieldKind kind = FieldKind::Float; };
template <> struct FieldTraits<Vec2> { static constexpr FieldKind kind = FieldKind::Vec2; };
template <> struct FieldTraits<Vec3> { static constexpr FieldKind kind = FieldKind::Vec3; };
template <> struct FieldTraits<Vec4> { static constexpr FieldKind kind = FieldKind::Vec4; };
template <> struct FieldTraits<std::string> { static constexpr FieldKind kind = FieldKind::String; };
template <> struct FieldTraits<Object*> { static constexpr FieldKind kind = FieldKind::ObjectRef; };

class Registry;

template <class C>
class TypeBuilder {
 public:
  TypeBuilder(Registry& r, TypeInfo& t) : reg_(r), info_(t) {}

  // A plain field or an object reference. Pointers to registered part types
  // (RigidBody*, ClipAnimation*...) become part references.
  template <class T, class B>
  TypeBuilder& field(const char* name, T B::*member) {
    static_assert(std::is_base_of_v<B, C>, "the field must belong to the component");
    FieldInfo f;
    f.name = name;
    f.address = [member](Component& c) -> void* { return &(static_cast<C&>(c).*member); };
    if constexpr (std::is_pointer_v<T> && !std::is_same_v<T, Object*>) {
      using P = std::remove_pointer_t<T>;
      static_assert(std::is_base_of_v<Component, P>, "pointer fields must point to objects or parts");
      f.kind = FieldKind::PartRef;
      f.partName = partNameOf<P>();
      f.findPart = [](Object& o) -> Component* { return o.get<P>(); };
      f.setPart = [member](Component& c, Component* p) { static_cast<C&>(c).*member = dynamic_cast<P*>(p); };
      f.getPart = [member](Component& c) -> Component* { return static_cast<C&>(c).*member; };
    } else {
      f.kind = FieldTraits<T>::kind;
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A field whose JSON value the type parses itself (clip sets, tracks...).
  TypeBuilder& custom(const char* name, std::function<bool(C&, const JsonValue&, std::string&)> parse) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldKind::Custom;
    f.parse = [parse](Component& c, const JsonValue& v, std::string& e) { return parse(static_cast<C&>(c), v, e); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  TypeBuilder& handler(const char* name, void (C::*fn)()) {
    info_.handlers.push_back({name, false, [fn](Component& c, const std::string&) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }
  TypeBuilder& handler(const char* name, void (C::*fn)(const std::string&)) {
    info_.handlers.push_back(
        {name, true, [fn](Component& c, const std::string& a) { (static_cast<C&>(c).*fn)(a); }});
    return *this;
  }
  TypeBuilder& validate(std::function<bool(C&, std::string&)> v) {
    info_.validate = [v](Component& c, std::string& e) { return v(static_cast<C&>(c), e); };
    return *this;
  }

 private:
  template <class P>
  std::string partNameOf();
  Registry& reg_;
  TypeInfo& info_;
};

class Registry {
 public:
  static Registry& global();

  // Registers (or re-opens, when called again) a component type.
  template <class C>
  TypeBuilder<C> add(const std::string& name) {
    auto it = types_.find(name);
    if (it == types_.end()) {
      auto info = std::make_unique<TypeInfo>();
      info->name = name;
      info->type = typeid(C);
      info->create = []() -> std::unique_ptr<Component> {
        auto c = std::make_unique<C>();
        c->setCallbacks(callbackMaskOf<C>());
        return c;
      };
      byType_[typeid(C)] = info.get();
      it = types_.emplace(name, std::move(info)).first;
    } else {
      it->second->fields.clear();
      it->second->handlers.clear();
    }
    return TypeBuilder<C>(*this, *it->second);
  }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* findByType(std::type_index t) const;
  const TypeInfo* infoOf(const Component& c) const { return find(c.typeName()); }
  std::unique_ptr<Component> create(std::string_view name) const;
  std::vector<std::string> typeNames() const;

  // Calls a handler by name. False (with the reason) when there is none, or
  // the argument does not fit.
  bool invoke(Component& c, std::string_view handler, const std::string& argument, std::string* error) const;

  // Empties the component's references to any of `gone`.
  void clearReferences(Component& c, const std::unordered_set<const Object*>& gone) const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
  std::map<std::type_index, TypeInfo*> byType_;
};

template <class C>
template <class P>
std::string TypeBuilder<C>::partNameOf() {
  const TypeInfo* t = reg_.findByType(typeid(P));
  return t ? t->name : std::string("part");
}

// ---- shared game state: class-level fields that live for the whole run ----

class SharedState {
 public:
  enum class Kind { Bool, Int, Float };
  struct Field {
    std::string name;  // "Class.field"
    Kind kind;
    void* ptr;
    double initial;
  };
  static SharedState& global();

  // Records the field with its current value as the class initial value.
  // Registering the same name again changes nothing.
  void add(const std::string& name, bool* p) { addField(name, Kind::Bool, p, *p ? 1 : 0); }
  void add(const std::string& name, int32_t* p) { addField(name, Kind::Int, p, *p); }
  void add(const std::string& name, float* p) { addField(name, Kind::Float, p, *p); }

  void reset();
  const std::vector<Field>& fields() const { return fields_; }
  const Field* find(std::string_view name) const;
  // "\"Class.field\":value" members for a JSON object, comma-separated.
  std::string jsonMembers() const;

 private:
  void addField(const std::string& name, Kind k, void* p, double initial);
  std::vector<Field> fields_;
};

// Puts every shared game-state field back to its class initial value.
void resetSharedState();

}  // namespace te
