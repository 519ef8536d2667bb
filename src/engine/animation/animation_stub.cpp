// Placeholder until clip libraries land: clips are remembered by name only.
#include <map>

#include "engine/animation/animation.h"

namespace te {

// State by clip name, with no rig or clip lengths behind it, so a clip plays until another call
// stops it.
struct ClipAnimation::Impl {
  struct State {
    float weight = 0, speed = 1, time = 0;
    bool playing = false;
  };
  std::map<std::string, State> clips;
};

ClipAnimation::ClipAnimation() : impl_(std::make_unique<Impl>()) {}
ClipAnimation::~ClipAnimation() = default;
// Ignores the fade: the named clip is at weight 1 at once. The others stop but keep their weight
// and time.
void ClipAnimation::crossFade(const std::string& name, float) {
  for (auto& [n, s] : impl_->clips)
    if (n != name) s.playing = false;
  auto& s = impl_->clips[name];
  // Only a stopped clip goes back to 0; one already playing runs on.
  if (!s.playing) s.time = 0;
  s.playing = true;
  s.weight = 1;
}
void ClipAnimation::blend(const std::string& name, float) {
  auto& s = impl_->clips[name];
  if (!s.playing) s.time = 0;
  s.playing = true;
  s.weight = 1;
}
bool ClipAnimation::isPlaying(const std::string& name) const {
  // find() keeps a query from adding an entry, as operator[] would.
  auto it = impl_->clips.find(name);
  return it != impl_->clips.end() && it->second.playing;
}
// Adds the entry if needed, so a speed set before the first play is kept.
void ClipAnimation::setSpeed(const std::string& name, float s) { impl_->clips[name].speed = s; }
float ClipAnimation::speed(const std::string& name) const {
  auto it = impl_->clips.find(name);
  return it == impl_->clips.end() ? 1.f : it->second.speed;
}
float ClipAnimation::weight(const std::string& name) const {
  auto it = impl_->clips.find(name);
  return it == impl_->clips.end() ? 0.f : it->second.weight;
}
float ClipAnimation::clipTime(const std::string& name) const {
  auto it = impl_->clips.find(name);
  return it == impl_->clips.end() ? 0.f : it->second.time;
}
// With no library to check against, every name is accepted.
bool ClipAnimation::hasClip(const std::string&) const { return true; }
void ClipAnimation::stop(const std::string& name) { impl_->clips[name].playing = false; }
void ClipAnimation::stopAll() {
  for (auto& [n, s] : impl_->clips) s.playing = false;
}
// Time has no end or wrap here, and with a negative speed it runs below 0.
void ClipAnimation::advance(float dt) {
  for (auto& [n, s] : impl_->clips)
    if (s.playing) s.time += dt * s.speed;
}
void ClipAnimation::start() {
  if (!clip.empty()) crossFade(clip, 0);
}

// Only a clock: enabling sets it to 0 and advance() adds to it.
struct Animator::Impl {
  float t = 0;
};
Animator::Animator() : impl_(std::make_unique<Impl>()) {}
Animator::~Animator() = default;
void Animator::onEnable() { impl_->t = 0; }
void Animator::advance(float dt) { impl_->t += dt; }
float Animator::playTime() const { return impl_->t; }

}  // namespace te
