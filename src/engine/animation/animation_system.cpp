#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/animation/animation.h"
#include "engine/core/world.h"

namespace te {

void AnimationSystem::afterUpdate(World& w) {
  float dt = w.time().frameDt;
  followers_.clear();
  // Nothing draws: only the joints followers follow are posed, each with
  // its parents. Every follower counts, switched off or not yet started: its
  // joint must have its pose whenever it looks.
  const bool drawn = w.app().drawn;
  size_t rigs = 0;
  if (!drawn)
    for (Component* c : w.ofType<JointFollower>()) {
      auto* f = static_cast<JointFollower*>(c);
      const ClipAnimation* a = f->animation;
      const Rig* rig = a ? a->rigData() : nullptr;
      if (!rig) continue;
      size_t k = 0;
      while (k < rigs && followed_[k].animation != a) ++k;
      if (k == rigs) {
        if (rigs == followed_.size()) followed_.emplace_back();
        followed_[k].animation = a;
        followed_[k].joints.assign(rig->joints.size(), 0);
        ++rigs;
      }
      for (int j = a->jointIndex(f->joint); j >= 0; j = rig->joints[size_t(j)].parent) followed_[k].joints[size_t(j)] = 1;
    }
  // By index: a component created meanwhile would grow the lists.
  const auto& clips = w.ofType<ClipAnimation>();
  for (size_t i = 0, n = clips.size(); i < n; ++i) {
    if (!clips[i]->live() || !clips[i]->started()) continue;
    auto* clip = static_cast<ClipAnimation*>(clips[i]);
    if (drawn) {
      clip->advance(dt);
      continue;
    }
    size_t k = 0;
    while (k < rigs && followed_[k].animation != clip) ++k;
    clip->advance(dt, k < rigs, k < rigs ? &followed_[k].joints : nullptr);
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
