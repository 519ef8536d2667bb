#pragma once
// How a pressed button reaches the handler it names: UI knows only this
// interface; the program hands it an implementation at start-up (the scene
// registry's handlers, see registerUi).
#include <string>
#include <string_view>

namespace te {

class Component;

class ButtonHandlers {
 public:
  virtual ~ButtonHandlers() = default;
  // Calls `handler` of `target` with `argument`; false when it has no such
  // handler or the argument does not fit.
  virtual bool call(Component& target, std::string_view handler, const std::string& argument) = 0;
};

// The handlers every button calls (none until set: a press then does nothing).
ButtonHandlers* buttonHandlers();
void setButtonHandlers(ButtonHandlers* h);

}  // namespace te
