// What the player does with his hands: wall buttons, the rope and carried boxes.
#include "game/player/jogador.h"

#include "engine/core/object.h"
#include "game/objects/pega_caixa.h"
#include "game/player/jogador_moves.h"

namespace tressidor {

using namespace player;
using te::activate;
using te::deactivate;

void Jogador::Apertabotao() {
  parado = false;
  apertabotao = true;
}

void Jogador::ApertabotaCorda() {
  parado = false;
  puxacorda = true;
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
