#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace te {

float Particles::random() {
  if (!seeded_) {
    rng_ = uint32_t(seed) * 2654435761u + 0x6d2b79f5u;
    if (rng_ == 0) rng_ = 1;
    seeded_ = true;
  }
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return float(rng_ >> 8) / float(1u << 24);
}

Vec3 Particles::startVelocity() {
  Vec3 d = glm::length(direction) > 1e-6f ? glm::normalize(direction) : Vec3(0, 1, 0);
  // A direction inside the cone round d: uniform over the cap's area.
  float cosMax = std::cos(glm::radians(std::clamp(spread, 0.f, 180.f)));
  float c = 1.f - random() * (1.f - cosMax);
  float s = std::sqrt(std::max(0.f, 1.f - c * c));
  float a = random() * 6.2831853f;
  Vec3 t = std::abs(d.y) < 0.9f ? glm::normalize(glm::cross(d, Vec3(0, 1, 0))) : Vec3(1, 0, 0);
  Vec3 b = glm::cross(d, t);
  Vec3 dir = d * c + (t * std::cos(a) + b * std::sin(a)) * s;
  float v = speed * (1.f + speedVariation * (random() * 2.f - 1.f));
  return dir * std::max(v, 0.f);
}

void Particles::emit(int n) {
  const Object& o = object();
  for (int i = 0; i < n && int(live_.size()) < std::max(maxParticles, 0); ++i) {
    Particle p;
    Vec3 local((random() - 0.5f) * area.x, (random() - 0.5f) * area.y, (random() - 0.5f) * area.z);
    Vec3 vel = startVelocity();
    if (worldSpace) {
      p.position = o.transformPoint(local);
      p.velocity = o.transformDirection(vel);
    } else {
      p.position = local;
      p.velocity = vel;
    }
    p.life = std::max(0.01f, lifetime * (1.f + lifetimeVariation * (random() * 2.f - 1.f)));
    live_.push_back(p);
  }
}

void Particles::onEnable() { restartPending_ = true; }

void Particles::update() {
  if (!world().app().drawn) {  // nothing draws them, and nothing else reads them
    live_.clear();
    return;
  }
  const uint64_t frame = time().frame;
  if (restartPending_) {
    restartPending_ = false;
    // Off for at least one frame update (or never updated): going live starts
    // the effect afresh, a puff each activation. Off and on again since the
    // last update: to this part it stayed on.
    bool stayedOn = updatedOnce_ && lastUpdateFrame_ + 1 == frame;
    if (!stayedOn) {
      live_.clear();
      carry_ = 0;
      burstDue_ = true;
    }
  }
  lastUpdateFrame_ = frame;
  updatedOnce_ = true;
  step(time().frameDt);
}

void Particles::step(float dt) {
  if (!(dt > 0)) return;
  // Forces act in world space; for particles that ride with the object the
  // gravity is taken into its axes.
  Vec3 g = worldSpace ? gravity : glm::inverse(object().rotation()) * gravity;
  float keep = drag > 0 ? 1.f / (1.f + drag * dt) : 1.f;
  for (Particle& p : live_) {
    p.age += dt;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
  }
  std::erase_if(live_, [](const Particle& p) { return p.age >= p.life; });
  if (burstDue_) {
    burstDue_ = false;
    emit(std::max(burst, 0));
  }
  if (emitting && rate > 0) {
    carry_ += rate * dt;
    int n = int(carry_);
    carry_ -= float(n);
    emit(n);
  }
}

float Particles::sizeAt(const Particle& p) const {
  float t = std::clamp(p.age / p.life, 0.f, 1.f);
  return sizeStart + (sizeEnd - sizeStart) * t;
}

Vec4 Particles::colorAt(const Particle& p) const {
  float t = std::clamp(p.age / p.life, 0.f, 1.f);
  Vec4 c = colorStart + (colorEnd - colorStart) * t;
  // A quick fade-in keeps new particles from popping.
  c.a *= std::min(1.f, p.age / std::min(0.08f, p.life * 0.2f));
  return c;
}

}  // namespace te
