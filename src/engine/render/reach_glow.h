#pragma once
// ReachGlow: its object's meshes (and its children's) glow faintly while an
// object with the tag `tag` stands within `reach` of it, so things the
// player can use read at a glance. The glow fades in and out over `fade`
// seconds of scaled time.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {

class ReachGlow : public Component {
 public:
  std::string tag = "jogador";
  float reach = 1.6f;
  Vec4 color{1.f, 0.86f, 0.6f, 0.3f};  // alpha: strength
  float fade = 0.15f;

  void update() override;
  float level() const { return level_; }

 private:
  float level_ = 0;
};

}  // namespace te
