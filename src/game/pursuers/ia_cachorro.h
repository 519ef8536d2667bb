#pragma once
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace te {
class Object;
}

namespace tressidor {

// The guard dog: waits by its wake-up point, chases the player, bites, and
// stops in front of objects tagged "para". A dozing dog (`sono` over 0) lies
// asleep for `sono` seconds, then stands up and listens for `vigia` seconds,
// over and over from its start: while it listens, a player who moves (walks,
// runs, jumps, pulls a rope, presses a button) within `ouve` of its wake-up
// point wakes it. Asleep, only coming within `mindist` does.
class IaCachorro : public te::Component {
 public:
  te::Object* jogador = nullptr;
  float dist = 3;  // not read by the dog
  bool passivo = true;
  float rotacao = 5;
  float vel = 4.5f;
  float mindist = 4;
  float distpega = 0.5f;  // not read by the dog
  bool deitado = false;
  te::Object* ativa = nullptr;
  te::Vec3 fwd{0.f};
  std::optional<te::RayHit> hit;
  float distancia = 4.5f;
  bool para = false;
  te::Object* scorre = nullptr;
  te::Object* sataque = nullptr;
  te::Object* scabeca = nullptr;
  te::Object* scheira = nullptr;
  te::Object* schora = nullptr;
  bool ataque = false;
  float tataque = 0;
  te::Object* posacerto = nullptr;  // not read by the dog
  te::Object* filho = nullptr;
  float sono = 0;    // seconds asleep in each doze; 0: never dozes
  float vigia = 0;   // seconds up and listening in each doze
  float ouve = 0;    // how far it hears a moving player while it listens
  float tsono = 0;   // time into the current doze

  static constexpr float kSniffReach = 1.5f;
  static constexpr float kBiteRay = 1.3f;
  static constexpr float kKillMoment = 0.5f;
  static constexpr float kKillReach = 1.5f;
  static constexpr float kBiteLength = 1.0f;

  void start() override;
  void fixedUpdate() override;

  // Up and listening at this moment of its dozes.
  bool listening() const { return sono > 0 && tsono >= sono; }

 private:
  void doze(float dt);
};

}  // namespace tressidor
