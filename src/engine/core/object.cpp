/*
 * Implements the scene tree: links between objects, a world pose computed on demand, and the live
 * state of components. Transform writes go through touchTransform(), which marks the subtree
 * stale; pose reads go through updateWorld(), which recomputes just the stale chain up to the
 * nearest valid parent. Changes of activity, parent or a component's switch end in refreshLive(),
 * which reports to the world the components whose state differs.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/world.h"

namespace te {

World& Component::world() const { return *object_->world(); }
const Time& Component::time() const { return object_->world()->time(); }
const InputState& Component::input() const { return object_->world()->playInput(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (object_) object_->refreshLive();
}

Tag& Tag::operator=(std::string value) {
  if (value == value_) return *this;
  // The old value is kept because the world needs it to find the object's present place in its tag
  // index.
  std::string old = std::move(value_);
  value_ = std::move(value);
  if (World* w = owner_->world_) w->retag(*owner_, old);
  return *this;
}

Object::Object(std::string n) : name(std::move(n)) {}

Object::~Object() = default;

Component& Object::attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (world_) {
    // Enlisted first, because refreshLive() may at once report the component to the world as live.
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

// An empty path gives the object itself, and so does the end of "a/": it yields a. A doubled slash
// looks for a child with an empty name.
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
  // Walked without recursion: a hierarchy's depth is the scene data's.
  size_t size = 0;
  // Each name counts one separator and the root's is taken off again: "a" over "bc" gives 2 + 3 -
  // 1 = 4, the length of "a/bc". The string starts as all slashes, and names are written over it
  // from the end backwards.
  for (const Object* o = this; o; o = o->parent_) size += o->name.size() + 1;
  std::string out(size - 1, '/');
  size_t end = out.size();
  for (const Object* o = this; o; o = o->parent_) {
    end -= o->name.size();
    out.replace(end, o->name.size(), o->name);
    if (end > 0) --end;
  }
  return out;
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

void Object::refreshLive() {
  if (!world_) return;
  // The subtree without recursion. Deactivation reaches children before
  // their parent, activation the parent first: an inactive object is visited
  // twice, first to queue its children ahead of it, then for itself.
  // Callbacks may change the hierarchy and come back in here: each call works
  // above the stack depth it found, and children are queued between callbacks.
  struct Visit {
    Object* o;
    bool inHierarchy;  // active with all its parents
    bool childrenDone;
  };
  static thread_local std::vector<Visit> todo;
  const size_t base = todo.size();
  todo.push_back({this, activeInHierarchy(), false});
  while (todo.size() > base) {
    Visit v = todo.back();
    todo.pop_back();
    Object* o = v.o;
    bool act = v.inHierarchy && !o->destroyed_;
    // Deactivating A with a child B: A is put back marked done, B goes on top of it and is handled
    // first, then A's own components are.
    if (!act && !v.childrenDone) {
      todo.push_back({o, v.inHierarchy, true});
    } else {
      for (auto& c : o->components_) {
        bool live = act && c->enabled_;
        if (live != c->live_) world_->componentLiveChanged(*c, live);
      }
      if (!act) continue;
    }
    // Pushed in reverse so that the first child is popped first.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
      todo.push_back({*it, v.inHierarchy && (*it)->active_, false});
  }
}

void Object::setParent(Object* p, bool keepWorldPose) {
  if (p == parent_) return;
  for (Object* q = p; q; q = q->parent_)
    if (q == this) return;  // would make a cycle
  // Read before the links change, since a stale pose is computed through the current parent.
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
    // Divides out the new parent's scale: world 2 under a parent of 4 gives local 0.5. An axis
    // where the parent's scale is zero cannot be divided and takes the world value.
    setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z));
  } else {
    touchTransform();
  }
  refreshLive();
}

void Object::touchTransform() {
  // The subtree without recursion (nothing here calls out, but a stack base
  // keeps it safe to share).
  static thread_local std::vector<Object*> todo;
  const size_t base = todo.size();
  todo.push_back(this);
  while (todo.size() > base) {
    Object* o = todo.back();
    todo.pop_back();
    ++o->transformVersion_;
    o->worldValid_ = false;
    if (World* w = o->world_) {
      ++w->transformWrites_;
      // The flag keeps an object from being listed again for every further write while it is
      // already on the list.
      if (o->watchers_ > 0 && !o->moveListed_) {
        o->moveListed_ = true;
        w->watchedMoves_.push_back(o);
      }
    }
    todo.insert(todo.end(), o->children_.begin(), o->children_.end());
  }
}

// Each call with true needs one with false later, or the object goes on being listed.
void Object::watchMoves(bool on) { watchers_ += on ? 1 : -1; }

void Object::setLocalPosition(Vec3 p) {
  localPos_ = p;
  touchTransform();
}
void Object::setLocalRotation(Quat q) {
  // Normalised so that rounding does not build up over repeated rotations.
  localRot_ = glm::normalize(q);
  touchTransform();
}
void Object::setLocalScale(Vec3 s) {
  localScale_ = s;
  touchTransform();
}

void Object::updateWorld() const {
  if (worldValid_) return;
  // The stale parents, nearest first, then each computed from the one above.
  const Object* stale[16];
  std::vector<const Object*> more;
  size_t n = 0;
  // Stopping at the first valid parent is enough: touchTransform() marks whole subtrees, so
  // nothing above a valid object is stale.
  for (const Object* o = this; o && !o->worldValid_; o = o->parent_) {
    if (n < 16) stale[n++] = o;
    else more.push_back(o);
  }
  // Runs from the topmost stale object down to this one. With 18 stale, i starts at 17, which is
  // more[1], and ends at stale[0].
  for (size_t i = more.size() + n; i-- > 0;) {
    const Object* o = i < n ? stale[i] : more[i - n];
    const Object* p = o->parent_;
    if (!p) {
      o->worldPos_ = o->localPos_;
      o->worldRot_ = o->localRot_;
      o->worldScale_ = o->localScale_;
    } else {
      o->worldScale_ = p->worldScale_ * o->localScale_;
      o->worldRot_ = glm::normalize(p->worldRot_ * o->localRot_);
      // The parent's scale applies first, then its rotation, then its position: local x 1 under an
      // unrotated parent at x 10 with scale 2 lands at 12.
      o->worldPos_ = p->worldPos_ + p->worldRot_ * (p->worldScale_ * o->localPos_);
    }
    o->worldValid_ = true;
  }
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

Vec3 Object::inverseTransformPoint(Vec3 world) const {
  Vec3 s = lossyScale();
  Vec3 l = glm::inverse(rotation()) * (world - position());
  // Undoes transformPoint() in reverse order. An axis scaled to zero has no inverse and gives 0.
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
  // Solves parent * local = q for the local rotation.
  setLocalRotation(glm::inverse(parent_->rotation()) * q);
}

Mat4 Object::worldMatrix() const {
  // The rightmost factor acts first on a point, so this matches transformPoint(): scale, rotate,
  // translate.
  Mat4 m = glm::translate(Mat4(1.f), position()) * glm::mat4_cast(rotation());
  return glm::scale(m, lossyScale());
}

void Object::rotate(Vec3 degrees) { setLocalRotation(localRot_ * eulerDegrees(degrees)); }

}  // namespace te
