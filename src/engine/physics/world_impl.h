#pragma once
// What the physics files share: the Bullet side of bodies, colliders and the
// world. Only the physics layer includes it; game code sees physics.h.
//
// Mapping:
//  - a live RigidBody is one btRigidBody. Its solid colliders (on its object
//    or on children without a nearer body) form its shape: the collider's own
//    shape when there is one (the Bullet body frame then sits on that
//    collider), a btCompoundShape of their parts otherwise;
//  - every other live collider is a btCollisionObject of its own: solid
//    colliders without a body are static; trigger colliders never respond and
//    follow their body, when they have one.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/physics/shapes.h"

namespace te {

class World;

namespace phys {

// Who a Bullet object stands for (its user pointer).
struct ActorRef {
  RigidBody* body = nullptr;     // the body it belongs to or follows
  Collider* collider = nullptr;  // set for objects of a single collider (statics, triggers)
  bool trigger = false;
};

// A body's settings as last given to Bullet.
struct BodyConfig {
  float mass = 0, drag = 0, angularDrag = 0, friction = 0, bounciness = 0;
  bool kinematic = false, gravity = false;
  Constraints constraints;
  bool operator==(const BodyConfig&) const = default;
};

// One side of a touching pair: `receiver` hears of `other`. Keys order the
// pairs by object, the same in every run.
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

// Sends each event to the live, started components of its receiver.
void dispatch(const std::vector<ContactEvent>& events);

// Bullet's broadphase, unchanged, that also files every proxy in cells along
// the lane (world x) by its box in Bullet's trees, so that a short ray looks
// at the few proxies near it instead of walking both trees. A proxy is filed
// when it is made, filed again when Bullet changes its box (a new box, or the
// move of a resting proxy into the fixed set during the pair update) and
// taken out when it is destroyed. Everything Bullet does is left as it was.
class LaneBroadphase : public btDbvtBroadphase {
 public:
  static constexpr btScalar kCell = 4;       // metres of lane per cell
  static constexpr int kWideCells = 64;      // a proxy wider than this many cells is looked at by every ray
  static constexpr int kMaxCells = 1 << 14;  // the lane's cells span at most this many; proxies beyond are wide

  struct Entry {
    btDbvtProxy* proxy = nullptr;
    btVector3 box[2];          // its box in Bullet's trees (min, max) as last filed
    int first = 0, last = -1;  // its cells (lane cell numbers), unless wide
    bool wide = false;         // among the proxies every ray looks at
    uint32_t seen = 0;         // the last look that reached it
  };

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;

  // Calls `f(entry)` once for every proxy whose cells meet the lane from `x0`
  // to `x1` (give or take a rounding's worth), and for every wide one. False,
  // calling nothing, when that stretch spans more than kWideCells cells (or
  // is not finite).
  template <class F>
  bool forNear(btScalar x0, btScalar x1, F&& f) {
    btScalar pad = btScalar(0.05) + btScalar(1e-5) * (std::abs(x0) + std::abs(x1));
    btScalar c0 = std::floor((x0 - pad) / kCell), c1 = std::floor((x1 + pad) / kCell);
    if (!(c1 - c0 <= btScalar(kWideCells)) || !std::isfinite(c0)) return false;
    ++look_;
    for (Entry* e : wide_) f(*e);
    long first = std::max(long(c0) - base_, 0L), last = std::min(long(c1) - base_, long(cells_.size()) - 1);
    for (long c = first; c <= last; ++c)
      for (Entry* e : cells_[size_t(c)]) {
        if (e->seen == look_) continue;
        e->seen = look_;
        f(*e);
      }
    return true;
  }
  // How many proxies are filed (Bullet's two trees hold as many leaves).
  size_t filed() const { return entries_.size(); }

 private:
  void file(btDbvtProxy* p);
  void unfile(Entry& e);
  void remove(btDbvtProxy* p);

  std::unordered_map<btDbvtProxy*, Entry> entries_;
  std::vector<std::vector<Entry*>> cells_;  // cells_[i] is lane cell base_ + i
  long base_ = 0;
  std::vector<Entry*> wide_;
  std::vector<btDbvtProxy*> moving_;  // scratch: the proxies a pair update may move to the fixed set
  uint32_t look_ = 0;
};

}  // namespace phys

struct RigidBody::Impl {
  PhysicsWorld::Impl* world = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<std::unique_ptr<btCollisionShape>> parts;  // the compound's shapes, in shape order
  std::vector<Collider*> solids;    // in shape order
  std::vector<Collider*> triggers;  // trigger colliders that follow this body
  btTransform com = btTransform::getIdentity();  // the Bullet body frame in the object's frame
  phys::ActorRef ref;
  phys::BodyConfig applied;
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
  // A kinematic body's pose after the last step (see pushes.cpp).
  btTransform before = btTransform::getIdentity();
  bool beforeKnown = false;
  // A dynamic body a mover would press into what holds it, with nowhere to
  // go aside: the push gives way along `caughtDir` while the mover is in it.
  bool caught = false;
  const RigidBody* caughtBy = nullptr;  // the mover it gave way to last step (only compared)
  btVector3 caughtDir{0, 0, 0};
  btVector3 caughtAt{0, 0, 0};
  Vec3 velocity{0.f}, angularVelocity{0.f};  // kept while outside a world
  uint64_t seen = 0;
  uint64_t objectKey = 0;
  uint64_t order = 0;  // registration order in its world
};

struct Collider::Impl {
  PhysicsWorld::Impl* world = nullptr;
  phys::ShapeKind kind = phys::ShapeKind::None;
  phys::ShapeSpec desc;
  Vec3 scale{1.f};
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> own;  // statics and triggers
  RigidBody* body = nullptr;               // the body it is placed in or follows
  bool placed = false;
  bool dirty = true;
  bool offPending = false;  // switched off since the last step; leaves then unless on again
  btTransform rel = btTransform::getIdentity();  // solid in a body: pose in the body object's frame
  phys::ActorRef ref;
  uint64_t seen = 0;
  uint64_t objectKey = 0;
  uint64_t order = 0;  // registration order in its world
};

struct PhysicsWorld::Impl {
  // Which pairs Bullet looks at: dynamic bodies meet everything, kinematic
  // bodies and statics meet each other only through triggers.
  struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };

  Vec3 gravity{0, -9.81f, 0};
  World* world = nullptr;
  PairFilter filter;
  std::unique_ptr<btCompoundShape> noShape = std::make_unique<btCompoundShape>(false, 0);
  // Bullet's pools hold 4096 contact manifolds and 4096 pair algorithms,
  // every one touched when the pool is built (4.4 MB resident). A scene keeps
  // far fewer at a time; past the pools Bullet takes them from the heap.
  static btDefaultCollisionConstructionInfo pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
  }
  btDefaultCollisionConfiguration config{pools()};
  btCollisionDispatcher dispatcher{&config};
  phys::LaneBroadphase broadphase;
  bool rayCells = true;  // rays take the fixed proxies from the lane's cells
  btAlignedObjectArray<const btDbvtNode*> rayStack;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  // Shapes replaced during a flush, kept until the bodies using them are rebuilt.
  std::vector<std::unique_ptr<btCollisionShape>> retired;

  std::vector<RigidBody*> bodies;  // registration order
  std::vector<Collider*> colliders;
  bool structureDirty = false;
  bool aabbsStale = false;
  uint64_t nextOrder = 1;
  // The bodies and colliders of this world on each object, for the sync.
  struct PartsOn {
    std::vector<RigidBody*> bodies;
    std::vector<Collider*> colliders;
  };
  std::unordered_map<const Object*, PartsOn> partsOn;
  // The transform sync's lists (kept to reuse their storage).
  std::vector<Object*> movedObjects;
  std::vector<RigidBody*> syncBodies, waitingBodies;
  std::vector<Collider*> syncColliders;
  std::unordered_map<const Object*, uint64_t> objectKeys;
  uint64_t nextKey = 1;
  std::vector<phys::Contact> contacts, scratch;

  Impl();
  ~Impl();

  uint64_t keyOf(const Object& o);

  // --- colliders (colliders.cpp) ---
  void markDirty(Collider& c);
  RigidBody* ownerOf(const Collider& c) const;
  static btTransform relativePose(const Collider& c, const RigidBody& b, Vec3 offset);
  static btTransform ownPose(const Collider& c);
  void addCollider(Collider& c, phys::ShapeKind kind);
  void unplace(Collider& c, bool now);
  void place(Collider& c, RigidBody* owner);
  void removeCollider(Collider& c);
  void rebuildBody(RigidBody& b);
  void flush();

  // --- bodies (bodies.cpp) ---
  void addBody(RigidBody& b);
  void markSubtree(const Object& o);
  void removeBody(RigidBody& b);
  void putInWorld(RigidBody::Impl& bi);
  void applyGravity(RigidBody::Impl& bi);
  void applyMass(RigidBody::Impl& bi);
  void applyConfig(RigidBody& b, bool force);
  void placeBody(RigidBody::Impl& bi, const btTransform& t, bool teleport);
  void pollFields();
  bool syncBody(RigidBody& b);
  void syncCollider(Collider& c);
  void syncTransforms();
  void writeBack();
  void retireSwitchedOff();

  // --- moves (moves.cpp) ---
  btScalar sweep(const RigidBody& b, const btTransform& from, const btVector3& delta, btVector3& normal,
                 const btCollisionObject** obstacle = nullptr, const RigidBody* ignore = nullptr);
  btTransform sweptMove(const RigidBody& b, const btTransform& target);
  void limitFastMotion(RigidBody& b, float dt);
  void applyRebounds();
  void applyMovesAndForces(float dt);

  // --- pushes of kinematic movers (pushes.cpp) ---
  void rememberMoverPoses();
  bool overlapsDeeply(RigidBody& mover, RigidBody& b);
  void resolveMoverPushes();
  void holdCaughtBodies();

  // --- contacts (contacts.cpp) ---
  static Collider* colliderAt(const phys::ActorRef& r, int index);
  void addSides(Collider& c, Collider& other);
  void collectContacts(std::vector<phys::ContactEvent>& events);

  // --- the step (physics.cpp) ---
  void refreshAabbs();
  void prepareQuery();
  void step(float dt, std::vector<phys::ContactEvent>& events);
};

}  // namespace te
