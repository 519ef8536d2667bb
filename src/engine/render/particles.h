#pragma once
// The Particles part: an emitter of small billboards (fire, sparks, dust,
// steam, rain). Deterministic: the same seed and the same frame times give
// the same particles. It advances in its own frame update by the scaled
// frame time (paused: frozen); the renderer draws every live emitter's
// particles in one batched pass.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {

class Particles : public Component {
 public:
  // Emission.
  bool emitting = true;       // emits at `rate` while live; off: the live particles finish
  float rate = 10.f;          // particles per second
  int32_t burst = 0;          // emitted at once each time the part goes live (activation)
  int32_t maxParticles = 400; // live at most; further ones are not emitted
  float lifetime = 1.f;       // seconds
  float lifetimeVariation = 0.3f;  // share of the lifetime that varies per particle
  Vec3 area{0.f};             // emission box extents round the object (in its axes)
  // Start velocity: `speed` along `direction` (the object's axes), within a
  // cone of `spread` degrees (half-angle; 180: every way).
  Vec3 direction{0.f, 1.f, 0.f};
  float speed = 1.f;
  float speedVariation = 0.3f;
  float spread = 15.f;
  // Motion: acceleration (world units/s²), drag per second.
  Vec3 gravity{0.f};
  float drag = 0.f;
  // Look over life: size and colour from start to end (alpha fades).
  float sizeStart = 0.1f, sizeEnd = 0.1f;
  Vec4 colorStart{1.f, 0.8f, 0.4f, 1.f};
  Vec4 colorEnd{1.f, 0.3f, 0.1f, 0.f};
  std::string blend = "additive";  // additive (light: fire, sparks) or alpha (dust, smoke)
  float stretch = 0.f;        // seconds of motion drawn as a streak (sparks, rain); 0: round
  bool worldSpace = true;     // particles stay where emitted; false: they ride with the object
  int32_t seed = 0;

  struct Particle {
    Vec3 position;  // world, or the object's space when not worldSpace
    Vec3 velocity;
    float age = 0, life = 1;
  };

  void update() override;
  void onEnable() override;
  // Emits `n` particles now (a puff of dust on a landing).
  void emit(int n);
  // Advances by `dt` seconds: ages, moves, and emits by the rate.
  void step(float dt);
  const std::vector<Particle>& particles() const { return live_; }
  // The particle's size and colour at its age.
  float sizeAt(const Particle& p) const;
  Vec4 colorAt(const Particle& p) const;
  bool additive() const { return blend != "alpha"; }

 private:
  float random();  // 0..1
  Vec3 startVelocity();
  uint32_t rng_ = 0;
  bool seeded_ = false;
  float carry_ = 0;  // fraction of a particle owed by the rate
  bool burstDue_ = false;
  // Going live restarts the effect only if its last frame update saw it off:
  // switched off and on again between two updates, it runs on.
  bool restartPending_ = false;
  uint64_t lastUpdateFrame_ = 0;
  bool updatedOnce_ = false;
  std::vector<Particle> live_;
};

}  // namespace te
