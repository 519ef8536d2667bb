/*
 * Plays the game at random and watches for impossible states. poll() turns the time since its last
 * call into chances for key presses, touches, clicks, deaths and scene loads; check() looks over
 * the world and returns an empty string or a line on the first fault found. The draws come from
 * one seeded generator, so adding, removing or reordering a draw changes what a given seed does
 * afterwards. check() also carries the stage bounds, the player's span and the death count from
 * call to call.
 */
#include "app/monkey.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace tressidor {

namespace {

bool finite(te::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(te::Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

std::string text(te::Vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
  return buf;
}

// Null when the name is unknown or the field is not a Bool, which keeps the cast valid; callers
// must test it.
bool* sharedBool(const char* name) {
  const te::SharedState::Field* f = te::SharedState::global().find(name);
  return f && f->kind == te::SharedState::Kind::Bool ? static_cast<bool*>(f->ptr) : nullptr;
}

// The keys a player uses; Escape is the pause key.
constexpr te::Key kPlayKeys[] = {te::Key::A,           te::Key::D,          te::Key::W,
                                 te::Key::S,           te::Key::Space,      te::Key::RightShift,
                                 te::Key::LeftControl, te::Key::LeftShift,  te::Key::Escape};

}  // namespace

// Each solid collider is taken as a sphere about its object's position, so rotation can be
// ignored: a box of size (2, 4, 4) at scale 1 gives half its diagonal, r = 3. A collider of
// another kind adds only its object's position, and with no solid collider any stays false.
WorldBounds solidBounds(te::World& w) {
  WorldBounds b;
  auto grow = [&](te::Vec3 p, float r) {
    te::Vec3 lo = p - te::Vec3(r), hi = p + te::Vec3(r);
    if (!b.any) {
      b.lo = lo, b.hi = hi, b.any = true;
      return;
    }
    b.lo = glm::min(b.lo, lo);
    b.hi = glm::max(b.hi, hi);
  };
  for (const auto& o : w.objects()) {
    for (const auto& c : o->components()) {
      auto* col = dynamic_cast<const te::Collider*>(c.get());
      if (!col || col->isTrigger) continue;
      te::Vec3 s = glm::abs(o->lossyScale());
      float scale = std::max({s.x, s.y, s.z});
      float r = 0;
      if (auto* box = dynamic_cast<const te::BoxCollider*>(col)) r = 0.5f * glm::length(box->size * s);
      else if (auto* cap = dynamic_cast<const te::CapsuleCollider*>(col)) r = scale * std::max(cap->radius, cap->height);
      else if (auto* sph = dynamic_cast<const te::SphereCollider*>(col)) r = scale * sph->radius;
      grow(o->position(), r);
    }
  }
  return b;
}

Monkey::Monkey(te::World& world, MonkeySettings settings)
    : world_(world), settings_(std::move(settings)), rng_(settings_.seed) {}

// Spreads an event of the given mean interval over frames: at dt = 1/60 and a mean of 3 s it fires
// with probability 1/180 per call. A mean of zero or less turns the event off without using a
// draw, and dt = 0 never fires.
bool Monkey::chance(double meanSeconds, double dt) {
  if (meanSeconds <= 0) return false;
  return std::uniform_real_distribution<double>(0, 1)(rng_) < dt / meanSeconds;
}

te::Vec2 Monkey::somewhere(const te::InputState& s) {
  std::uniform_real_distribution<float> x(0, s.screenWidth), y(0, s.screenHeight);
  return te::Vec2(x(rng_), y(rng_));
}

te::Vec2 Monkey::onSomethingToTouch(const te::InputState& s) {
  // The on-screen buttons and touch pads: every live image.
  std::vector<const te::Image*> live;
  for (te::Component* c : world_.ofType<te::Image>())
    if (c->live()) live.push_back(static_cast<const te::Image*>(c));
  // An empty list must leave here, as size() - 1 below would wrap to a huge index.
  if (live.empty()) return somewhere(s);
  const te::Image* img = live[std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng_)];
  te::Vec2 lo, hi;
  img->rect(s.screenWidth, s.screenHeight, lo, hi);
  std::uniform_real_distribution<float> u(0, 1);
  return glm::mix(lo, hi, te::Vec2(u(rng_), u(rng_)));
}

void Monkey::poll(te::InputState& st, double time, uint64_t) {
  // A clock that steps back counts as no time passed, so no chance() fires in that poll.
  double dt = std::max(0.0, time - lastTime_);
  lastTime_ = time;
  std::uniform_real_distribution<double> u(0, 1);

  // Keys: each goes down now and then and is held a while; now and then a
  // long run one way, to the ends of the stage.
  if (runUntil_ < time && chance(settings_.runEvery, dt)) {
    runKey_ = u(rng_) < 0.5 ? te::Key::A : te::Key::D;
    runUntil_ = time + std::exponential_distribution<double>(1 / settings_.runLength)(rng_);
  }
  for (te::Key k : kPlayKeys) {
    int i = int(k);
    bool was = held_[i];
    // One chance serves both ways: a held key lets go after keyHold seconds on average, a free one
    // goes down about every 3 s, Escape about every 60.
    double mean = was ? settings_.keyHold : (k == te::Key::Escape ? 60.0 : 3.0);
    if (chance(mean, dt)) held_[i] = !was;
    // Comes after the toggle and before the edges, so the run key cannot drop mid-run, and pressed
    // and released still agree with held.
    if (k == runKey_ && time < runUntil_) held_[i] = true;
    st.pressed[i] = !was && held_[i];
    st.released[i] = was && !held_[i];
    st.held[i] = held_[i];
  }

  // Fingers: down on a button or anywhere, wander, lift (a tap where they lift).
  st.taps.clear();
  st.pointerReleased = false;
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    if (time >= it->until) {
      st.taps.push_back(it->at);
      ++taps_;
      it = fingers_.erase(it);
    } else {
      if (u(rng_) < 0.2) it->at += te::Vec2(float(u(rng_) * 40 - 20), float(u(rng_) * 40 - 20));
      ++it;
    }
  }
  if (fingers_.size() < 3 && chance(1.5, dt)) {
    te::Vec2 at = u(rng_) < 0.6 ? onSomethingToTouch(st) : somewhere(st);
    fingers_.push_back({nextFinger_++, at, time + std::exponential_distribution<double>(1 / settings_.fingerHold)(rng_)});
  }
  // The pointer: a click goes up the frame after it went down.
  if (clickUp_) {
    clickUp_ = false;
    st.pointerReleased = true;
    st.taps.push_back(clickAt_);
    ++taps_;
  } else if (chance(4, dt)) {
    clickAt_ = u(rng_) < 0.7 ? onSomethingToTouch(st) : somewhere(st);
    // Stays set until the next poll: it makes pointerDown true and adds the extra touch below for
    // this frame, then brings the release and the tap.
    clickUp_ = true;
  }
  st.pointer = clickAt_;
  st.pointerDown = clickUp_;
  st.touches.clear();
  for (const Finger& f : fingers_) {
    te::Touch t;
    t.id = f.id;
    t.position = f.at;
    t.phase = te::Touch::Phase::Stationary;
    st.touches.push_back(t);
  }
  if (clickUp_) {
    te::Touch t;
    t.id = -1;
    t.position = clickAt_;
    t.phase = te::Touch::Phase::Began;
    st.touches.push_back(t);
  }

  // Deaths, as every lethal cause does it, and scene changes by name.
  if (bool* vivo = sharedBool("Jogador.vivo"); vivo && *vivo && chance(settings_.deathEvery, dt)) {
    *vivo = false;
    // Counts only the deaths caused here; check() counts each fall of the flag it sees, whatever
    // the cause.
    ++deathsCaused_;
  }
  if (!settings_.scenes.empty() && chance(settings_.sceneChangeEvery, dt)) {
    const std::string& name =
        settings_.scenes[std::uniform_int_distribution<size_t>(0, settings_.scenes.size() - 1)(rng_)];
    world_.scenes().load(name);
    ++sceneChanges_;
  }
}

std::string Monkey::check() {
  // Bounds are measured again only when the load count changes, so solids that move later do not
  // shift the limits.
  if (world_.scenes().loadsPerformed() != seenLoads_) {
    seenLoads_ = world_.scenes().loadsPerformed();
    bounds_ = solidBounds(world_);
  }
  for (const auto& o : world_.objects()) {
    if (!finite(o->position())) return "object '" + o->path() + "' is at " + text(o->position());
    if (!finite(o->rotation())) return "object '" + o->path() + "' has a non-finite rotation";
    if (!finite(o->lossyScale())) return "object '" + o->path() + "' has a non-finite scale";
  }
  for (te::Component* c : world_.ofType<te::RigidBody>()) {
    auto* b = static_cast<te::RigidBody*>(c);
    if (!finite(b->velocity()) || !finite(b->angularVelocity()))
      return "body of '" + b->object().path() + "' moves at " + text(b->velocity());
  }
  for (const auto& f : te::SharedState::global().fields())
    if (f.kind == te::SharedState::Kind::Float && !std::isfinite(*static_cast<float*>(f.ptr)))
      return "shared value " + f.name + " is not finite";

  bool* vivo = sharedBool("Jogador.vivo");
  // A missing flag reads as dead, which also skips the position checks below.
  bool alive = vivo && *vivo;
  if (wasAlive_ && !alive) ++deaths_;
  wasAlive_ = alive;
  te::Object* player = world_.findWithTag("jogador");
  if (alive && player && player->activeInHierarchy() && bounds_.any) {
    te::Vec3 p = player->position();
    // Recorded before the limits are tested, so the span includes a position that fails them.
    lowX_ = std::min(lowX_, p.x);
    highX_ = std::max(highX_, p.x);
    if (p.y < bounds_.lo.y - WorldBounds::kFallMargin)
      return "the living player fell below the stage, to " + text(p);
    if (p.x < bounds_.lo.x - WorldBounds::kEndMargin || p.x > bounds_.hi.x + WorldBounds::kEndMargin)
      return "the living player left the ends of the stage, at " + text(p);
    if (std::fabs(p.z) > WorldBounds::kLaneMargin) return "the living player left the lane, at " + text(p);
  }
  return "";
}

}  // namespace tressidor
