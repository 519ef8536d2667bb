#include "game/pursuers/ia_cachorro.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/player/jogador.h"
#include "game/pursuers/pursuit.h"

namespace tressidor {

using namespace pursuit;

void IaCachorro::start() {
  passivo = true;
  te::deactivate(scorre);
  te::deactivate(sataque);
  te::deactivate(scabeca);
  te::deactivate(scheira);
  te::deactivate(schora);
  ataque = false;
  tsono = 0;
  // Not pushed around by physics until it wakes.
  if (auto* body = object().get<te::RigidBody>()) body->setKinematic(true);
}

void IaCachorro::fixedUpdate() {
  te::Object& self = object();
  const float dt = time().delta();
  te::RigidBody* body = self.get<te::RigidBody>();
  te::ClipAnimation* clips = clipsOf(filho);

  // 1. Upright.
  keepUpright(self);

  // 1b. Asleep or listening, and woken by what it hears.
  doze(dt);

  // 2. Idle clips while waiting; at exactly the sniffing reach both requests
  //    are made and the bite-in-place one, coming last, shows.
  if (passivo && jogador) {
    if (distance(self, *jogador) >= kSniffReach) crossFade(clips, deitado ? "Cachorro_Deitado" : "Cachorro_Parado");
    if (distance(self, *jogador) <= kSniffReach) {
      deitado = false;
      crossFade(clips, "Cachorro_Morde");
      te::activate(scheira);
    }
  }

  // 3. Running and attack sounds follow their clips.
  if (clips) {
    soundFollowsClip(scorre, *clips, "Cachorro_Corre");
    soundFollowsClip(sataque, *clips, "Cachorro_Ataque");
  }

  // 4. Wake-up, tested every step: a stopped dog is woken again too.
  if (ativa && jogador && distance(*ativa, *jogador) <= mindist) {
    passivo = false;
    if (body) body->setKinematic(false);
  }

  // 5. Chase: turn toward the player and run along the new heading.
  if (!passivo && !para && jogador) {
    turnToward(self, jogador->position(), rotacao * dt);
    keepUpright(self);
    moveForward(self, body, vel * dt);
    crossFade(clips, "Cachorro_Corre");
  }

  te::PhysicsWorld* physics = te::physicsOf(*this);

  // 6. Stop-marker ray: only a ray that hits nothing lets the dog go again.
  fwd = self.forward();
  if (physics) {
    hit = physics->raycast(self.position(), fwd, distancia);
    if (!hit) {
      para = false;
    } else if (hit->tag == "para") {
      passivo = true;
      para = true;
      deitado = false;
      te::activate(schora);
    }
  }

  // 7. Bite ray: the player right in front starts a bite.
  if (physics) {
    auto bite = physics->raycast(self.position(), fwd, kBiteRay);
    if (bite && bite->tag == "jogador") {
      ataque = true;
      passivo = false;
    }
  }

  // 8. Bite in progress.
  if (ataque && Jogador::vivo) {
    crossFade(clips, "Cachorro_Ataque");
    tataque += dt;
  }

  // 9. Kill check half a second into the bite, set or not.
  if (tataque >= kKillMoment && jogador && distance(self, *jogador) <= kKillReach) {
    Jogador::vivo = false;
    te::activate(scabeca);
  }

  // 10. Bite over.
  if (tataque >= kBiteLength) {
    ataque = false;
    tataque = 0;
  }

  // 11. Player dead: stay where it is.
  if (!Jogador::vivo) {
    passivo = true;
    para = true;
    deitado = false;
  }
}

void IaCachorro::doze(float dt) {
  if (sono <= 0 || !passivo || para) return;
  const bool was = listening();
  tsono = std::fmod(tsono + dt, sono + std::max(vigia, 0.f));
  deitado = !listening();
  // It lifts its head with a sniff.
  if (listening() && !was) te::activate(scheira);
  if (!listening() && was) te::deactivate(scheira);
  if (listening() && ativa && jogador && Jogador::vivo && !Jogador::parado && distance(*ativa, *jogador) <= ouve) {
    passivo = false;
    if (auto* body = object().get<te::RigidBody>()) body->setKinematic(false);
  }
}

}  // namespace tressidor
