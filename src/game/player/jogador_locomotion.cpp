// The player on the ground: walking in the physics step, facing, idling, the
// surface underfoot with its sounds, sliding and stealth.
#include "game/player/jogador.h"

#include <cmath>

#include "engine/animation/animation.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/mechanisms/andaime.h"
#include "game/mechanisms/ativar_botao.h"
#include "game/mechanisms/local_corda.h"
#include "game/objects/caixa_grande.h"
#include "game/objects/cond_move.h"
#include "game/objects/deslize.h"
#include "game/objects/pega_caixa.h"
#include "game/player/jogador_moves.h"
#include "game/player/touch_script.h"
#include "game/scenes/faze3.h"

namespace tressidor {

using namespace player;
using te::activate;
using te::deactivate;
using te::Key;

void Jogador::fixedUpdate() {
  const float dt = time().delta();
  te::Object& self = object();

  // End of the stage: reaching the vehicle counts as a death.
  if (final1) vivo = false;

  // Keep the player on the lane.
  if (travadoz) {
    te::Vec3 p = self.position();
    // Only an actual change is written: a write places the body anew.
    if (p.z != 0) self.setPosition(te::Vec3(p.x, p.y, 0));
  }

  // Standing up at the opening of the third stage.
  if (levantar) {
    t3 += dt;
    fade("Levantar");
    parado = false;
  }
  if (t3 >= 4.9f) {
    levantar = false;
    t3 = 0;
  }

  // Forced kneeling.
  if (Faze3::ajoelhar) {
    fade("Ajoelhar");
    parado = false;
  }

  // Forced crawling: forward with D or the right button, on the spot otherwise.
  if (Faze3::engatinhar) {
    if (input().keyHeld(Key::D) || TouchScript::direita) {
      fade("Engatinha");
      if (te::RigidBody* rb = body()) rb->movePosition(self.position() + self.right() * (2.5f * dt));
    } else {
      fade("Engatinha2");
    }
    parado = false;
  }

  // Walking, unless dead or busy with something else.
  if (vivo && !apertabotao && !Deslize::desliza && !puxacorda && !naescada && !levantar && !Faze3::ajoelhar &&
      !Faze3::engatinhar && !sobe) {
    // Left.
    if (leftInput()) {
      if (CondMove::condEsquerda) walk(-1, dt);
      else parado = true;
    } else if (!(input().keyHeld(Key::D) && !TouchScript::direita)) {
      // No left input: standing, unless the D key is what holds right.
      parado = true;
    }
    // Right, whatever the left step did.
    if (rightInput() && CondMove::condDireita) walk(1, dt);
  }

  // Heavy breathing after a long run on the ground.
  te::setActive(srespiracao, taperta >= 5 && contador == 1 && playing("Correndo20"));
}

void Jogador::walk(float direction, float dt) {
  te::Object& self = object();
  if (!playing("Colide_Longo") && !parapique)
    if (te::RigidBody* rb = body()) rb->movePosition(self.position() + self.right() * (direction * vel * dt));
  parado = false;
  setLocalX(olhar, 2 * direction);
  taperta += dt;
  if (!pulo && contador == 1 && !tropica) chooseWalkingClip();
}

void Jogador::chooseWalkingClip() {
  if (furtivo) {
    fade("Furtivo_Corre");
    vel = 4;
    activate(spassosfurtivo);
  } else if (PegaCaixa::pega) {
    fade("Correndo_Caixa");
    vel = 2;
  } else if (CondMove::movcaixa) {
    fade("EmpurraCaixa");
    vel = 8;
  } else if (taperta < 1.5f) {
    fade("Correndo");
    vel = 4;
  } else {
    fade("Correndo20");
    vel = 5;
  }
}

void Jogador::face(float dt) {
  if (playing("Colide_Longo") || !boneco || !olhar) return;
  te::Quat target = te::lookRotation(olhar->position() - boneco->position(), te::Vec3(0, 1, 0));
  boneco->setRotation(te::slerp(boneco->rotation(), target, std::min(rotacao * dt, 1.0f)));
}

void Jogador::idle(float dt) {
  if (!parado || levantar) {
    tparado = 0;
    return;
  }
  parapique = false;
  taperta = 0;
  deactivate(spassosfurtivo);
  tparado += dt;
  if (contador == 1 && !pulo) {
    if (furtivo) fade("Furtivo_Parado");
    else if (PegaCaixa::pega) fade("Parado_Caixa");
    else if (tparado > 0.2f) fade("Parado");
    else if (animador) animador->blend("Parado");
  }
}

void Jogador::surfaceRule(te::Object* steps, te::Object* run, te::Object* stumble) {
  // Footsteps while walking, the running sound while running.
  te::setActive(steps, playing("Correndo") || playing("Furtivo_Corre") || playing("Correndo_Caixa"));
  te::setActive(run, playing("Correndo20"));
  // Stumble sound and the wider collider while stumbling.
  if (playing("Tropeco")) {
    activate(stumble);
    activate(colisorgordo);
  } else {
    deactivate(stumble);
    if (!playing("Colide_Longo")) deactivate(colisorgordo);
  }
  // The wider collider during a hard landing.
  if (playing("Colide_Longo")) activate(colisorgordo);
}

void Jogador::surfaceSounds() {
  // Earth (or water): the concrete set is silent.
  if (!concreto || naagua) {
    deactivate(spassosconcreto);
    deactivate(scorreconcreto);
    deactivate(stropicaconcreto);
    if (!naagua) surfaceRule(spassos, scorre, stropica);
  }
  // Concrete: the earth set is silent.
  if (concreto && !naagua) {
    deactivate(spassos);
    deactivate(scorre);
    deactivate(stropica);
    surfaceRule(spassosconcreto, scorreconcreto, stropicaconcreto);
  }
  // Ladder sound.
  te::setActive(sescada, playing("SubirEscada"));
  // Push sound, only while the big box can move.
  if (playing("EmpurraCaixa")) {
    if (CaixaGrande::ok) activate(sempurra);
  } else {
    deactivate(sempurra);
  }
  if (!CaixaGrande::ok) deactivate(sempurra);
  // Water: only the splashing steps.
  if (naagua) {
    for (te::Object* s : {spassos, scorre, stropica, spassosconcreto, scorreconcreto, stropicaconcreto})
      deactivate(s);
    te::setActive(spassosagua, playing("Correndo20") || playing("Correndo") || playing("Furtivo_Corre") ||
                                   playing("Correndo_Caixa"));
  } else {
    deactivate(spassosagua);
  }
}

void Jogador::slide(float dt) {
  if (Deslize::desliza) {
    furtivo = false;
    fade("Deslize");
    te::Vec3 p = object().position();
    object().setPosition(te::Vec3(p.x + 5 * dt, p.y, p.z));
    activate(fumaca);
    tnochao = 1.4f;
  } else {
    deactivate(fumaca);
  }
}

void Jogador::stealthKeys() {
  if (input().keyPressed(Key::LeftControl)) furtivo = true;
  if (input().keyPressed(Key::LeftShift)) furtivo = false;
}

void Jogador::probeGround() {
  te::Object& self = object();
  // Straight down along the root's own down axis.
  fwd = -self.up();
  te::PhysicsWorld* physics = te::physicsOf(*this);
  std::optional<te::RayHit> r = physics ? physics->raycast(self.position(), fwd, dist) : std::nullopt;
  hit = r ? *r : te::RayHit{};

  if (r) {
    // Something underfoot: the prompts show again only on their spots.
    deactivate(botao);
    deactivate(botaocorda);
    applyGroundTag(r->tag, r->object);
  } else {
    // Nothing underfoot: a button press is cut short, prompts and water end.
    apertabotao = false;
    deactivate(botao);
    deactivate(agua);
    naagua = false;
    deactivate(botaocorda);
  }
}

void Jogador::applyGroundTag(const std::string& tag, const te::Object* spot) {
  if (tag == "chaoconcreto" || tag == "caixa" || tag == "parede") {
    concreto = true;
    furtivo = false;
    deactivate(agua);
    naagua = false;
  } else if (tag == "chao") {
    concreto = false;
    furtivo = false;
    deactivate(agua);
    naagua = false;
  } else if (tag == "agua") {
    activate(agua);
    naagua = true;
  } else if (tag == "localfurtivoterra") {
    furtivo = true;
    concreto = false;
  } else if (tag == "localbotao") {
    // The prompt asks for a press: none while he presses.
    if (!apertabotao) activate(botao);
  } else if (tag == "localcorda") {
    // A spot that names its rope makes it the one pulled here.
    if (const LocalCorda* l = spot ? spot->get<LocalCorda>() : nullptr; l && l->corda && !puxacorda) cordaobj = l->corda;
    // The rope prompt shows only while the rope is still down and not pulled.
    if (cordaobj && !(cordaobj->localPosition().y > 1.5f) && !puxacorda) activate(botaocorda);
  } else if (tag == "Placa1") {
    Andaime::posx = true;
    Andaime::t1 = 0;
  } else if (tag == "Placa2") {
    Andaime::cima = true;
    Andaime::t2 = 0;
  } else if (tag == "Placa3") {
    Andaime::posz = true;
    Andaime::t3 = 0;
  } else if (tag == "tropica") {
    tropica = true;
  } else if (tag == "van") {
    if (AtivarBotao::fimdecena) final1 = true;
  }
  // "letal" underfoot has no effect of its own.
}

void Jogador::groundContact(float dt) {
  te::Object& self = object();
  te::PhysicsWorld* physics = te::physicsOf(*this);
  bool ground = physics && physics->raycastAny(self.position(), fwd, dist);
  if (ground) {
    if (contador <= 0) contador += 1;
    // A fall of 0.2 s or more is left for the landing to see.
    if (tnochao < 0.2f) tnochao = 0;
  } else {
    if (contador >= 1) contador -= 1;
    tnochao += dt;
  }
}

void Jogador::silenceStealth() {
  if (!furtivo) return;
  for (te::Object* s : {spassos, scorre, spassosconcreto, scorreconcreto}) deactivate(s);
}

}  // namespace tressidor
