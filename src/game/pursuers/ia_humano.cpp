#include "game/pursuers/ia_humano.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/player/jogador.h"
#include "game/pursuers/pursuit.h"

namespace tressidor {

using namespace pursuit;

void IaHumano::start() {
  passivo = true;
  te::deactivate(scorre);
  te::deactivate(sataque);
  te::deactivate(scabeca);
  ataque = false;
  ouvindo = false;
  volta = false;
  truido = 0;
  casa_ = object().position();
  frente_ = object().forward();
}

bool IaHumano::walkTo(te::Object& self, te::RigidBody* body, te::ClipAnimation* clips, te::Vec3 target, float dt) {
  target.y = self.position().y;
  if (te::distance(self.position(), target) < kArrival) return true;
  turnToward(self, target, rotacao * dt);
  moveForward(self, body, velruido * dt);
  crossFade(clips, "VilaoCaminha");
  return false;
}

bool IaHumano::answerNoise(te::Object& self, te::RigidBody* body, te::ClipAnimation* clips, float dt) {
  if (!ruido) return false;
  const bool sounding = ruido->activeInHierarchy();
  // A waiting guard hears it; each step it sounds starts his look over.
  if (passivo && sounding) {
    ouvindo = true;
    volta = false;
    truido = 0;
  }
  if (ouvindo) {
    keepUpright(self);
    const te::Object& spot = posruido ? *posruido : *ruido;
    if (walkTo(self, body, clips, spot.position(), dt)) {
      // There: he looks at the noise until it has been quiet for `espera`.
      te::Vec3 at = ruido->position();
      at.y = self.position().y;
      if (te::distance(at, self.position()) > 1e-3f) turnToward(self, at, rotacao * dt);
      keepUpright(self);
      crossFade(clips, "VilaoParado");
      if (!sounding) truido += dt;
      if (truido >= espera) {
        ouvindo = false;
        volta = true;
        truido = 0;
      }
    }
    return true;
  }
  if (volta) {
    keepUpright(self);
    const te::Vec3 home = transitavel && segue ? segue->position() : casa_;
    if (walkTo(self, body, clips, home, dt)) {
      // Home: he turns back the way he watched (a walker just stands at his spot).
      crossFade(clips, "VilaoParado");
      if (transitavel || glm::dot(self.forward(), frente_) > 0.9995f) {
        volta = false;
      } else {
        turnToward(self, self.position() + frente_, rotacao * dt);
      }
      keepUpright(self);
    }
    return true;
  }
  return false;
}

void IaHumano::fixedUpdate() {
  te::Object& self = object();
  const float dt = time().delta();
  te::RigidBody* body = self.get<te::RigidBody>();
  te::ClipAnimation* clips = clipsOf(filho);

  // 1. Gone to look at a noise; else waiting in place, or walking to his
  //    spot while passive.
  if (passivo && answerNoise(self, body, clips, dt)) {
    // (his errand moved him this step)
  } else if (!transitavel) {
    keepUpright(self);
    if (passivo) crossFade(clips, deitado ? "VilaoDeitado" : "VilaoParado");
  } else if (passivo) {
    keepUpright(self);
    if (segue) {
      if (distance(self, *segue) < kArrival) {
        crossFade(clips, "VilaoParado");
        keepUpright(self);
      } else {
        turnToward(self, segue->position(), rotacao * dt);
        moveForward(self, body, kWalkSpeed * dt);
        crossFade(clips, "VilaoCaminha");
      }
    }
  }

  // 2. Running and strike sounds follow their clips.
  if (clips) {
    soundFollowsClip(scorre, *clips, "VilaoCorre");
    soundFollowsClip(sataque, *clips, "Golpe");
  }

  // 3. Wake-up and chase; away at a noise he watches only around himself. A
  //    chase ends his errand.
  const te::Object* watch = (ouvindo || volta) ? &self : ativa;
  if (watch && jogador && distance(*watch, *jogador) <= mindist) passivo = false;
  if (!passivo) {
    ouvindo = false;
    volta = false;
  }
  if (!passivo && jogador) {
    // 3.1 Turn toward the player unless stopped.
    if (!para) turnToward(self, jogador->position(), rotacao * dt);
    // 3.2 Only the side tilt is cleared here.
    zeroX(self);
    // 3.3 At the strike point with the player in reach: strike, stand still.
    if (posacerto && distance(self, *posacerto) < distpega && distance(self, *jogador) < distpega) {
      ataque = true;
    } else if (!para) {
      // 3.4 Run at him.
      moveForward(self, body, vel * dt);
      crossFade(clips, "VilaoCorre");
    }
  }

  // 4. Strike point reached, passive or not.
  if (posacerto && distance(self, *posacerto) <= distpega) {
    ataque = true;
    passivo = false;
  }

  // 5. Stop-marker ray: only a ray that hits nothing lets him go again.
  fwd = self.forward();
  if (te::PhysicsWorld* physics = te::physicsOf(*this)) {
    hit = physics->raycast(self.position(), fwd, distancia);
    if (!hit) {
      para = false;
    } else if (hit->tag == "para") {
      passivo = true;
      para = true;
      deitado = false;
    }
  }

  // 6. Strike or seizure in progress.
  if (ataque && Jogador::vivo) {
    crossFade(clips, pegavel ? "VilaoEmpurra" : "Golpe");
    tataque += dt;
  }

  // 7. Kill check half a second in, set or not; a seizure makes no hit sound.
  if (tataque >= kKillMoment && jogador && distance(self, *jogador) <= kKillReach) {
    Jogador::vivo = false;
    if (!pegavel) te::activate(scabeca);
  }

  // 8. Strike over.
  if (tataque >= kStrikeLength) {
    ataque = false;
    tataque = 0;
  }

  // 9. Player dead: hold a seized player, or stand down.
  if (!Jogador::vivo) {
    if (pegavel) {
      if (jogador) {
        te::Vec3 p = self.position();
        if (distance(self, *jogador) <= kPullReach)
          jogador->setPosition(te::lerp(jogador->position(), p, te::clamp01(kPullRate * dt)));
        if (distance(self, *jogador) <= kCrouchReach) crossFade(clips, "VilaoAgaixa");
      }
    } else {
      passivo = true;
      para = true;
      deitado = false;
    }
  }
}

}  // namespace tressidor
