#include "engine/animation/animation_system.h"

#include "engine/animation/animation.h"
#include "engine/core/world.h"

namespace te {

void AnimationSystem::afterUpdate(World& w) {
  float dt = w.time().frameDt;
  followers_.clear();
  w.forEachLive([&](Component& c) {
    if (auto* a = dynamic_cast<ClipAnimation*>(&c)) a->advance(dt);
    else if (auto* an = dynamic_cast<Animator*>(&c)) an->advance(dt);
    else if (auto* f = dynamic_cast<JointFollower*>(&c)) followers_.push_back(f);
  });
  for (JointFollower* f : followers_) f->follow();
}

void AnimationSystem::afterLateUpdate(World&) {
  // Late updates may have moved a rig; nothing is destroyed before the frame ends.
  for (JointFollower* f : followers_)
    if (f->live()) f->follow();
  followers_.clear();
}

void AnimationSystem::objectsDestroyed(World& w, const std::vector<Object*>& doomed) {
  for (auto& o : w.objects())
    for (auto& c : o->components())
      if (auto* a = dynamic_cast<Animator*>(c.get())) a->forget(doomed);
}

}  // namespace te
