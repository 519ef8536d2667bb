#include "game/mechanisms/ativador.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/mechanisms/travel.h"

namespace tressidor {

using mechanisms::driveGate;
using mechanisms::plateTest;
using mechanisms::plateTravel;

void Ativador::start() {
  ok = false;
  te::deactivate(s);
}

void Ativador::update() {
  const float dt = time().delta();
  te::Object& plate = object();
  // 1. The plate's up axis.
  fwd = plate.up();
  // 2. Pressed by a box, a pushed box or the player (or the dog, on a plate
  //    made for it).
  if (cachorro)
    ok = plateTest(*this, {&plate, add1, add2}, fwd, dist, hit, ok, {"caixa", "jogador", "caixamov", "cachorro"});
  else
    ok = plateTest(*this, {&plate, add1, add2}, fwd, dist, hit, ok, {"caixa", "jogador", "caixamov"});
  // 3. The plate sinks or springs back.
  plateTravel(plate, ok, dt);
  // 4. The gate, with its sound while it moves.
  if (portao) te::setActive(s, driveGate(*portao, ok, mechanisms::kGarageGate, dt));
}

void Ativador2::start() {
  ok = false;
  ok2 = false;
  te::deactivate(s);
}

void Ativador2::update() {
  const float dt = time().delta();
  te::Object& plate = object();
  // 1. The first plate's up axis serves both.
  fwd = plate.up();
  // 2. Each plate's test; a pushed box does not count here.
  ok = plateTest(*this, {&plate, add1, add2}, fwd, dist, hit, ok, {"caixa", "jogador"});
  ok2 = plateTest(*this, {caixa2, add3, add4}, fwd, dist, hit, ok2, {"caixa", "jogador"});
  // 3. Both plates travel.
  plateTravel(plate, ok, dt);
  if (caixa2) plateTravel(*caixa2, ok2, dt);
  // 4. The gate opens only while both are pressed.
  if (portao) te::setActive(s, driveGate(*portao, ok && ok2, mechanisms::kTallGate, dt));
}

}  // namespace tressidor
