#include "game/scenes/enquadra_tela.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/parts.h"

namespace tressidor {

namespace {
constexpr float kDegrees = 57.2957795f;
}

float EnquadraTela::fieldOfViewFor(float authored, float aspect, float depth) const {
  if (!(aspect > 0) || !(depth > 0) || !(authored > 0)) return authored;
  // The same span of lane across the screen as at the reference aspect.
  float t = std::tan(authored / kDegrees / 2) * referencia / aspect;
  // Enough lane ahead of him (half the width at his depth)...
  t = std::max(t, adiante / (depth * aspect));
  // ...but never so wide that he shrinks under his share of the height
  // (aimed 5% over it: the camera's pitch and his place under the view's
  // centre draw him a little shorter than straight ahead).
  if (minimo > 0) t = std::min(t, altura / (2 * depth * minimo * 1.05f));
  return 2 * std::atan(t) * kDegrees;
}

void EnquadraTela::start() {
  if (auto* cam = object().get<te::Camera>()) authored_ = cam->fieldOfView;
}

// After the framing rigs have moved the camera this frame.
void EnquadraTela::lateUpdate() {
  auto* cam = object().get<te::Camera>();
  if (!cam || !jogador || authored_ <= 0) return;
  const te::InputState& in = world().input();
  if (in.screenWidth <= 0 || in.screenHeight <= 0) return;
  te::Vec3 forward = object().forward();
  float depth = glm::dot(jogador->position() - object().position(), forward);
  cam->fieldOfView = fieldOfViewFor(authored_, in.screenWidth / in.screenHeight, depth);
}

}  // namespace tressidor
