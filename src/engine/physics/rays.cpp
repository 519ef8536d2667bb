// Ray casts: the broadphase finds the colliders along the ray and each is
// tested exactly against its own shape, so that a ray starting inside a
// collider (or on its surface) passes through it.
#include "engine/physics/world_impl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/physics/convert.h"

namespace te {

using namespace phys;

namespace {

// A ray origin this close to a collider's surface counts as inside it.
constexpr float kInside = 1e-4f;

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

// Every solid shape a broadphase proxy stands for, with its collider and its
// world placement: a collider's own shape, or a body's one solid or each
// child of its compound, in the compound's order.
template <class Each>
void eachSolid(const btBroadphaseProxy* proxy, Each each) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  auto* ref = static_cast<const ActorRef*>(o->getUserPointer());
  if (!ref) return;
  const btTransform& at = o->getWorldTransform();
  if (ref->collider) {
    each(ref->collider, o->getCollisionShape(), at);
    return;
  }
  const RigidBody::Impl& bi = *ref->body->impl();
  if (bi.solids.size() == 1) {
    each(bi.solids[0], o->getCollisionShape(), at);
  } else if (bi.compound) {
    for (int i = 0; i < bi.compound->getNumChildShapes() && i < int(bi.solids.size()); ++i)
      each(bi.solids[size_t(i)], bi.compound->getChildShape(i), at * bi.compound->getChildTransform(i));
  }
}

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
    eachSolid(proxy, [this](Collider* c, const btCollisionShape* shape, const btTransform& at) { test(c, shape, at); });
    return true;
  }
};

// The nearest hit among proxies given in any order: which of several at the
// same distance the tree's walk would meet first is not known here, so such a
// tie is marked for the caller to settle by walking the tree.
struct NearestOf {
  RayQuery& ray;
  btScalar best = 0;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};
  bool tied = false;
  explicit NearestOf(RayQuery& r) : ray(r) {}
  void test(Collider* c, const btCollisionShape* shape, const btTransform& at) {
    if (!c->live()) return;
    btScalar t;
    btVector3 n;
    if (!rayShape(shape, at, ray.from, ray.dir, ray.m_lambda_max, t, n)) return;
    if (!collider || t < best) {
      best = t;
      collider = c;
      normal = n;
      tied = false;
    } else if (t == best && c != collider) {
      tied = true;
    }
  }
  // The proxy, if the ray meets its box exactly as the tree's walk tests it.
  void consider(const LaneBroadphase::Entry& e) {
    btScalar tmin = 1;
    if (!btRayAabb2(ray.from, ray.m_rayDirectionInverse, ray.m_signs, e.box, tmin, 0, ray.m_lambda_max)) return;
    eachSolid(e.proxy, [this](Collider* c, const btCollisionShape* shape, const btTransform& at) { test(c, shape, at); });
  }
};

// The leaves a tree's walk reaches, handed to the ray in the walk's order.
struct WalkLeaves : btDbvt::ICollide {
  RayQuery& ray;
  explicit WalkLeaves(RayQuery& r) : ray(r) {}
  void Process(const btDbvtNode* leaf) override { ray.process(static_cast<const btBroadphaseProxy*>(leaf->data)); }
};

// The ray as Bullet's broadphase casts it, with the proxies taken from the
// lane's cells instead of the trees' walk: the same proxies pass the same box
// test and the same exact tests, so the nearest hit is the same. Only which of
// several hits at the nearest distance comes first depends on the walk's
// order, so such a tie is settled by walking the trees after all.
void castThroughCells(PhysicsWorld::Impl& w, RayQuery& q, const btVector3& from, const btVector3& to) {
  LaneBroadphase& bp = w.broadphase;
  bool finiteInverse = std::isfinite(q.m_rayDirectionInverse.x()) && std::isfinite(q.m_rayDirectionInverse.y()) &&
                       std::isfinite(q.m_rayDirectionInverse.z());
  NearestOf near(q);
  if (!w.rayCells || !finiteInverse ||
      !bp.forNear(std::min(from.x(), to.x()), std::max(from.x(), to.x()), [&](const LaneBroadphase::Entry& e) { near.consider(e); }) ||
      near.tied) {
    bp.rayTest(from, to, q);
    return;
  }
  q.best = near.collider ? near.best : q.best;
  q.collider = near.collider;
  q.normal = near.normal;
}

}  // namespace

// ---- the lane's cells ----

void LaneBroadphase::file(btDbvtProxy* p) {
  Entry& e = entries_[p];
  e.proxy = p;
  e.box[0] = p->leaf->volume.Mins();
  e.box[1] = p->leaf->volume.Maxs();
  btScalar x0 = p->leaf->volume.Mins().x(), x1 = p->leaf->volume.Maxs().x();
  btScalar c0 = std::floor(x0 / kCell), c1 = std::floor(x1 / kCell);
  bool wide = !std::isfinite(c0) || !std::isfinite(c1) || c1 - c0 >= btScalar(kWideCells) ||
              std::abs(c0) > btScalar(1 << 30) || std::abs(c1) > btScalar(1 << 30);
  long lo = 0, hi = 0;
  if (!wide) {
    lo = cells_.empty() ? long(c0) : std::min(base_, long(c0));
    hi = cells_.empty() ? long(c1) : std::max(base_ + long(cells_.size()) - 1, long(c1));
    wide = hi - lo >= long(kMaxCells);
  }
  if (wide) {
    if (e.wide) return;
    unfile(e);
    wide_.push_back(&e);
    e.wide = true;
    return;
  }
  if (!e.wide && e.first == int(c0) && e.last == int(c1)) return;  // the same cells
  unfile(e);
  if (cells_.empty()) {
    base_ = lo;
  } else if (lo < base_) {
    cells_.insert(cells_.begin(), size_t(base_ - lo), {});
    base_ = lo;
  }
  cells_.resize(size_t(hi - lo + 1));
  e.first = int(c0);
  e.last = int(c1);
  for (long c = e.first; c <= e.last; ++c) cells_[size_t(c - base_)].push_back(&e);
}

void LaneBroadphase::unfile(Entry& e) {
  auto drop = [&e](std::vector<Entry*>& list) {
    auto at = std::find(list.begin(), list.end(), &e);
    if (at == list.end()) return;
    *at = list.back();
    list.pop_back();
  };
  if (e.wide) drop(wide_);
  else
    for (long c = e.first; c <= e.last; ++c) drop(cells_[size_t(c - base_)]);
  e.wide = false;
  e.first = 0;
  e.last = -1;
}

void LaneBroadphase::remove(btDbvtProxy* p) {
  auto it = entries_.find(p);
  if (it == entries_.end()) return;
  unfile(it->second);
  entries_.erase(it);
}

btBroadphaseProxy* LaneBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                               void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                               btDispatcher* dispatcher) {
  btBroadphaseProxy* p = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                                       collisionFilterMask, dispatcher);
  file(static_cast<btDbvtProxy*>(p));
  return p;
}

void LaneBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* dispatcher) {
  btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
  file(static_cast<btDbvtProxy*>(proxy));
}

void LaneBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  remove(static_cast<btDbvtProxy*>(proxy));
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void LaneBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  // The pair update moves the proxies of the next stage into the fixed set,
  // each with a box of its own (no longer grown for motion).
  moving_.clear();
  for (btDbvtProxy* p = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; p; p = p->links[1]) moving_.push_back(p);
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
  for (btDbvtProxy* p : moving_) file(p);
}

void PhysicsWorld::setRayCells(bool on) { impl_->rayCells = on; }

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float length) const {
  float len2 = glm::dot(direction, direction);
  if (!(length > 0) || !(len2 > 0) || !std::isfinite(length) || !std::isfinite(len2)) return std::nullopt;
  Vec3 d = direction / std::sqrt(len2);
  Impl& w = *impl_;
  w.prepareQuery();
  btVector3 from = toBt(origin);
  RayQuery q(from, toBt(d), length);
  castThroughCells(w, q, from, toBt(origin + d * length));
  if (!q.collider) {
    if (rayLog_) rayLog_->push_back({origin, d, length, false, origin + d * length, {}});
    return std::nullopt;
  }
  RayHit h;
  h.object = &q.collider->object();
  h.tag = h.object->tag;
  h.distance = float(q.best);
  h.point = origin + d * h.distance;
  h.normal = toVec(q.normal);
  if (rayLog_) rayLog_->push_back({origin, d, length, true, h.point, h.tag});
  return h;
}

}  // namespace te
