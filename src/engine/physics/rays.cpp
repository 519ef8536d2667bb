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

}  // namespace

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float length) const {
  float len2 = glm::dot(direction, direction);
  if (!(length > 0) || !(len2 > 0) || !std::isfinite(length) || !std::isfinite(len2)) return std::nullopt;
  Vec3 d = direction / std::sqrt(len2);
  Impl& w = *impl_;
  w.prepareQuery();
  btVector3 from = toBt(origin);
  RayQuery q(from, toBt(d), length);
  w.broadphase.rayTest(from, toBt(origin + d * length), q);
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
