#include "game/player/jogador.h"

#include <cmath>

#include "engine/animation/animation.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/platform/preferences.h"
#include "game/mechanisms/andaime.h"
#include "game/mechanisms/ativar_botao.h"
#include "game/objects/caixa_grande.h"
#include "game/objects/cond_move.h"
#include "game/objects/deslize.h"
#include "game/objects/pega_caixa.h"
#include "game/player/touch_script.h"
#include "game/scenes/faze3.h"
#include "game/scenes/naoapaga.h"

namespace tressidor {

using te::activate;
using te::deactivate;
using te::Key;

namespace {
void setLocalX(te::Object* o, float x) {
  if (!o) return;
  te::Vec3 p = o->localPosition();
  p.x = x;
  o->setLocalPosition(p);
}
void setLocalZ(te::Object* o, float z) {
  if (!o) return;
  te::Vec3 p = o->localPosition();
  p.z = z;
  o->setLocalPosition(p);
}
void setKinematic(te::RigidBody* rb, bool on) {
  if (rb && rb->kinematic() != on) rb->setKinematic(on);
}
void setGravity(te::RigidBody* rb, bool on) {
  if (rb && rb->gravity() != on) rb->setGravity(on);
}
}  // namespace

// ---------------------------------------------------------------- helpers

te::RigidBody* Jogador::body() const { return object().get<te::RigidBody>(); }

bool Jogador::playing(const char* clip) const { return animador && animador->isPlaying(clip); }

void Jogador::fade(const char* clip) {
  if (animador) animador->crossFade(clip);
}

void Jogador::setClipSpeed(const char* clip, float speed) {
  if (animador) animador->setSpeed(clip, speed);
}

bool Jogador::leftInput() const { return input().keyHeld(Key::A) || TouchScript::esquerda; }
bool Jogador::rightInput() const { return input().keyHeld(Key::D) || TouchScript::direita; }
bool Jogador::directionHeld() const { return leftInput() || rightInput(); }

float Jogador::CalculateJumpVerticalSpeed() const { return std::sqrt(2 * jumpHeight * gravity); }

void Jogador::Apertabotao() {
  parado = false;
  apertabotao = true;
}

void Jogador::ApertabotaCorda() {
  parado = false;
  puxacorda = true;
}

void Jogador::silenceLocomotion() {
  for (te::Object* s : {ssobe, scolide, scolide2, spassos, scorre, stropica, scolideconcreto, scolide2concreto,
                        spassosconcreto, scorreconcreto, stropicaconcreto})
    deactivate(s);
}

// ---------------------------------------------------------------- start-up

void Jogador::start() {
  tpulo = 0;
  tnochao = 0;
  tanimaqueda = 0;
  animaqueda = false;
  tropica = false;
  ttropica = 0;
  encosta = false;
  sobe = false;
  for (te::Object* s : {spulo, scolide, scolide2, ssobe, scorda}) deactivate(s);
  naescada = false;
  tanimcaixa = 0;
  vivo = true;
  deactivate(fundomorte);
  apertabotao = false;
  deactivate(botao);
  tbotao = 0;
  for (te::Object* o : {fumaca, spassosagua, sescada, sempurra, spassosfurtivo, botaocorda, srespiracao})
    deactivate(o);
  t3 = 0;
  tmorto = 0;
  parapique = false;
  puxacorda = false;
  tparado = 0;
}

// ---------------------------------------------------------------- physics step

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

// ---------------------------------------------------------------- contacts

void Jogador::onContactStart(te::Object& other) {
  if (other.tag == "cachorro") vivo = false;
}

void Jogador::onContactStay(te::Object&) { grounded = true; }

// ---------------------------------------------------------------- frame update

void Jogador::update() {
  const float dt = time().delta();

  if (vivo) {
    // Alive: animation on, no backdrop.
    if (animador) animador->setEnabled(true);
    deactivate(fundomorte);
    // Turn the model toward the look target.
    face(dt);
    // Idle clips while standing still.
    idle(dt);
    if (!sobe) {
      // Stumble reset.
      resetStumble();
      // Footstep, running, stumble and water sounds; the wider collider; ladder and push sounds.
      surfaceSounds();
      // Slide.
      slide(dt);
      // Stealth keys.
      stealthKeys();
      // Jump start and jump timeline.
      jump(dt);
      // Ground probe with tags.
      probeGround();
      // Button press.
      pressButton(dt);
      // Ground contact.
      groundContact(dt);
      // In the air.
      inTheAir();
      // Landing and stumbling, not while sliding.
      if (!Deslize::desliza) landAndStumble(dt);
    }
    // Ledge climb on or off.
    climbLedge(dt);
    // Ladder.
    ladder();
    // Ground contact ends the ladder.
    if (contador == 1) naescada = false;
    // Grab clip.
    grabClip(dt);
  } else {
    // Dead: frozen behind the backdrop, silent.
    whileDead();
  }
  // Stealth silences the normal footsteps, alive or dead.
  silenceStealth();
  // Time since death.
  if (!vivo) deadCount(dt);
  // Restart the stage 3.5 s after a death.
  restart();
  // Rope pull, alive or dead.
  pullRope(dt);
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

void Jogador::resetStumble() {
  if (!playing("Tropeco")) {
    tropica = false;
    ttropica = 0;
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

void Jogador::jump(float dt) {
  te::RigidBody* rb = body();
  // The body's velocity before the impulse.
  const te::Vec3 v = rb ? rb->velocity() : te::Vec3(0.f);

  // Jump start: only from the ground, with nothing else going on.
  if (contador == 1 && (input().keyPressed(Key::Space) || TouchScript::bpulo) && !pulo && !Faze3::ajoelhar &&
      !Faze3::engatinhar && !animaqueda && !tropica && !puxacorda && !Deslize::desliza && tnochao == 0 &&
      !levantar && !playing("Colide_Longo")) {
    pulo = true;
    naescada = false;
  }

  // A running jump counts its time and keeps its sound.
  if (pulo) {
    activate(spulo);
    tpulo += dt;
    parado = false;
    naescada = false;
  } else {
    deactivate(spulo);
  }

  // Take-off: the take-off speed is held for about 0.1 s.
  if (tpulo >= 0.2f && tpulo <= 0.3f) {
    if (rb) {
      rb->setVelocity(te::Vec3(v.x, CalculateJumpVerticalSpeed(), v.z));
      rb->addForce(te::Vec3(0, -gravity * rb->mass, 0));
    }
    grounded = false;
  }

  // Crouch and rise.
  if (tpulo >= 0.01f && tpulo <= 0.9f) fade("Salto");

  // Falling: the jump ends on the ground, or at 1 s.
  if (tpulo >= 0.5f) {
    fade("Caindo");
    setGravity(rb, true);
    deactivate(spulo);
    if (contador == 1 || tpulo >= 1.0f) {
      pulo = false;
      tpulo = 0;
    }
  }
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
    applyGroundTag(r->tag);
  } else {
    // Nothing underfoot: a button press is cut short, prompts and water end.
    apertabotao = false;
    deactivate(botao);
    deactivate(agua);
    naagua = false;
    deactivate(botaocorda);
  }
}

void Jogador::applyGroundTag(const std::string& tag) {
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
    activate(botao);
  } else if (tag == "localcorda") {
    // The rope prompt shows only while the rope is still down.
    if (cordaobj && !(cordaobj->localPosition().y > 1.5f)) activate(botaocorda);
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

void Jogador::pressButton(float dt) {
  // Press: face the wall and push.
  if (apertabotao) {
    parado = true;
    tbotao += dt;
    fade("ApertaBotao");
    setLocalZ(olhar, 2);
    setLocalX(olhar, 0.3f);
  }
  // The hand moves over at the end of the press.
  if (tbotao >= 1.7f) setLocalX(olhar, 1.3f);
  // The press is over.
  if (tbotao >= 2.0f) {
    apertabotao = false;
    tbotao = 0;
  }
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

void Jogador::inTheAir() {
  if (contador != 0) return;
  // Falling.
  fade("Caindo");
  ttropica = 0;
  tropica = false;
  naagua = false;
  // A carried box is dropped when it may be let go.
  if (PegaCaixa::ok) PegaCaixa::pega = false;
  // Steering in the air.
  if (directionHeld() && tnochao >= 0.23f) fade("MovimentoAereo");
}

void Jogador::landAndStumble(float dt) {
  // Touch-down after a fall.
  if (tnochao >= 0.2f && contador == 1) animaqueda = true;

  // The landing, hard or light by the air time.
  if (animaqueda) {
    if (tnochao > 1.0f) {
      parapique = false;
      fade("Colide_Longo");
      activate(concreto ? scolide2concreto : scolide2);
    } else if (tnochao >= 0.2f) {
      fade("Colide_Leve");
      parapique = true;
      if (!naescada) activate(concreto ? scolideconcreto : scolide);
    }
    tanimaqueda += dt;
    // Landing from a long fall while walking: a stumble.
    if (directionHeld()) {
      if (tnochao >= 0.4f && contador == 1 && !tropica) {
        tropica = true;
        setClipSpeed("Tropeco", 1);
      }
    } else {
      ttropica += 1.7f * dt;
    }
  } else {
    tanimaqueda = 0;
    parapique = false;
  }

  // The stumble.
  if (tropica) {
    if (!(tnochao > 1.0f)) {
      pulo = false;
      if (directionHeld()) fade("Tropeco");
      parapique = false;
      ttropica += dt;
      tpulo = 0;
    }
    if (ttropica >= 1.0f) {
      tropica = false;
      ttropica = 0;
    }
  } else {
    ttropica = 0;
  }

  // Recovery: the next jump becomes possible.
  auto recover = [this] {
    tnochao = 0;
    animaqueda = false;
    tanimaqueda = 0;
    for (te::Object* s : {scolide, scolide2, scolideconcreto, scolide2concreto}) deactivate(s);
  };
  if (tnochao > 1.0f) {
    if (tanimaqueda >= 1.2f) {
      taperta = 0;
      recover();
    }
  } else if (tanimaqueda >= 0.4f) {
    recover();
  }
}

void Jogador::climbLedge(float dt) {
  te::RigidBody* rb = body();
  if (sobe) {
    // Carried up a ledge: kinematic, silent but for the climb.
    vel = 0;
    deactivate(sempurra);
    CondMove::movcaixa = false;
    Deslize::desliza = false;
    tsobe += dt;
    setGravity(rb, false);
    pulo = false;
    tpulo = 0;
    tnochao = 0;
    fade("Subir");
    setKinematic(rb, true);
    for (te::Object* s : {scorre, spassos, spassosconcreto, scorreconcreto}) deactivate(s);
    activate(ssobe);
    taperta = 0;
    deactivate(stropica);
    setLocalZ(olhar, 0);
    if (naescada) setLocalX(olhar, 1);
    naescada = false;
  } else {
    tsobe = 0;
    // On a ladder the very next step makes the body kinematic again; it is
    // left kinematic here rather than switched twice in one frame.
    if (!naescada) setKinematic(rb, false);
    setGravity(rb, true);
    deactivate(ssobe);
  }
}

void Jogador::ladder() {
  if (naescada) {
    if (!sobe) {
      // On the ladder: held in place, climbing clips by the input. A climb
      // is no run: stepped off at the top, he walks before he runs again.
      setKinematic(body(), true);
      tnochao = 0.4f;
      taperta = 0;
      const bool up = input().keyHeld(Key::W) || TouchScript::bsobe;
      const bool down = input().keyHeld(Key::S) || TouchScript::bdesce;
      if (up) {
        if (!para) {
          fade("SubirEscada");
          setClipSpeed("SubirEscada", 1);
        }
      } else {
        fade("ParadoEscada");
      }
      if (para && !down) fade("ParadoEscada");
      if (down) {
        fade("SubirEscada");
        setClipSpeed("SubirEscada", -1);
      }
    }
    // Jump off the ladder.
    if (input().keyPressed(Key::Space) || TouchScript::bpulo) {
      contador = 1;
      pulo = true;
      vel = 1.5f;
    }
  } else if (!apertabotao) {
    setLocalZ(olhar, 0);
  }
}

void Jogador::grabClip(float dt) {
  if (PegaCaixa::pega) {
    furtivo = false;
    if (tanimcaixa <= 0.5f) animcaixa = true;
    tanimcaixa += dt;
  } else {
    animcaixa = false;
    tanimcaixa = 0;
  }
  if (tanimcaixa >= 0.5f) {
    animcaixa = false;
  } else if (animcaixa) {
    fade("Pega_Caixa");
    setClipSpeed("Correndo_Caixa", 0.75f);
    parado = false;
  }
}

void Jogador::whileDead() {
  if (animador) animador->setEnabled(false);
  setKinematic(body(), true);
  activate(fundomorte);
  deactivate(spulo);
  silenceLocomotion();
}

void Jogador::silenceStealth() {
  if (!furtivo) return;
  for (te::Object* s : {spassos, scorre, spassosconcreto, scorreconcreto}) deactivate(s);
}

void Jogador::deadCount(float dt) {
  tmorto += dt;
  deactivate(spulo);
  silenceLocomotion();
  deactivate(spassosfurtivo);
  deactivate(srespiracao);
}

void Jogador::restart() {
  if (tmorto < 3.5f) return;
  if (final1) {
    world().scenes().load("2");
    return;
  }
  if (fazeatual == 1) {
    Naoapaga::fazeatual = 0;
    world().prefs().setInt("fazeatual1", Naoapaga::fazeatual);
    world().scenes().load("1");
  }
  if (fazeatual == 3) {
    Naoapaga::fazeatual = 3;
    world().prefs().setInt("fazeatual1", Naoapaga::fazeatual);
    world().scenes().load("3");
  }
}

void Jogador::pullRope(float dt) {
  if (puxacorda) {
    fade("PuxaCorda");
    tpuxacorda += dt;
    activate(scorda);
    // The rope rises until it is up.
    if (cordaobj && !(cordaobj->localPosition().y > 2.0f)) {
      te::Vec3 p = cordaobj->position();
      cordaobj->setPosition(te::Vec3(p.x, p.y + 0.2f * dt, p.z));
    }
  }
  if (tpuxacorda >= 8.0f) {
    puxacorda = false;
    deactivate(botaocorda);
    tpuxacorda = 0;
    deactivate(scorda);
  }
}

}  // namespace tressidor
