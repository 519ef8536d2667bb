/*
 * Eases the scene's sky, fog and ambient light from a snapshot to this part's targets, restarting
 * whenever it is enabled.
 */
#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/parts.h"

namespace te {

void SkyFade::onEnable() {
  Component::onEnable();
  captured_ = false;
  t_ = 0;
}

void SkyFade::update() {
  RenderSettings* look = renderSettingsOf(*this);
  if (!look) return;
  // Taken before the first write, so each blend starts from the original look, not last frame's
  // result.
  if (!captured_) {
    from_ = *look;
    captured_ = true;
  }
  t_ += time().delta();
  const float x = duration > 0 ? std::min(t_ / duration, 1.f) : 1.f;
  // Smoothstep, slow at both ends: x = 0.25 gives k = 0.156.
  const float k = x * x * (3 - 2 * x);
  SkySettings& sky = look->sky;
  sky.horizonFromCamera = false;
  sky.top = glm::mix(from_.sky.top, top, k);
  sky.horizon = glm::mix(from_.sky.horizon, horizon, k);
  sky.stars = from_.sky.stars * (1 - k);
  // The moon goes down behind the horizon and its glow with it.
  Vec3 moon = from_.sky.moonDirection;
  // A moon at (3, 1, 4) ends at y = -0.35 * 5 = -1.75.
  moon.y = glm::mix(moon.y, -0.35f * glm::length(Vec2(moon.x, moon.z)), k);
  sky.moonDirection = moon;
  sky.moonGlow = from_.sky.moonGlow * (1 - k);
  look->fogColor = glm::mix(from_.fogColor, fogColor, k);
  look->fogDensity = glm::mix(from_.fogDensity, fogDensity, k);
  look->ambient = glm::mix(from_.ambient, ambient, k);
}

}  // namespace te
