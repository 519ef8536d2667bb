#pragma once
// Rigid bodies, colliders, ray casts and contacts. Game code uses only this
// header; the world behind it runs on Bullet.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/system.h"

namespace te {

class Object;
class RigidBody;

// Movement constraints of a rigid body.
struct Constraints {
  bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
  static Constraints none() { return {}; }
  static Constraints frozenRotation() { return {false, false, false, true, true, true}; }
  bool operator==(const Constraints&) const = default;
};

// A body moved by physics. Its colliders are those on its object and on
// children without a nearer body. Game code may write the object's transform
// directly: the body is teleported there before the next step (a dynamic body
// keeps its velocity). Fields written directly take effect at the next step,
// the setters at once.
class RigidBody final : public Component {
 public:
  // Scene data.
  float mass = 1.0f;
  bool isKinematic = false;
  bool useGravity = true;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  float friction = 0.6f;
  float bounciness = 0.0f;
  bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

  RigidBody();
  ~RigidBody() override;

  // Linear velocity of the centre of mass; along frozen axes it stays 0.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 v);
  bool kinematic() const { return isKinematic; }
  // Keeps the pose; the body starts from rest in its new mode.
  void setKinematic(bool on);
  bool gravity() const { return useGravity; }
  void setGravity(bool on);
  void setMass(float m);
  Constraints constraints() const;
  void setConstraints(const Constraints& c);
  // Continuous force (newtons) applied over the next physics step.
  void addForce(Vec3 force);
  // Kinematic body: sweeps to `p` during the next step, pushing what it meets.
  // Dynamic body: placed toward `p` for the next step, keeping its velocity:
  // as far as its shape goes without entering level geometry or a kinematic
  // body met head-on (it stops at a wall, slides up ramps and over bumps of a
  // few centimetres); dynamic bodies in the way are pushed, not avoided.
  void movePosition(Vec3 p);

  void onEnable() override;
  void onDisable() override;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  friend class PhysicsWorld;
  std::unique_ptr<Impl> impl_;
};

class Collider : public Component {
 public:
  Vec3 center{0.f};
  bool isTrigger = false;
  // The enable flag is the component's own enabled(): a disabled collider
  // takes part in nothing.
  Collider();
  ~Collider() override;
  void onEnable() override;
  void onDisable() override;
  // The rigid body this collider belongs to: the nearest one up the hierarchy.
  RigidBody* attachedBody() const;
  void setCenter(Vec3 c) {
    center = c;
    shapeChanged();
  }
  void setTrigger(bool on) {
    isTrigger = on;
    shapeChanged();
  }
  struct Impl;
  Impl* impl() const { return impl_.get(); }

 protected:
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  std::unique_ptr<Impl> impl_;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1.f};
  void setSize(Vec3 s) {
    size = s;
    shapeChanged();
  }
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;   // total, including both caps
  int32_t direction = 1; // axis: 0 x, 1 y, 2 z
  void setRadius(float r) {
    radius = r;
    shapeChanged();
  }
  void setHeight(float h) {
    height = h;
    shapeChanged();
  }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  void setRadius(float r) {
    radius = r;
    shapeChanged();
  }
};

struct RayHit {
  Object* object = nullptr;   // the collider's object
  std::string tag;
  Vec3 point{0.f};
  Vec3 normal{0.f};
  float distance = 0;
};

// The physics world of a game world: a System stepped at the fixed interval.
// After each step, every touching pair is compared with the step before and
// onContactStart / onContactStay / onContactEnd(other) reach the components
// of each collider's object and of its body's object; `other` is the other
// collider's own object. A side deactivated mid-contact gives the other side
// its end at the next step, a side destroyed at once; inactive and destroyed
// objects hear nothing. Dynamic bodies meet everything; kinematic bodies and
// static colliders meet each other only through triggers.
class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  Vec3 gravity() const;
  void setGravity(Vec3 g);

  // Nearest hit along the ray, or nothing. Ignores disabled colliders,
  // inactive objects and every collider that contains the origin (surface
  // included); hits triggers. Sees every transform written so far.
  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float length) const;
  bool raycastAny(Vec3 origin, Vec3 direction, float length) const { return raycast(origin, direction, length).has_value(); }
  // Rays find the resting colliders near them through cells along the lane
  // (on by default); off, they walk Bullet's trees alone. The answers are the
  // same either way (tests and benches compare the two).
  void setRayCells(bool on);

  // One ray cast as it was asked and answered.
  struct RayRecord {
    Vec3 origin{0.f}, direction{0.f};  // direction of unit length
    float length = 0;
    bool hit = false;
    Vec3 point{0.f};  // where it hit, or its end
    std::string tag;  // of what it hit
  };
  // While `log` is set, every ray cast is appended to it (a developer's view
  // of the probes); nullptr stops it. The caller owns and empties the list.
  void recordRays(std::vector<RayRecord>* log) { rayLog_ = log; }

  // What the physics layer holds now: registered parts and Bullet's own objects.
  struct Counts {
    int bodies = 0, colliders = 0, collisionObjects = 0, retiredShapes = 0;
  };
  Counts counts() const;

  void fixedStep(World& w, float dt) override;
  bool applySceneSettings(World& w, const JsonValue& settings, std::string& error) override;
  void objectsDestroyed(World& w, const std::vector<Object*>& objects) override;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
  std::vector<RayRecord>* rayLog_ = nullptr;
};

// The physics world of the component's world (nullptr when it has none).
PhysicsWorld* physicsOf(const Component& c);

}  // namespace te
