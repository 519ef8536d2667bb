#include "engine/animation/animation_system.h"

#include "engine/animation/animation.h"
#include "engine/core/world.h"

namespace te {

void AnimationSystem::afterUpdate(World& w) {
  float dt = w.time().frameDt;
  w.forEachLive([dt](Component& c) {
    if (auto* a = dynamic_cast<ClipAnimation*>(&c)) a->advance(dt);
    else if (auto* an = dynamic_cast<Animator*>(&c)) an->advance(dt);
  });
}

}  // namespace te
