#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/animation/animation.h"
#include "engine/core/world.h"

namespace te {

void AnimationSystem::afterUpdate(World& w) {
  float dt = w.time().frameDt;
  followers_.clear();
  // Every follower counts, switched off or not yet started: its rig must
  // have its pose whenever it looks.
  followed_.clear();
  const bool drawn = w.app().drawn;
  if (!drawn)
    for (Component* c : w.ofType<JointFollower>())
      if (const ClipAnimation* a = static_cast<JointFollower*>(c)->animation) followed_.push_back(a);
  // By index: a component created meanwhile would grow the lists.
  const auto& clips = w.ofType<ClipAnimation>();
  for (size_t i = 0, n = clips.size(); i < n; ++i) {
    if (!clips[i]->live() || !clips[i]->started()) continue;
    bool pose = drawn || std::find(followed_.begin(), followed_.end(), clips[i]) != followed_.end();
    static_cast<ClipAnimation*>(clips[i])->advance(dt, pose);
  }
  const auto& animators = w.ofType<Animator>();
  for (size_t i = 0, n = animators.size(); i < n; ++i)
    static_cast<Animator*>(animators[i])->step(animators[i]->live() && animators[i]->started(), dt);
  for (Component* c : w.ofType<JointFollower>())
    if (c->live() && c->started()) followers_.push_back(static_cast<JointFollower*>(c));
  for (JointFollower* f : followers_) f->follow();
}

void AnimationSystem::afterLateUpdate(World&) {
  // Late updates may have moved a rig; nothing is destroyed before the frame ends.
  for (JointFollower* f : followers_)
    if (f->live()) f->follow();
  followers_.clear();
}

void AnimationSystem::objectsDestroyed(World& w, const std::vector<Object*>& doomed) {
  for (Component* c : w.ofType<Animator>()) static_cast<Animator*>(c)->forget(doomed);
}

}  // namespace te
