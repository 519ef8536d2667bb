#pragma once

#include "engine/core/component.h"

namespace tressidor {

// The intro scene's exit: at start-up the title menu is armed for this
// launch and the stored stage is loaded. The scene decides how long the
// intro is shown by when it activates this component's object; a Naoapaga
// must have started before, so that the stored stage is known.
class Intro : public te::Component {
 public:
  void start() override;
};

}  // namespace tressidor
