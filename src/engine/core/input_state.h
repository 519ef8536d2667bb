#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace te {

enum class Key {
  A, D, W, S, Space, RightShift, LeftControl, LeftShift, Escape,
  Left, Right, Up, Down, Return, P, F11,
  Count
};

const char* keyName(Key k);
bool keyFromName(std::string_view name, Key& out);

struct Touch {
  int id = 0;
  Vec2 position{0.f};  // pixels from the bottom-left
  enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

// What the input devices report for the current frame.
struct InputState {
  bool held[int(Key::Count)] = {};
  bool pressed[int(Key::Count)] = {};   // went down this frame
  bool released[int(Key::Count)] = {};  // went up this frame
  std::vector<Touch> touches;           // fingers on the screen this frame
  Vec2 pointer{0.f};                    // the single pointer (mouse), bottom-left origin
  bool pointerDown = false;             // primary button held
  bool pointerReleased = false;         // primary button went up this frame
  std::vector<Vec2> taps;               // where touches or the pointer button were released this frame
  float screenWidth = 1280;
  float screenHeight = 720;
  bool quitRequested = false;
  bool focusLost = false;               // the window lost the focus or was minimised this frame
  // The player plays by touch: a finger (or the mouse held on the screen),
  // or a touch screen found at start, until a key or a controller button is
  // pressed. Kept from frame to frame; the world updates it after each poll.
  bool touchSeen = false;

  bool keyHeld(Key k) const { return held[int(k)]; }
  bool keyPressed(Key k) const { return pressed[int(k)]; }
  int touchCount() const { return int(touches.size()); }

  // Clears the per-frame edges (pressed, released) before a new frame is sampled.
  void beginFrame();
  // After a frame is sampled: a touch sets `touchSeen`, a key pressed clears it.
  void noteTouchOrKeys();
};

// A source of input: the SDL devices or a script.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Fills `state` for the frame that starts at `time` seconds (unscaled).
  virtual void poll(InputState& state, double time, uint64_t frame) = 0;
};

}  // namespace te
