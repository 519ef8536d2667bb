/*
 * Each frame casts the right ray, then the left, and updates shared static flags. Without a
 * physics world or a marker, the flags concerned keep their values.
 */
#include "game/objects/cond_move.h"

#include "engine/core/object.h"

namespace tressidor {

void CondMove::start() { movcaixa = false; }

void CondMove::update() {
  te::PhysicsWorld* physics = te::physicsOf(*this);
  if (!physics) return;

  // Probe directions: out to the right and out to the left.
  if (direita) fwd = direita->right();
  if (esquerda) fwe = -esquerda->right();

  // Right ray.
  if (direita) {
    std::optional<te::RayHit> r = physics->raycast(direita->position(), fwd, dist);
    hit = r ? *r : te::RayHit{};
    if (!r) {
      condDireita = true;
      // Cleared before the left ray runs, so a box on the left can set it again within the same
      // frame.
      movcaixa = false;
    } else if (r->tag == "parede") {
      condDireita = false;
    } else if (r->tag == "caixamov") {
      movcaixa = true;
    }
  }

  // Left ray.
  if (esquerda) {
    std::optional<te::RayHit> r = physics->raycast(esquerda->position(), fwe, dist);
    // Replaces the right ray's result, so hit ends the frame holding the left one.
    hit = r ? *r : te::RayHit{};
    if (!r) {
      condEsquerda = true;
    } else if (r->tag == "parede") {
      condEsquerda = false;
    } else if (r->tag == "caixamov") {
      movcaixa = true;
    }
  }
}

}  // namespace tressidor
