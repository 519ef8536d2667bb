/*
 * Implements the object tree: hierarchy, activation and transforms, plus the component calls that
 * reach the world through their object. Local position, rotation and scale are the stored truth;
 * writing one marks the subtree's world pose stale, and reading a world value recomputes it
 * through the parents. Changes to activation, enabling, parent or components end in refreshLive(),
 * which tells the world which components went live or stopped.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/world.h"

namespace te {

// Needs a component attached to an object that is in a world; neither pointer is checked here or
// in the two calls below.
World& Component::world() const { return *object_->world(); }
const Time& Component::time() const { return object_->world()->time(); }
const InputState& Component::input() const { return object_->world()->input(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before attachment only the flag is stored; refreshLive() reads it later.
  if (object_) object_->refreshLive();
}

Object::Object(std::string n) : name(std::move(n)) {}

Object::~Object() = default;

Component& Object::attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (world_) {
    // The world learns of the component before refreshLive() can report it live.
    world_->enlist(&ref);
    refreshLive();
  }
  return ref;
}

Component* Object::getByTypeName(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->typeName() == typeName) return c.get();
  return nullptr;
}

Object* Object::child(std::string_view n) const {
  for (Object* c : children_)
    if (c->name == n) return c;
  return nullptr;
}

// An empty path gives this object itself, and a trailing slash is ignored: "a/" finds the same
// child as "a". The first missing name ends the search with nullptr.
Object* Object::findDescendant(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    cur = cur->child(head);
    if (!cur) return nullptr;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Object*>(cur);
}

std::string Object::path() const {
  if (!parent_) return name;
  return parent_->path() + "/" + name;
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void Object::setActive(bool on) {
  if (active_ == on) return;
  active_ = on;
  refreshLive();
}

// Only components whose state differs are reported, so repeated calls are harmless. Outside a
// world nothing is live and the call does nothing.
void Object::refreshLive() {
  if (!world_) return;
  bool act = activeInHierarchy() && !destroyed_;
  // Deactivation reaches children before parents, activation parents first.
  if (!act)
    for (Object* c : children_) c->refreshLive();
  for (auto& c : components_) {
    bool live = act && c->enabled_;
    if (live != c->live_) world_->componentLiveChanged(*c, live);
  }
  if (act)
    for (Object* c : children_) c->refreshLive();
}

void Object::setParent(Object* p, bool keepWorldPose) {
  if (p == parent_) return;
  for (Object* q = p; q; q = q->parent_)
    if (q == this) return;  // would make a cycle
  // The world pose must be read before parent_ changes, since afterwards it would be computed
  // through the new parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
  touchTransform();  // the world pose now comes through another parent
  if (keepWorldPose) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = p ? p->lossyScale() : Vec3(1.f);
    // Dividing by the new parent's scale undoes it: world scale 6 under a parent of scale 2
    // becomes local 3. An axis where the parent is 0 keeps the old world scale as its local value.
    setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z));
  } else {
    touchTransform();
  }
  refreshLive();
}

// Descends even when the pose is already stale, so a child's version also rises each time an
// ancestor moves.
void Object::touchTransform() {
  ++transformVersion_;
  worldValid_ = false;
  if (world_) ++world_->transformWrites_;
  for (Object* c : children_) c->touchTransform();
}

void Object::setLocalPosition(Vec3 p) {
  localPos_ = p;
  touchTransform();
}
void Object::setLocalRotation(Quat q) {
  localRot_ = glm::normalize(q);
  touchTransform();
}
void Object::setLocalScale(Vec3 s) {
  localScale_ = s;
  touchTransform();
}

// Brings the parent up to date first, then applies its scale, rotation and position in that order.
// With no rotation, a parent at x = 10 with scale 2 puts a child at local x = 1 at world x = 12.
void Object::updateWorld() const {
  if (worldValid_) return;
  if (!parent_) {
    worldPos_ = localPos_;
    worldRot_ = localRot_;
    worldScale_ = localScale_;
  } else {
    parent_->updateWorld();
    worldScale_ = parent_->worldScale_ * localScale_;
    worldRot_ = glm::normalize(parent_->worldRot_ * localRot_);
    worldPos_ = parent_->worldPos_ + parent_->worldRot_ * (parent_->worldScale_ * localPos_);
  }
  worldValid_ = true;
}

Vec3 Object::position() const {
  updateWorld();
  return worldPos_;
}

Quat Object::rotation() const {
  updateWorld();
  return worldRot_;
}

Vec3 Object::lossyScale() const {
  updateWorld();
  return worldScale_;
}

Vec3 Object::transformPoint(Vec3 local) const { return position() + rotation() * (lossyScale() * local); }

// Undoes transformPoint() in reverse order: position, rotation, scale. An axis with zero scale
// cannot be inverted and yields 0 instead of infinity.
Vec3 Object::inverseTransformPoint(Vec3 world) const {
  Vec3 s = lossyScale();
  Vec3 l = glm::inverse(rotation()) * (world - position());
  return Vec3(s.x != 0 ? l.x / s.x : 0, s.y != 0 ? l.y / s.y : 0, s.z != 0 ? l.z / s.z : 0);
}

void Object::setPosition(Vec3 p) {
  if (!parent_) {
    setLocalPosition(p);
    return;
  }
  setLocalPosition(parent_->inverseTransformPoint(p));
}

void Object::setRotation(Quat q) {
  if (!parent_) {
    setLocalRotation(q);
    return;
  }
  setLocalRotation(glm::inverse(parent_->rotation()) * q);
}

Mat4 Object::worldMatrix() const {
  Mat4 m = glm::translate(Mat4(1.f), position()) * glm::mat4_cast(rotation());
  return glm::scale(m, lossyScale());
}

// Multiplying on the right makes the turn happen about the object's own axes, not the parent's.
void Object::rotate(Vec3 degrees) { setLocalRotation(localRot_ * eulerDegrees(degrees)); }

}  // namespace te
