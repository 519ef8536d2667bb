#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {

// The component as a T, or nullptr. A final T (nothing derives from it) is
// told by its type alone, which is cheaper than asking for a cast.
template <class T>
T* componentAs(Component* c) {
  if constexpr (std::is_final_v<T>) return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
  else return dynamic_cast<T*>(c);
}
template <class T>
const T* componentAs(const Component* c) {
  return componentAs<T>(const_cast<Component*>(c));
}

class World;
class Object;

// An object's tag: read as a string; a write also keeps its world's index of
// tags (World::findWithTag) true.
class Tag {
 public:
  explicit Tag(Object& owner) : owner_(&owner) {}
  Tag(const Tag&) = delete;
  Tag& operator=(const Tag& other) { return *this = other.value_; }
  Tag& operator=(std::string value);
  const std::string& str() const { return value_; }
  bool empty() const { return value_.empty(); }
  const char* c_str() const { return value_.c_str(); }
  operator const std::string&() const { return value_; }
  friend bool operator==(const Tag& a, std::string_view b) { return a.value_ == b; }
  friend bool operator==(const Tag& a, const Tag& b) { return a.value_ == b.value_; }
  friend std::ostream& operator<<(std::ostream& out, const Tag& t) { return out << t.value_; }

 private:
  Object* owner_;
  std::string value_ = "Untagged";
};

// A scene object: name, tag, active flag, transform and components.
class Object {
 public:
  explicit Object(std::string name = "Object");
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;
  Tag tag{*this};

  World* world() const { return world_; }

  // --- hierarchy ---
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  // Re-parents; by default the world pose is kept. nullptr makes a root.
  void setParent(Object* parent, bool keepWorldPose = true);
  Object* child(std::string_view name) const;
  // Descends by '/'-separated child names: "boneco/mao".
  Object* findDescendant(std::string_view path) const;
  std::string path() const;
  Object* root();

  // --- activation ---
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool on);

  // --- transform (local values are relative to the parent) ---
  Vec3 localPosition() const { return localPos_; }
  Quat localRotation() const { return localRot_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);

  // The object's local axes in world space.
  Vec3 right() const { return transformDirection(Vec3(1, 0, 0)); }
  Vec3 up() const { return transformDirection(Vec3(0, 1, 0)); }
  Vec3 forward() const { return transformDirection(Vec3(0, 0, 1)); }
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Mat4 worldMatrix() const;

  // Rotates by Euler angles (degrees) about the object's own axes.
  void rotate(Vec3 degrees);

  // Counts writes to this object's transform; the physics layer uses it to
  // notice game code moving an object.
  uint64_t transformVersion() const { return transformVersion_; }
  // While watched (a count: each watcher adds one and takes it back), every
  // write to this object's transform, or to a parent's, puts the object on
  // its world's list of moved watched objects (World::takeWatchedMoves).
  void watchMoves(bool on);

  // --- components ---
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->setCallbacks(callbackMaskOf<T>());
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  Component& attach(std::unique_ptr<Component> c);
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get())) out.push_back(t);
    return out;
  }
  // Nearest component of type T on this object or one of its parents.
  template <class T>
  T* getInParents() const {
    for (const Object* o = this; o; o = o->parent_)
      if (T* t = o->get<T>()) return t;
    return nullptr;
  }
  Component* getByTypeName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Keeps this root object alive across scene loads. Calling it again has no effect.
  void dontDestroyOnLoad() { survives_ = true; }
  bool survivesLoads() const { return survives_; }

 private:
  friend class World;
  friend class Component;
  friend class Tag;
  void touchTransform();
  void updateWorld() const;  // brings the cached world pose up to date
  void refreshLive();  // recomputes the live state of components in this subtree

  World* world_ = nullptr;
  uint64_t order_ = 0;  // place in the world's scene order
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  bool active_ = true;
  bool survives_ = false;
  bool destroyed_ = false;
  Vec3 localPos_{0.f};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1.f};
  uint64_t transformVersion_ = 0;
  int watchers_ = 0;
  bool moveListed_ = false;  // on the world's list of moved watched objects
  // The world pose, computed from the parents when first asked for after a change.
  mutable bool worldValid_ = false;
  mutable Vec3 worldPos_{0.f};
  mutable Quat worldRot_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1.f};
  std::vector<std::unique_ptr<Component>> components_;
};

// Null-safe helpers for references the scene data may leave empty.
inline void activate(Object* o) {
  if (o) o->setActive(true);
}
inline void deactivate(Object* o) {
  if (o) o->setActive(false);
}
inline void setActive(Object* o, bool on) {
  if (o) o->setActive(on);
}
inline bool isActive(const Object* o) { return o && o->activeInHierarchy(); }

}  // namespace te
