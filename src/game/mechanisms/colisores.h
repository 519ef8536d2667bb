#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {
class Object;
class BoxCollider;
class CapsuleCollider;
class SphereCollider;
}  // namespace te

namespace tressidor {

// The player's body, on the player's root: while he lives the living set of
// colliders is on, the death set off and `coluna` held in its place; once he
// dies the sets swap and, a tenth of a second later, `coluna` falls freely,
// taking the model `boneco` down with it. Touching anything tagged "morte"
// kills him.
class Colisores : public te::Component {
 public:
  // The death set.
  te::BoxCollider* c1 = nullptr;
  te::BoxCollider* c2 = nullptr;
  te::BoxCollider* c12 = nullptr;
  te::CapsuleCollider* c3 = nullptr;
  te::CapsuleCollider* c4 = nullptr;
  te::CapsuleCollider* c5 = nullptr;
  te::CapsuleCollider* c6 = nullptr;
  te::CapsuleCollider* c7 = nullptr;
  te::CapsuleCollider* c8 = nullptr;
  te::CapsuleCollider* c9 = nullptr;
  te::CapsuleCollider* c10 = nullptr;
  te::SphereCollider* c11 = nullptr;
  // The living set.
  te::CapsuleCollider* j1 = nullptr;
  te::CapsuleCollider* j2 = nullptr;
  te::CapsuleCollider* j3 = nullptr;
  te::CapsuleCollider* j4 = nullptr;
  te::Object* coluna = nullptr;  // the body that falls; carries a rigid body
  float tempo = 0;               // seconds since the player died
  te::Object* boneco = nullptr;  // the model that lies down with `coluna` (may be left empty)

  void start() override;
  void update() override;
  void onContactStart(te::Object& other) override;

 private:
  void setSets(bool alive);
  void hold();
  void release();
  te::Vec3 colunaPos_{0.f};
  te::Quat colunaRot_{1, 0, 0, 0};
  te::Object* bonecoHome_ = nullptr;
  te::Vec3 bonecoPos_{0.f};
};

}  // namespace tressidor
