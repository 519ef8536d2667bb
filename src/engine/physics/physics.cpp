// The physics world on Bullet. Scene objects keep their own transforms; this
// file mirrors rigid bodies and colliders into a btDiscreteDynamicsWorld,
// pushes game writes in before each step, writes dynamic poses back after it
// and turns Bullet's contact manifolds into start / stay / end callbacks.
//
// Mapping:
//  - a live RigidBody is one btRigidBody. Its solid colliders (on its object
//    or on children without a nearer body) form its shape: the collider's own
//    shape when there is one (the Bullet body frame then sits on that
//    collider), a btCompoundShape otherwise;
//  - every other live collider is a btCollisionObject of its own: solid
//    colliders without a body are static; trigger colliders never respond and
//    follow their body, when they have one.
#include "engine/physics/physics.h"

// Bullet's inline shape code, compiled here for the compound parts' shapes
// below, trips GCC's uninitialised-use analysis.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/json.h"

namespace te {

namespace {

// Manifold points closer than this count as touching.
constexpr float kTouching = 0.01f;
// A ray origin this close to a collider's surface counts as inside it.
constexpr float kInside = 1e-4f;
constexpr float kMinMass = 1e-3f;
// A dynamic body moved by movePosition stops this far short of what it would
// enter, and sweeps this far above its pose so that the ground it rests on
// (and the seams between ground pieces) does not stop it.
constexpr float kMoveSkin = 0.005f;
constexpr float kMoveLift = 0.04f;
constexpr float kMoveShell = 0.02f;
// Surfaces at most this steep (normal's up component at least this) let a
// stopped move slide along them: ramps and low bumps, not walls.
constexpr float kWalkable = 0.7f;
constexpr float kMinExtent = 1e-3f;
// Drag is given per second; Bullet's damping is a per-second factor.
constexpr float kStep = 0.02f;

btVector3 toBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
btQuaternion toBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

bool isFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const btTransform& t) {
  const btVector3& p = t.getOrigin();
  btQuaternion q = t.getRotation();
  return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()) && std::isfinite(q.x()) &&
         std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

btTransform poseOf(const Object& o) { return btTransform(toBt(o.rotation()), toBt(o.position())); }

enum class ShapeKind : int8_t { None, Box, Sphere, Capsule };

// What a collider's Bullet shape is built from, in world units.
struct ShapeSpec {
  ShapeKind kind = ShapeKind::None;
  Vec3 dims{0.f};    // box: half extents; sphere: (radius); capsule: (radius, half cylinder, axis)
  Vec3 offset{0.f};  // the collider's centre in its object's (scaled) frame
  bool trigger = false;
  bool sameShape(const ShapeSpec& o) const { return kind == o.kind && dims == o.dims; }
  bool operator==(const ShapeSpec&) const = default;
};

ShapeKind kindOf(const Collider& c) {
  if (dynamic_cast<const BoxCollider*>(&c)) return ShapeKind::Box;
  if (dynamic_cast<const SphereCollider*>(&c)) return ShapeKind::Sphere;
  if (dynamic_cast<const CapsuleCollider*>(&c)) return ShapeKind::Capsule;
  return ShapeKind::None;
}

ShapeSpec descOf(const Collider& c, ShapeKind kind, Vec3 scale) {
  ShapeSpec s;
  s.kind = kind;
  s.trigger = c.isTrigger;
  s.offset = scale * c.center;
  Vec3 a = glm::abs(scale);
  switch (kind) {
    case ShapeKind::Box: {
      Vec3 h = glm::abs(static_cast<const BoxCollider&>(c).size) * a * 0.5f;
      s.dims = glm::max(h, Vec3(kMinExtent));
      break;
    }
    case ShapeKind::Sphere: {
      float r = std::abs(static_cast<const SphereCollider&>(c).radius) * std::max({a.x, a.y, a.z});
      s.dims = Vec3(std::max(r, kMinExtent), 0, 0);
      break;
    }
    case ShapeKind::Capsule: {
      const auto& k = static_cast<const CapsuleCollider&>(c);
      int axis = std::clamp(int(k.direction), 0, 2);
      float radial = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
      float r = std::max(std::abs(k.radius) * radial, kMinExtent);
      float half = std::max(std::abs(k.height) * a[axis] * 0.5f - r, 0.f);
      s.dims = Vec3(r, half, float(axis));
      break;
    }
    case ShapeKind::None:
      break;
  }
  return s;
}

// A part of a compound: the same shape, its bounding box grown by the
// distance at which contacts are kept. Bullet tests a compound's parts
// against what they may meet by their bare boxes, and drops the contacts of a
// part whose box does not overlap; a part stopped a hair short of a surface
// (as the move sweep stops it) would never touch it. A body of one shape gets
// that distance from the broadphase, which grows every box by it.
template <class Shape>
struct CompoundPart final : Shape {
  using Shape::Shape;
  void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
    Shape::getAabb(t, lo, hi);
    const btVector3 reach(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= reach;
    hi += reach;
  }
};

template <template <class> class Wrap>
std::unique_ptr<btCollisionShape> buildShape(const ShapeSpec& s) {
  switch (s.kind) {
    case ShapeKind::Box: {
      auto b = std::make_unique<Wrap<btBoxShape>>(toBt(s.dims));
      float smallest = std::min({s.dims.x, s.dims.y, s.dims.z});
      b->setMargin(std::min(0.04f, 0.25f * smallest));
      return b;
    }
    case ShapeKind::Sphere:
      return std::make_unique<Wrap<btSphereShape>>(s.dims.x);
    case ShapeKind::Capsule: {
      float r = s.dims.x, h = 2.f * s.dims.y;
      switch (int(s.dims.z)) {
        case 0: return std::make_unique<Wrap<btCapsuleShapeX>>(r, h);
        case 2: return std::make_unique<Wrap<btCapsuleShapeZ>>(r, h);
        default: return std::make_unique<Wrap<btCapsuleShape>>(r, h);
      }
    }
    case ShapeKind::None:
      break;
  }
  return nullptr;
}

template <class Shape>
using Plain = Shape;

// The box a body's shape fills in its own frame: a compound's without the
// reach its parts are grown by.
void ownBox(const btCollisionShape& shape, btVector3& lo, btVector3& hi) {
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  if (!shape.isCompound()) return;
  const btVector3 reach(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  lo += reach;
  hi -= reach;
}

// A collider's own shape: alone in a body, or a static or trigger object.
std::unique_ptr<btCollisionShape> makeShape(const ShapeSpec& s) { return buildShape<Plain>(s); }
// The same shape as one part of a body's compound.
std::unique_ptr<btCollisionShape> makePart(const ShapeSpec& s) { return buildShape<CompoundPart>(s); }

// Where the unit ray (o, d), in a shape's own frame, first enters the shape:
// the distance `t` (at most `maxT`) and the outward normal. A ray that starts
// inside the shape, or on its surface, does not hit it.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& h, btScalar maxT, btScalar& t, btVector3& n) {
  if (std::abs(o.x()) <= h.x() + kInside && std::abs(o.y()) <= h.y() + kInside && std::abs(o.z()) <= h.z() + kInside)
    return false;
  btScalar enter = -btScalar(BT_LARGE_FLOAT), leave = maxT;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < btScalar(1e-12)) {
      if (std::abs(o[i]) > h[i]) return false;
      continue;
    }
    btScalar inv = 1 / d[i];
    btScalar t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      enter = t1;
      axis = i;
    }
    leave = std::min(leave, t2);
    if (enter > leave) return false;
  }
  if (axis < 0 || enter < 0) return false;
  t = enter;
  n = btVector3(0, 0, 0);
  n[axis] = d[axis] > 0 ? -1 : 1;
  return true;
}

bool raySphere(const btVector3& o, const btVector3& d, btScalar r, btScalar& t) {
  btScalar b = o.dot(d), c = o.length2() - r * r;
  if (c <= 0 || b > 0) return false;  // inside, or pointing away
  btScalar disc = b * b - c;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  return t >= 0;
}

bool rayCapsule(const btVector3& o, const btVector3& d, int axis, btScalar half, btScalar r, btScalar maxT, btScalar& t,
                btVector3& n) {
  btVector3 core(0, 0, 0);
  core[axis] = std::clamp(o[axis], -half, half);
  if ((o - core).length2() <= (r + kInside) * (r + kInside)) return false;
  btScalar best = maxT;
  bool hit = false;
  // The side: the infinite cylinder, within the core's length.
  btVector3 op = o, dp = d;
  op[axis] = 0;
  dp[axis] = 0;
  btScalar a = dp.length2();
  if (a > btScalar(1e-12)) {
    btScalar b = op.dot(dp), c = op.length2() - r * r;
    btScalar disc = b * b - a * c;
    if (disc >= 0) {
      btScalar ts = (-b - std::sqrt(disc)) / a;
      btScalar along = o[axis] + ts * d[axis];
      if (ts >= 0 && ts <= best && std::abs(along) <= half) {
        best = ts;
        hit = true;
        n = (op + dp * ts) / r;
      }
    }
  }
  // The two caps.
  for (btScalar end : {-half, half}) {
    btVector3 centre(0, 0, 0);
    centre[axis] = end;
    btScalar ts;
    if (raySphere(o - centre, d, r, ts) && ts <= best) {
      best = ts;
      hit = true;
      n = (o + d * ts - centre) / r;
    }
  }
  if (hit) t = best;
  return hit;
}

// The ray against one shape placed at `at`, in world space.
bool rayShape(const btCollisionShape* shape, const btTransform& at, const btVector3& from, const btVector3& dir,
              btScalar maxT, btScalar& t, btVector3& normal) {
  btVector3 o = at.invXform(from);
  btVector3 d = at.getBasis().transpose() * dir;
  btVector3 n(0, 0, 0);
  bool hit = false;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      hit = rayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), maxT, t, n);
      break;
    case SPHERE_SHAPE_PROXYTYPE: {
      btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
      if (o.length2() <= (r + kInside) * (r + kInside)) return false;
      hit = raySphere(o, d, r, t) && t <= maxT;
      if (hit) n = (o + d * t) / r;
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(shape);
      hit = rayCapsule(o, d, c->getUpAxis(), c->getHalfHeight(), c->getRadius(), maxT, t, n);
      break;
    }
    default:
      return false;
  }
  if (hit) normal = at.getBasis() * n;
  return hit;
}

// Who a Bullet object stands for (its user pointer).
struct ActorRef {
  RigidBody* body = nullptr;     // the body it belongs to or follows
  Collider* collider = nullptr;  // set for objects of a single collider (statics, triggers)
  bool trigger = false;
};

struct BodyConfig {
  float mass = 0, drag = 0, angularDrag = 0, friction = 0, bounciness = 0;
  bool kinematic = false, gravity = false;
  Constraints constraints;
  bool operator==(const BodyConfig&) const = default;
};

BodyConfig configOf(const RigidBody& b) {
  BodyConfig c;
  c.mass = b.mass;
  c.drag = b.drag;
  c.angularDrag = b.angularDrag;
  c.friction = b.friction;
  c.bounciness = b.bounciness;
  c.kinematic = b.isKinematic;
  c.gravity = b.useGravity;
  c.constraints = b.constraints();
  return c;
}

// Per-second drag as Bullet damping, so that one step scales velocity by 1 / (1 + drag * dt).
btScalar dampingOf(float drag) {
  if (!(drag > 0)) return 0;
  return btScalar(std::clamp(1.0 - std::pow(1.0 + double(drag) * kStep, -1.0 / kStep), 0.0, 1.0));
}

struct Contact {
  uint64_t receiverKey, otherKey;
  Object* receiver;
  Object* other;
  bool operator<(const Contact& o) const {
    return receiverKey != o.receiverKey ? receiverKey < o.receiverKey : otherKey < o.otherKey;
  }
  bool sameKey(const Contact& o) const { return receiverKey == o.receiverKey && otherKey == o.otherKey; }
};

enum class ContactPhase { Start, Stay, End };
struct ContactEvent {
  ContactPhase phase;
  Object* receiver;
  Object* other;
};

void dispatch(const std::vector<ContactEvent>& events) {
  for (const ContactEvent& e : events) {
    const auto& comps = e.receiver->components();
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i].get();
      if (!c->live() || !c->started()) continue;
      switch (e.phase) {
        case ContactPhase::Start: c->onContactStart(*e.other); break;
        case ContactPhase::Stay: c->onContactStay(*e.other); break;
        case ContactPhase::End: c->onContactEnd(*e.other); break;
      }
    }
  }
}

}  // namespace

struct RigidBody::Impl {
  PhysicsWorld::Impl* world = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<std::unique_ptr<btCollisionShape>> parts;  // the compound's shapes, in shape order
  std::vector<Collider*> solids;    // in shape order
  std::vector<Collider*> triggers;  // trigger colliders that follow this body
  btTransform com = btTransform::getIdentity();  // the Bullet body frame in the object's frame
  ActorRef ref;
  BodyConfig applied;
  bool inWorld = false;
  bool shapeDirty = true;
  bool hasMove = false;
  bool moved = false;
  bool offPending = false;  // switched off since the last step; leaves then unless on again
  Vec3 moveTarget{0.f};
  Vec3 force{0.f};
  float fastMotion = 0;  // a step moving the body farther than this is swept first
  // A swept step that stopped the body at a surface leaves it the speed to
  // bounce off that surface with, given to it once the step is done.
  bool rebound = false;
  btVector3 reboundNormal{0, 1, 0};
  btScalar reboundSpeed = 0;
  Vec3 velocity{0.f}, angularVelocity{0.f};  // kept while outside a world
  uint64_t seen = 0;
  uint64_t objectKey = 0;
};

struct Collider::Impl {
  PhysicsWorld::Impl* world = nullptr;
  ShapeKind kind = ShapeKind::None;
  ShapeSpec desc;
  Vec3 scale{1.f};
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> own;  // statics and triggers
  RigidBody* body = nullptr;               // the body it is placed in or follows
  bool placed = false;
  bool dirty = true;
  bool offPending = false;  // switched off since the last step; leaves then unless on again
  btTransform rel = btTransform::getIdentity();  // solid in a body: pose in the body object's frame
  ActorRef ref;
  uint64_t seen = 0;
  uint64_t objectKey = 0;
};

struct PhysicsWorld::Impl {
  struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      auto* a = static_cast<const ActorRef*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
      auto* b = static_cast<const ActorRef*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
      if (!a || !b)
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
      if (a->body && a->body == b->body) return false;  // parts of one body
      if (!a->body && !b->body) return false;           // level against level
      bool dynA = a->body && !a->body->impl()->applied.kinematic;
      bool dynB = b->body && !b->body->impl()->applied.kinematic;
      if (dynA || dynB) return true;
      return a->trigger || b->trigger;  // kinematic and static meet only through triggers
    }
  };

  // A ray through the broadphase; each collider it reaches is tested exactly.
  struct RayQuery : btBroadphaseRayCallback {
    btVector3 from, dir;
    btScalar best;
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
    RayQuery(const btVector3& f, const btVector3& unitDir, btScalar length) : from(f), dir(unitDir), best(length) {
      for (int i = 0; i < 3; ++i) m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[0] = m_rayDirectionInverse[0] < 0;
      m_signs[1] = m_rayDirectionInverse[1] < 0;
      m_signs[2] = m_rayDirectionInverse[2] < 0;
      m_lambda_max = length;
    }
    void test(Collider* c, const btCollisionShape* shape, const btTransform& at) {
      if (!c->live()) return;  // switched off since the last step: still placed, but not there
      btScalar t;
      btVector3 n;
      if (rayShape(shape, at, from, dir, best, t, n) && (t < best || !collider)) {
        best = t;
        collider = c;
        normal = n;
      }
    }
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      auto* ref = static_cast<const ActorRef*>(o->getUserPointer());
      if (!ref) return true;
      const btTransform& at = o->getWorldTransform();
      if (ref->collider) {
        test(ref->collider, o->getCollisionShape(), at);
        return true;
      }
      const RigidBody::Impl& bi = *ref->body->impl();
      if (bi.solids.size() == 1) {
        test(bi.solids[0], o->getCollisionShape(), at);
      } else if (bi.compound) {
        for (int i = 0; i < bi.compound->getNumChildShapes() && i < int(bi.solids.size()); ++i)
          test(bi.solids[size_t(i)], bi.compound->getChildShape(i), at * bi.compound->getChildTransform(i));
      }
      return true;
    }
  };

  Vec3 gravity{0, -9.81f, 0};
  World* world = nullptr;
  PairFilter filter;
  std::unique_ptr<btCompoundShape> noShape = std::make_unique<btCompoundShape>(false, 0);
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  // Shapes replaced during a flush, kept until the bodies using them are rebuilt.
  std::vector<std::unique_ptr<btCollisionShape>> retired;

  std::vector<RigidBody*> bodies;  // registration order
  std::vector<Collider*> colliders;
  bool structureDirty = false;
  bool aabbsStale = false;
  uint64_t syncedWrites = ~uint64_t(0);
  std::unordered_map<const Object*, uint64_t> objectKeys;
  uint64_t nextKey = 1;
  std::vector<Contact> contacts, scratch;

  Impl() {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    dynamics.setGravity(toBt(gravity));
    // Statics only move when game code moves them; their boxes are refreshed then.
    dynamics.setForceUpdateAllAabbs(false);
  }

  ~Impl() {
    while (!colliders.empty()) removeCollider(*colliders.back());
    while (!bodies.empty()) removeBody(*bodies.back());
  }

  uint64_t keyOf(const Object& o) {
    auto [it, added] = objectKeys.try_emplace(&o, nextKey);
    if (added) ++nextKey;
    return it->second;
  }

  void markDirty(Collider& c) {
    c.impl()->dirty = true;
    structureDirty = true;
  }

  // The nearest live body of this world up the hierarchy.
  RigidBody* ownerOf(const Collider& c) const {
    for (const Object* o = &c.object(); o; o = o->parent())
      if (RigidBody* b = o->get<RigidBody>(); b && b->impl()->world == this) return b;
    return nullptr;
  }

  // The collider's pose in its body object's frame (position scaled by the
  // body's scale, as the object hierarchy does), centre included.
  static btTransform relativePose(const Collider& c, const RigidBody& b, Vec3 offset) {
    const Object* top = &b.object();
    const Object* chain[64];
    int n = 0;
    for (const Object* o = &c.object(); o && o != top && n < 64; o = o->parent()) chain[n++] = o;
    Vec3 p(0.f);
    Quat q(1, 0, 0, 0);
    Vec3 s = top->lossyScale();
    for (int i = n - 1; i >= 0; --i) {
      p += q * (s * chain[i]->localPosition());
      q = q * chain[i]->localRotation();
      s *= chain[i]->localScale();
    }
    p += q * offset;
    return btTransform(toBt(glm::normalize(q)), toBt(p));
  }

  static btTransform ownPose(const Collider& c) {
    const Collider::Impl& ci = *c.impl();
    const Object& o = c.object();
    Quat q = o.rotation();
    return btTransform(toBt(q), toBt(o.position() + q * ci.desc.offset));
  }

  // --- bodies ---

  void addBody(RigidBody& b) {
    RigidBody::Impl& bi = *b.impl();
    bi.world = this;
    bi.objectKey = keyOf(b.object());
    bi.ref = ActorRef{&b, nullptr, false};
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, noShape.get(), btVector3(0, 0, 0));
    bi.rb = std::make_unique<btRigidBody>(info);
    bi.rb->setUserPointer(&bi.ref);
    bi.rb->setFlags(bi.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bi.com = btTransform::getIdentity();
    bi.shapeDirty = true;
    bi.inWorld = false;
    bi.hasMove = false;
    bi.force = Vec3(0.f);
    bodies.push_back(&b);
    applyConfig(b, true);
    bi.rb->setLinearVelocity(toBt(bi.velocity) * bi.rb->getLinearFactor());
    bi.rb->setAngularVelocity(toBt(bi.angularVelocity) * bi.rb->getAngularFactor());
    // The colliders below may now belong to this body.
    markSubtree(b.object());
    structureDirty = true;
  }

  void markSubtree(const Object& o) {
    for (const auto& comp : o.components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->impl()->world == this) markDirty(*c);
    for (const Object* child : o.children()) markSubtree(*child);
  }

  void removeBody(RigidBody& b) {
    RigidBody::Impl& bi = *b.impl();
    if (bi.world != this) return;
    bi.offPending = false;
    if (bi.inWorld) dynamics.removeRigidBody(bi.rb.get());
    bi.inWorld = false;
    bi.velocity = toVec(bi.rb->getLinearVelocity());
    bi.angularVelocity = toVec(bi.rb->getAngularVelocity());
    for (Collider* c : bi.solids) {
      c->impl()->placed = false;
      c->impl()->body = nullptr;
      markDirty(*c);
    }
    for (Collider* c : bi.triggers) {
      Collider::Impl& ci = *c->impl();
      dynamics.removeCollisionObject(ci.own.get());
      ci.own.reset();
      ci.placed = false;
      ci.body = nullptr;
      markDirty(*c);
    }
    bi.solids.clear();
    bi.triggers.clear();
    bi.rb.reset();
    bi.compound.reset();
    bi.parts.clear();
    bi.world = nullptr;
    bi.hasMove = false;
    bodies.erase(std::find(bodies.begin(), bodies.end(), &b));
    structureDirty = true;
  }

  void putInWorld(RigidBody::Impl& bi) {
    dynamics.addRigidBody(bi.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    bi.rb->forceActivationState(DISABLE_DEACTIVATION);
    bi.inWorld = true;
  }

  void applyGravity(RigidBody::Impl& bi) {
    bi.rb->setGravity(bi.applied.gravity && !bi.applied.kinematic ? toBt(gravity) : btVector3(0, 0, 0));
  }

  void applyMass(RigidBody::Impl& bi) {
    btRigidBody& rb = *bi.rb;
    if (bi.applied.kinematic) {
      rb.setMassProps(0, btVector3(0, 0, 0));
      rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      btScalar m = std::max(bi.applied.mass, kMinMass);
      btVector3 inertia(0, 0, 0);
      const btCollisionShape* shape = rb.getCollisionShape();
      if (!shape->isCompound()) {
        shape->calculateLocalInertia(m, inertia);
      } else if (static_cast<const btCompoundShape*>(shape)->getNumChildShapes() > 0) {
        // As a solid box of the compound's extent, as Bullet reckons a compound.
        btVector3 lo, hi;
        ownBox(*shape, lo, hi);
        const btVector3 l = hi - lo;
        inertia = btVector3(l.y() * l.y() + l.z() * l.z(), l.x() * l.x() + l.z() * l.z(), l.x() * l.x() + l.y() * l.y()) *
                  (m / btScalar(12));
      }
      rb.setMassProps(m, inertia);
      rb.setCollisionFlags(rb.getCollisionFlags() &
                           ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    }
    // How far a step may carry the body before its motion is swept (0: never).
    bi.fastMotion = 0;
    const btCollisionShape* own = rb.getCollisionShape();
    if (!bi.applied.kinematic && !(own->isCompound() && static_cast<const btCompoundShape*>(own)->getNumChildShapes() == 0)) {
      btVector3 lo, hi;
      ownBox(*own, lo, hi);
      btVector3 half = (hi - lo) * btScalar(0.5);
      bi.fastMotion = std::min({half.x(), half.y(), half.z()}) * btScalar(0.5);
    }
    rb.updateInertiaTensor();
    applyGravity(bi);
  }

  void applyConfig(RigidBody& b, bool force) {
    RigidBody::Impl& bi = *b.impl();
    BodyConfig c = configOf(b);
    if (!force && c == bi.applied) return;
    bool kindChanged = force || c.kinematic != bi.applied.kinematic;
    bi.applied = c;
    btRigidBody& rb = *bi.rb;
    bool readd = kindChanged && bi.inWorld;
    if (readd) {
      dynamics.removeRigidBody(&rb);
      bi.inWorld = false;
    }
    applyMass(bi);
    rb.setDamping(dampingOf(c.drag), dampingOf(c.angularDrag));
    rb.setFriction(c.friction);
    rb.setRestitution(c.bounciness);
    const Constraints& k = c.constraints;
    btVector3 lin(k.freezePositionX ? 0 : 1, k.freezePositionY ? 0 : 1, k.freezePositionZ ? 0 : 1);
    btVector3 ang(k.freezeRotationX ? 0 : 1, k.freezeRotationY ? 0 : 1, k.freezeRotationZ ? 0 : 1);
    rb.setLinearFactor(lin);
    rb.setAngularFactor(ang);
    if (kindChanged && !force) {
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
      rb.setInterpolationWorldTransform(rb.getWorldTransform());
    } else {
      rb.setLinearVelocity(rb.getLinearVelocity() * lin);
      rb.setAngularVelocity(rb.getAngularVelocity() * ang);
    }
    if (readd) {
      putInWorld(bi);
      // Its triggers' pairs depend on the body's kind: let the broadphase redo them.
      for (Collider* t : bi.triggers) {
        btCollisionObject* o = t->impl()->own.get();
        dynamics.removeCollisionObject(o);
        dynamics.addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        o->forceActivationState(DISABLE_DEACTIVATION);
      }
    }
  }

  void placeBody(RigidBody::Impl& bi, const btTransform& t, bool teleport) {
    if (!finite(t)) return;  // a broken write from game code: the body stays where it was
    bi.rb->setWorldTransform(t);
    if (teleport) bi.rb->setInterpolationWorldTransform(t);
    bi.rb->updateInertiaTensor();
    if (bi.inWorld) dynamics.updateSingleAabb(bi.rb.get());
  }

  void rebuildBody(RigidBody& b) {
    RigidBody::Impl& bi = *b.impl();
    bi.shapeDirty = false;
    if (bi.inWorld) {
      dynamics.removeRigidBody(bi.rb.get());
      bi.inWorld = false;
    }
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    if (bi.solids.size() == 1) {
      Collider::Impl& ci = *bi.solids[0]->impl();
      bi.com = ci.rel;
      bi.rb->setCollisionShape(ci.shape.get());
    } else {
      bi.com = btTransform::getIdentity();
      compound = std::make_unique<btCompoundShape>(true, int(bi.solids.size()));
      parts.reserve(bi.solids.size());
      for (Collider* c : bi.solids) {
        parts.push_back(makePart(c->impl()->desc));
        compound->addChildShape(c->impl()->rel, parts.back().get());
      }
      bi.rb->setCollisionShape(compound.get());
    }
    bi.compound = std::move(compound);
    bi.parts = std::move(parts);
    applyMass(bi);
    placeBody(bi, poseOf(b.object()) * bi.com, true);
    bi.seen = b.object().transformVersion();
    putInWorld(bi);
  }

  // --- colliders ---

  void addCollider(Collider& c, ShapeKind kind) {
    Collider::Impl& ci = *c.impl();
    ci.world = this;
    ci.kind = kind;
    ci.objectKey = keyOf(c.object());
    ci.placed = false;
    ci.body = nullptr;
    colliders.push_back(&c);
    markDirty(c);
  }

  // Takes the collider out of the Bullet world. A body it leaves gets its
  // shape rebuilt at once when `now` (the collider's shape may be freed next).
  void unplace(Collider& c, bool now) {
    Collider::Impl& ci = *c.impl();
    if (!ci.placed) return;
    ci.placed = false;
    RigidBody* body = ci.body;
    ci.body = nullptr;
    if (ci.own) {
      dynamics.removeCollisionObject(ci.own.get());
      ci.own.reset();
      if (body) {
        auto& t = body->impl()->triggers;
        t.erase(std::find(t.begin(), t.end(), &c));
      }
      return;
    }
    if (!body) return;
    RigidBody::Impl& bi = *body->impl();
    bi.solids.erase(std::find(bi.solids.begin(), bi.solids.end(), &c));
    bi.shapeDirty = true;
    if (now) rebuildBody(*body);
  }

  void place(Collider& c, RigidBody* owner) {
    Collider::Impl& ci = *c.impl();
    ci.body = owner;
    ci.placed = true;
    ci.seen = c.object().transformVersion();
    if (owner && !ci.desc.trigger) {
      ci.rel = relativePose(c, *owner, ci.desc.offset);
      owner->impl()->solids.push_back(&c);
      owner->impl()->shapeDirty = true;
      return;
    }
    ci.ref = ActorRef{owner, &c, ci.desc.trigger};
    ci.own = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *ci.own;
    o.setCollisionShape(ci.shape.get());
    o.setUserPointer(&ci.ref);
    int flags = owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (ci.desc.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // The level's surfaces leave friction and bounce to the bodies that meet them.
    o.setFriction(1);
    o.setRestitution(1);
    btTransform t = ownPose(c);
    o.setWorldTransform(finite(t) ? t : btTransform::getIdentity());
    dynamics.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (owner) {
      o.forceActivationState(DISABLE_DEACTIVATION);
      owner->impl()->triggers.push_back(&c);
    } else {
      o.forceActivationState(ISLAND_SLEEPING);
    }
  }

  void removeCollider(Collider& c) {
    Collider::Impl& ci = *c.impl();
    if (ci.world != this) return;
    ci.offPending = false;
    unplace(c, true);
    colliders.erase(std::find(colliders.begin(), colliders.end(), &c));
    ci.world = nullptr;
  }

  // --- keeping Bullet in step with the scene ---

  void flush() {
    if (!structureDirty) return;
    structureDirty = false;
    for (Collider* c : colliders) {
      Collider::Impl& ci = *c->impl();
      if (!ci.dirty) continue;
      ci.dirty = false;
      RigidBody* owner = ownerOf(*c);
      ci.scale = c->object().lossyScale();
      ShapeSpec desc = descOf(*c, ci.kind, ci.scale);
      if (ci.placed && owner == ci.body && desc == ci.desc) continue;
      unplace(*c, false);
      if (!ci.shape || !desc.sameShape(ci.desc)) {
        // A body that still holds the old shape is rebuilt below.
        if (ci.shape) retired.push_back(std::move(ci.shape));
        ci.shape = makeShape(desc);
      }
      ci.desc = desc;
      place(*c, owner);
    }
    for (RigidBody* b : bodies)
      if (b->impl()->shapeDirty) rebuildBody(*b);
    retired.clear();
  }

  // Field writes that bypassed the setters (scene code may write them).
  void pollFields() {
    for (RigidBody* b : bodies) applyConfig(*b, false);
    for (Collider* c : colliders) {
      Collider::Impl& ci = *c->impl();
      if (!ci.dirty && !(descOf(*c, ci.kind, ci.scale) == ci.desc)) markDirty(*c);
    }
  }

  // Transforms written by game code since the last look: bodies and
  // colliders go where their objects now are.
  void syncTransforms() {
    for (RigidBody* b : bodies) {
      RigidBody::Impl& bi = *b->impl();
      if (bi.shapeDirty) continue;
      const Object& o = b->object();
      bool moved = o.transformVersion() != bi.seen;
      bool comChanged = false;
      for (size_t i = 0; i < bi.solids.size(); ++i) {
        Collider& c = *bi.solids[i];
        Collider::Impl& ci = *c.impl();
        if (c.object().transformVersion() == ci.seen) continue;
        ci.seen = c.object().transformVersion();
        if (&c.object() != &o && ownerOf(c) != b) {
          markDirty(c);
          continue;
        }
        Vec3 s = c.object().lossyScale();
        if (s != ci.scale) {
          ci.scale = s;
          if (!(descOf(c, ci.kind, s) == ci.desc)) {
            markDirty(c);
            continue;
          }
        }
        btTransform rel = relativePose(c, *b, ci.desc.offset);
        if (rel == ci.rel) continue;
        ci.rel = rel;
        if (bi.compound) bi.compound->updateChildTransform(int(i), rel, true);
        else bi.com = rel;
        comChanged = true;
      }
      if (moved || comChanged) {
        bi.seen = o.transformVersion();
        placeBody(bi, poseOf(o) * bi.com, true);
      }
    }
    for (Collider* c : colliders) {
      Collider::Impl& ci = *c->impl();
      if (!ci.own || c->object().transformVersion() == ci.seen) continue;
      ci.seen = c->object().transformVersion();
      if (ownerOf(*c) != ci.body) {
        markDirty(*c);
        continue;
      }
      Vec3 s = c->object().lossyScale();
      if (s != ci.scale) {
        ci.scale = s;
        if (!(descOf(*c, ci.kind, s) == ci.desc)) {
          markDirty(*c);
          continue;
        }
      }
      btTransform t = ownPose(*c);
      if (!finite(t)) continue;
      ci.own->setWorldTransform(t);
      dynamics.updateSingleAabb(ci.own.get());
    }
  }

  // Bodies moved by the last step: their broadphase boxes follow before a query looks.
  void refreshAabbs() {
    if (!aabbsStale) return;
    aabbsStale = false;
    for (RigidBody* b : bodies)
      if (b->impl()->inWorld && (!b->impl()->applied.kinematic || b->impl()->moved))
        dynamics.updateSingleAabb(b->impl()->rb.get());
  }

  void prepareQuery() {
    refreshAabbs();
    flush();
    if (world && world->transformWrites() != syncedWrites) {
      syncedWrites = world->transformWrites();
      syncTransforms();
      flush();
    }
  }

  // What stops a dynamic body's move: solid level geometry and kinematic
  // bodies, met head-on. Dynamic bodies are not obstacles (the move pushes
  // them); triggers and the body's own parts are ignored, and so is a surface
  // the move runs along or away from.
  struct MoveSweep : btCollisionWorld::ClosestConvexResultCallback {
    const RigidBody* self;
    btVector3 dir;
    btVector3 normal{0, 0, 0};
    MoveSweep(const RigidBody* me, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self(me), dir((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      auto* ref = static_cast<const ActorRef*>(o->getUserPointer());
      if (!ref || ref->trigger || !o->hasContactResponse()) return false;
      if (ref->body) return ref->body != self && ref->body->impl()->applied.kinematic;
      return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      if (n.dot(dir) > btScalar(-1e-3)) return m_closestHitFraction;
      normal = n;
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
  };

  // The first obstacle on the straight way of the body's shape from `from`
  // by `delta` (body frames): the fraction of the way that is free and the
  // obstacle's normal. 1 when nothing is in the way.
  btScalar sweep(const RigidBody& b, const btTransform& from, const btVector3& delta, btVector3& normal,
                 const btCollisionObject** obstacle = nullptr) {
    const RigidBody::Impl& bi = *b.impl();
    btTransform to(from.getBasis(), from.getOrigin() + delta);
    btScalar best = 1;
    auto one = [&](const btCollisionShape* shape, const btTransform& local) {
      if (!shape->isConvex()) return;
      // The shape less a thin shell, so that what it only grazes from the
      // side (scenery beside the lane) does not stop it.
      const btConvexShape* cast = static_cast<const btConvexShape*>(shape);
      std::optional<btCapsuleShape> capsule;
      std::optional<btBoxShape> box;
      if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        auto* c = static_cast<const btCapsuleShape*>(shape);
        btScalar r = std::max(c->getRadius() - kMoveShell, c->getRadius() * btScalar(0.5));
        int axis = c->getUpAxis();
        switch (axis) {
          case 0: capsule.emplace(btCapsuleShapeX(r, 2 * c->getHalfHeight())); break;
          case 2: capsule.emplace(btCapsuleShapeZ(r, 2 * c->getHalfHeight())); break;
          default: capsule.emplace(r, 2 * c->getHalfHeight()); break;
        }
        cast = &*capsule;
      } else if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        btVector3 inner = h - btVector3(kMoveShell, kMoveShell, kMoveShell);
        inner.setMax(h * btScalar(0.5));
        box.emplace(inner);
        cast = &*box;
      }
      btTransform f = from * local, t = to * local;
      MoveSweep cb(&b, f.getOrigin(), t.getOrigin());
      dynamics.convexSweepTest(cast, f, t, cb);
      if (cb.hasHit() && cb.m_closestHitFraction < best) {
        best = cb.m_closestHitFraction;
        normal = cb.normal;
        if (obstacle) *obstacle = cb.m_hitCollisionObject;
      }
    };
    if (bi.compound) {
      for (int i = 0; i < bi.compound->getNumChildShapes(); ++i)
        one(bi.compound->getChildShape(i), bi.compound->getChildTransform(i));
    } else {
      one(bi.rb->getCollisionShape(), btTransform::getIdentity());
    }
    return best;
  }

  // A dynamic body's move: as far toward the target as it goes without
  // entering level geometry or a kinematic body, sliding along ramps and
  // low bumps; never into a wall, so it neither climbs nor jitters there.
  btTransform sweptMove(const RigidBody& b, const btTransform& target) {
    const RigidBody::Impl& bi = *b.impl();
    btTransform from = bi.rb->getWorldTransform();
    btVector3 delta = target.getOrigin() - from.getOrigin();
    btTransform result(target.getBasis(), from.getOrigin());
    const btVector3 lift(0, kMoveLift, 0);
    for (int pass = 0; pass < 2 && delta.length2() > btScalar(1e-12); ++pass) {
      btTransform start(target.getBasis(), result.getOrigin() + lift);
      btVector3 n(0, 1, 0);
      btScalar f = sweep(b, start, delta, n);
      if (f >= 1) {
        result.setOrigin(result.getOrigin() + delta);
        break;
      }
      btScalar len = delta.length();
      btScalar free = std::max(btScalar(0), f * len - kMoveShell - kMoveSkin);
      result.setOrigin(result.getOrigin() + delta * (free / len));
      if (n.y() < kWalkable) break;
      btVector3 rest = delta * (1 - free / len);
      delta = rest - n * rest.dot(n);
    }
    return result;
  }

  // A fast dynamic body (a long fall) would sink deep into what it lands on,
  // or pass through something thin, within one step: its shape is swept
  // along the step's motion first and the velocity into the first surface
  // met is cut to what reaches that surface by the step's end. The speed it
  // meets the surface with is kept for the bounce (see applyRebounds): the
  // cut speed alone would be all that the contact saw, and a bouncy body
  // would barely rise again.
  void limitFastMotion(RigidBody& b, float dt) {
    RigidBody::Impl& bi = *b.impl();
    btRigidBody& rb = *bi.rb;
    bi.rebound = false;
    if (!(bi.fastMotion > 0)) return;
    const btVector3 g = rb.getGravity();
    const btVector3 accel = g + rb.getTotalForce() * rb.getInvMass();
    const btVector3 start = rb.getLinearVelocity() * rb.getLinearFactor();
    const btVector3 v = start + accel * dt * rb.getLinearFactor();
    const btVector3 motion = v * dt;
    const btScalar len = motion.length();
    if (len <= bi.fastMotion) return;
    btVector3 n(0, 1, 0);
    const btCollisionObject* surface = nullptr;
    btScalar f = sweep(b, rb.getWorldTransform(), motion, n, &surface);
    if (f >= 1) return;
    const btVector3 dir = motion / len;
    // Distance to the surface along its normal, less the shell the sweep left out.
    btScalar gap = std::max(btScalar(0), (f * len - kMoveShell - kMoveSkin) * -dir.dot(n));
    btScalar vn = v.dot(n);  // negative: toward the surface
    btScalar allowed = -gap / dt;
    if (vn >= allowed) return;
    btVector3 cut = v - n * (vn - allowed);
    rb.setLinearVelocity(cut - accel * dt * rb.getLinearFactor());
    // The speed at the surface: the step's start speed toward it, sped up
    // (or slowed) by the acceleration over the gap. Bounciness combines as
    // the contacts combine it, by product.
    const btScalar restitution = rb.getRestitution() * (surface ? surface->getRestitution() : btScalar(1));
    if (restitution <= 0) return;
    const btScalar v0n = std::min(btScalar(0), start.dot(n));
    const btScalar an = (accel * rb.getLinearFactor()).dot(n);
    const btScalar impact = std::sqrt(std::max(btScalar(0), v0n * v0n - 2 * an * gap));
    bi.rebound = true;
    bi.reboundNormal = n;
    bi.reboundSpeed = restitution * impact;
  }

  // After the step: a body that a swept step stopped at a surface leaves it
  // with its bounce, the surface's normal speed turned round and scaled.
  void applyRebounds() {
    for (RigidBody* b : bodies) {
      RigidBody::Impl& bi = *b->impl();
      if (!bi.rebound) continue;
      bi.rebound = false;
      if (!bi.inWorld || bi.applied.kinematic) continue;
      btRigidBody& rb = *bi.rb;
      const btVector3 n = bi.reboundNormal;
      btVector3 v = rb.getLinearVelocity();
      const btScalar vn = v.dot(n);
      if (vn >= bi.reboundSpeed) continue;  // already leaving faster
      v += n * (bi.reboundSpeed - vn);
      rb.setLinearVelocity(v * rb.getLinearFactor());
      rb.activate(true);
    }
  }

  void applyMovesAndForces(float dt) {
    for (RigidBody* b : bodies) {
      RigidBody::Impl& bi = *b->impl();
      bi.moved = false;
      if (bi.hasMove) {
        bi.hasMove = false;
        bi.moved = true;
        btTransform t = btTransform(toBt(b->object().rotation()), toBt(bi.moveTarget)) * bi.com;
        // Kinematic: Bullet derives the sweep's velocity from the old pose, and
        // pushes what it meets. Dynamic: placed as far as its shape goes
        // toward the target, keeping its velocity; it still pushes dynamic
        // bodies by meeting them.
        if (!bi.applied.kinematic && bi.inWorld) t = sweptMove(*b, t);
        placeBody(bi, t, !bi.applied.kinematic);
      }
      if (bi.force != Vec3(0.f)) {
        if (!bi.applied.kinematic) bi.rb->applyCentralForce(toBt(bi.force));
        bi.force = Vec3(0.f);
      }
      if (!bi.applied.kinematic && bi.inWorld) limitFastMotion(*b, dt);
    }
  }

  void writeBack() {
    struct Item {
      int depth;
      RigidBody* body;
    };
    std::vector<Item> items;
    items.reserve(bodies.size());
    bool sorted = true;
    for (RigidBody* b : bodies) {
      RigidBody::Impl& bi = *b->impl();
      if (!bi.inWorld || (bi.applied.kinematic && !bi.moved)) continue;
      int depth = 0;
      for (const Object* p = b->object().parent(); p; p = p->parent()) ++depth;
      if (!items.empty() && depth < items.back().depth) sorted = false;
      items.push_back({depth, b});
    }
    // Parents first, so that a child's pose is not moved again by its parent's.
    if (!sorted)
      std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
    for (const Item& it : items) {
      RigidBody::Impl& bi = *it.body->impl();
      btTransform t = bi.rb->getWorldTransform() * bi.com.inverse();
      Object& o = it.body->object();
      o.setPosition(toVec(t.getOrigin()));
      o.setRotation(toQuat(t.getRotation()));
    }
    // These writes are the physics' own: not game moves to push back in.
    for (const Item& it : items) {
      RigidBody::Impl& bi = *it.body->impl();
      bi.seen = it.body->object().transformVersion();
      for (Collider* c : bi.solids) c->impl()->seen = c->object().transformVersion();
    }
  }

  static Collider* colliderAt(const ActorRef& r, int index) {
    if (r.collider) return r.collider;
    const auto& solids = r.body->impl()->solids;
    if (solids.size() == 1) return solids[0];
    if (index < 0 || index >= int(solids.size())) return nullptr;
    return solids[size_t(index)];
  }

  void addSides(Collider& c, Collider& other) {
    const Collider::Impl& ci = *c.impl();
    Object* o = &other.object();
    uint64_t ok = other.impl()->objectKey;
    if (&c.object() != o) scratch.push_back({ci.objectKey, ok, &c.object(), o});
    if (ci.body && &ci.body->object() != &c.object() && &ci.body->object() != o)
      scratch.push_back({ci.body->impl()->objectKey, ok, &ci.body->object(), o});
  }

  void collectContacts(std::vector<ContactEvent>& events) {
    scratch.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int points = m->getNumContacts();
      int touching = -1;
      for (int j = 0; j < points; ++j)
        if (m->getContactPoint(j).getDistance() <= kTouching) {
          touching = j;
          break;
        }
      if (touching < 0) continue;
      auto* ra = static_cast<const ActorRef*>(m->getBody0()->getUserPointer());
      auto* rb = static_cast<const ActorRef*>(m->getBody1()->getUserPointer());
      if (!ra || !rb) continue;
      const btManifoldPoint& p = m->getContactPoint(touching);
      Collider* ca = colliderAt(*ra, p.m_index0);
      Collider* cb = colliderAt(*rb, p.m_index1);
      if (!ca || !cb) continue;
      addSides(*ca, *cb);
      addSides(*cb, *ca);
    }
    std::sort(scratch.begin(), scratch.end());
    scratch.erase(std::unique(scratch.begin(), scratch.end(), [](const Contact& a, const Contact& b) { return a.sameKey(b); }),
                  scratch.end());
    size_t i = 0, j = 0;
    while (i < contacts.size() || j < scratch.size()) {
      if (j == scratch.size() || (i < contacts.size() && contacts[i] < scratch[j])) {
        events.push_back({ContactPhase::End, contacts[i].receiver, contacts[i].other});
        ++i;
      } else if (i == contacts.size() || scratch[j] < contacts[i]) {
        events.push_back({ContactPhase::Start, scratch[j].receiver, scratch[j].other});
        ++j;
      } else {
        events.push_back({ContactPhase::Stay, scratch[j].receiver, scratch[j].other});
        ++i;
        ++j;
      }
    }
    contacts.swap(scratch);
  }

  // Activation as this step sees it: what was switched off since the last
  // step and is still off leaves the world now; what was switched off and on
  // again never left it, and keeps its contacts, moves and forces.
  void retireSwitchedOff() {
    for (size_t i = colliders.size(); i-- > 0;)
      if (colliders[i]->impl()->offPending) removeCollider(*colliders[i]);
    for (size_t i = bodies.size(); i-- > 0;)
      if (bodies[i]->impl()->offPending) removeBody(*bodies[i]);
  }

  void step(float dt, std::vector<ContactEvent>& events) {
    retireSwitchedOff();
    pollFields();
    flush();
    syncTransforms();
    flush();
    refreshAabbs();
    applyMovesAndForces(dt);
    dynamics.stepSimulation(dt, 0);
    applyRebounds();
    aabbsStale = true;
    writeBack();
    collectContacts(events);
  }
};

// ---------------------------------------------------------------- RigidBody

RigidBody::RigidBody() : impl_(std::make_unique<Impl>()) {}
RigidBody::~RigidBody() {
  if (impl_->world) impl_->world->removeBody(*this);
}

Vec3 RigidBody::velocity() const { return impl_->rb ? toVec(impl_->rb->getLinearVelocity()) : impl_->velocity; }
void RigidBody::setVelocity(Vec3 v) {
  if (!isFinite(v)) return;
  if (impl_->rb) impl_->rb->setLinearVelocity(toBt(v) * impl_->rb->getLinearFactor());
  else impl_->velocity = v;
}
Vec3 RigidBody::angularVelocity() const {
  return impl_->rb ? toVec(impl_->rb->getAngularVelocity()) : impl_->angularVelocity;
}
void RigidBody::setAngularVelocity(Vec3 v) {
  if (!isFinite(v)) return;
  if (impl_->rb) impl_->rb->setAngularVelocity(toBt(v) * impl_->rb->getAngularFactor());
  else impl_->angularVelocity = v;
}
void RigidBody::setKinematic(bool on) {
  isKinematic = on;
  if (impl_->world) impl_->world->applyConfig(*this, false);
}
void RigidBody::setGravity(bool on) {
  useGravity = on;
  if (impl_->world) impl_->world->applyConfig(*this, false);
}
void RigidBody::setMass(float m) {
  mass = m;
  if (impl_->world) impl_->world->applyConfig(*this, false);
}
Constraints RigidBody::constraints() const {
  return {freezePositionX, freezePositionY, freezePositionZ, freezeRotationX, freezeRotationY, freezeRotationZ};
}
void RigidBody::setConstraints(const Constraints& c) {
  freezePositionX = c.freezePositionX;
  freezePositionY = c.freezePositionY;
  freezePositionZ = c.freezePositionZ;
  freezeRotationX = c.freezeRotationX;
  freezeRotationY = c.freezeRotationY;
  freezeRotationZ = c.freezeRotationZ;
  if (impl_->world) impl_->world->applyConfig(*this, false);
}
void RigidBody::addForce(Vec3 f) {
  if (impl_->world && isFinite(f)) impl_->force += f;
}
void RigidBody::movePosition(Vec3 p) {
  if (impl_->world) {
    impl_->hasMove = true;
    impl_->moveTarget = p;
  } else {
    object().setPosition(p);
  }
}
void RigidBody::onEnable() {
  if (impl_->offPending) {  // off and on again before a step: it never left
    impl_->offPending = false;
    return;
  }
  if (PhysicsWorld* pw = physicsOf(*this)) {
    pw->impl().world = &world();
    pw->impl().addBody(*this);
  }
}
void RigidBody::onDisable() {
  // Leaves at the next step, unless switched on again before it.
  if (impl_->world) impl_->offPending = true;
}

// ---------------------------------------------------------------- colliders

Collider::Collider() : impl_(std::make_unique<Impl>()) {}
Collider::~Collider() {
  if (impl_->world) impl_->world->removeCollider(*this);
}
void Collider::onEnable() {
  if (impl_->offPending) {  // off and on again before a step: it never left
    impl_->offPending = false;
    return;
  }
  PhysicsWorld* pw = physicsOf(*this);
  if (!pw) return;
  ShapeKind kind = kindOf(*this);
  if (kind == ShapeKind::None) return;
  pw->impl().world = &world();
  pw->impl().addCollider(*this, kind);
}
void Collider::onDisable() {
  // Leaves at the next step, unless switched on again before it.
  if (impl_->world) impl_->offPending = true;
}
RigidBody* Collider::attachedBody() const { return object().getInParents<RigidBody>(); }
void Collider::shapeChanged() {
  if (impl_->world) impl_->world->markDirty(*this);
}

// ---------------------------------------------------------------- the world

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(Vec3 g) {
  impl_->gravity = g;
  impl_->dynamics.setGravity(toBt(g));
  for (RigidBody* b : impl_->bodies) impl_->applyGravity(*b->impl());
}

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float length) const {
  float len2 = glm::dot(direction, direction);
  if (!(length > 0) || !(len2 > 0) || !std::isfinite(length) || !std::isfinite(len2)) return std::nullopt;
  Vec3 d = direction / std::sqrt(len2);
  Impl& w = *impl_;
  w.prepareQuery();
  btVector3 from = toBt(origin);
  Impl::RayQuery q(from, toBt(d), length);
  w.broadphase.rayTest(from, toBt(origin + d * length), q);
  if (!q.collider) return std::nullopt;
  RayHit h;
  h.object = &q.collider->object();
  h.tag = h.object->tag;
  h.distance = float(q.best);
  h.point = origin + d * h.distance;
  h.normal = toVec(q.normal);
  return h;
}

void PhysicsWorld::fixedStep(World& w, float dt) {
  impl_->world = &w;
  std::vector<ContactEvent> events;
  impl_->step(dt, events);
  dispatch(events);
}

PhysicsWorld::Counts PhysicsWorld::counts() const {
  const Impl& w = *impl_;
  return {int(w.bodies.size()), int(w.colliders.size()), w.dynamics.getNumCollisionObjects(), int(w.retired.size())};
}

bool PhysicsWorld::applySceneSettings(World& w, const JsonValue& s, std::string& error) {
  impl_->world = &w;
  Vec3 g(0, -9.81f, 0);
  if (const JsonValue* gv = s.find("gravity")) {
    if (!gv->isArray() || gv->items.size() != 3) {
      error = "\"gravity\" must be [x, y, z]";
      return false;
    }
    for (int i = 0; i < 3; ++i) {
      if (!readFloat(gv->items[size_t(i)], g[i]) || std::fabs(g[i]) > 1000.f) {
        error = "\"gravity\" must be [x, y, z], each at most 1000 in size";
        return false;
      }
    }
  }
  setGravity(g);
  return true;
}

void PhysicsWorld::objectsDestroyed(World&, const std::vector<Object*>& objects) {
  Impl& w = *impl_;
  std::unordered_set<const Object*> gone(objects.begin(), objects.end());
  std::vector<ContactEvent> events;
  std::vector<Contact> kept;
  kept.reserve(w.contacts.size());
  for (const Contact& c : w.contacts) {
    if (gone.count(c.receiver)) continue;
    if (gone.count(c.other)) {
      events.push_back({ContactPhase::End, c.receiver, c.other});
      continue;
    }
    kept.push_back(c);
  }
  w.contacts.swap(kept);
  for (const Object* o : objects) w.objectKeys.erase(o);
  dispatch(events);
}

PhysicsWorld* physicsOf(const Component& c) {
  World* w = c.object().world();
  return w ? w->system<PhysicsWorld>() : nullptr;
}

}  // namespace te
