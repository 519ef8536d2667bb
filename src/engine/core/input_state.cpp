/*
 * Maps keys to names and back, and maintains the per-frame input state: beginFrame() clears the
 * edges before sampling, noteTouchOrKeys() runs after it.
 */
#include "engine/core/input_state.h"

#include <cstring>

namespace te {

namespace {
// Indexed by Key, so the order must follow the enum; the assertion below checks only the count.
const char* const kNames[] = {"A",     "D",     "W",  "S",    "Space",  "RightShift", "LeftControl", "LeftShift",
                              "Escape", "Left", "Right", "Up", "Down", "Return",     "P",           "F11"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == int(Key::Count));
}  // namespace

const char* keyName(Key k) { return kNames[int(k)]; }

bool keyFromName(std::string_view name, Key& out) {
  for (int i = 0; i < int(Key::Count); ++i) {
    if (name == kNames[i]) {
      out = Key(i);
      return true;
    }
  }
  return false;
}

void InputState::beginFrame() {
  std::memset(pressed, 0, sizeof pressed);
  std::memset(released, 0, sizeof released);
  pointerReleased = false;
  focusLost = false;
  taps.clear();
}

void InputState::noteTouchOrKeys() {
  // A touch wins over a key pressed in the same frame; with neither, the earlier answer stands.
  if (!touches.empty()) {
    touchSeen = true;
    return;
  }
  for (bool p : pressed)
    if (p) {
      touchSeen = false;
      return;
    }
}

}  // namespace te
