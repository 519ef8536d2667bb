#pragma once
// Input from SDL's devices: the keyboard by our Key names, fingers as
// touches, the mouse as the pointer (a held left button is also a touch), and
// game controllers (SDL's game-controller mapping) as the keys they stand
// for: pad or left stick walk and climb (A D W S, and the arrows that walk
// the menus), the south button jumps and presses the menu button in focus
// (Space), the north button presses the prompt on the spot (Return), the west
// button grabs (right Shift), the shoulders switch stealth on and off (left
// Control, left Shift), Start pauses (Escape).
// Events are fed in with handle() as the window loop pumps them; poll()
// turns what gathered into the frame's InputState.
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/input_state.h"

namespace te {

// The Key for an SDL scancode; false for keys the game does not use.
bool keyFromScancode(SDL_Scancode code, Key& out);

class SdlInput : public InputBackend {
 public:
  // Touch id of the mouse's left button, the same as scripted clicks use.
  static constexpr int kMouseTouchId = -1;

  // Sets the screen in pixels (the drawable) and the window's size in the
  // units SDL reports mouse positions in (they differ on high-density screens).
  void setScreen(int pixelW, int pixelH, int windowW, int windowH);
  // Records one event. Returns true when the event was input for the game.
  bool handle(const SDL_Event& e);
  void poll(InputState& state, double time, uint64_t frame) override;

  // Opens the game-controller subsystem and every controller plugged in;
  // later ones are opened as they arrive. False when SDL has no controllers.
  bool openControllers();
  void closeControllers();
  ~SdlInput() override;

  bool quitRequested() const { return quit_; }
  int screenWidth() const { return pixelW_; }
  int screenHeight() const { return pixelH_; }

 private:
  struct Finger {
    int id = 0;
    Vec2 position{0.f};
    bool began = true;       // not yet reported
    bool moved = false;
    bool liftPending = false;  // went up before it was ever reported
  };
  Vec2 fingerPixels(float nx, float ny) const;
  Vec2 mousePixels(int x, int y) const;
  int idFor(SDL_FingerID f);
  void lift(int64_t key, Vec2 at);
  bool combined(Key k) const { return held_[int(k)] || pad_[int(k)] != 0; }
  // Sets one source of a key held by the controller (a button, the pad, the stick).
  void setPad(Key k, uint32_t source, bool on);
  void padButton(uint8_t button, bool down);
  void padAxis(uint8_t axis, int16_t value);

  int pixelW_ = 1280, pixelH_ = 720;
  int windowW_ = 1280, windowH_ = 720;
  bool held_[int(Key::Count)] = {};
  bool pressed_[int(Key::Count)] = {};
  bool released_[int(Key::Count)] = {};
  // Keyed by SDL finger id; the mouse button is key INT64_MIN.
  std::map<int64_t, Finger> fingers_;
  std::map<int64_t, int> ids_;
  std::vector<Vec2> taps_;
  Vec2 pointer_{0.f};
  bool pointerDown_ = false;
  bool pointerReleased_ = false;
  bool quit_ = false;
  bool touchScreenChecked_ = false;
  bool focusLost_ = false;
  uint32_t pad_[int(Key::Count)] = {};  // controller sources holding each key
  int stickX_ = 0, stickY_ = 0;         // left stick: -1, 0 or 1 on each axis
  std::map<int32_t, void*> controllers_;  // by joystick instance id
  bool controllerSystem_ = false;
};

}  // namespace te
