/*
 * Gathers SDL events between frames and hands them to the game as one InputState per poll. handle
 * updates the held keys, fingers, pointer and one-frame flags as events arrive; poll copies them
 * out and clears what may last a single frame. The left mouse button is kept in the same map as
 * the fingers, so both follow one path through lift and poll. Keyboard and controller holds are
 * recorded apart, in held_ and pad_, and a press or release is reported when a key's combined
 * state changes. Controllers are handled once openControllers has started their SDL subsystem.
 */
#include "engine/input/sdl_input.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace te {

namespace {
// The mouse button's key in fingers_, where fingers are stored under their SDL ids; handle refuses
// a finger that carries this value.
constexpr int64_t kMouseKey = INT64_MIN;
}

// Scancodes name physical positions, so the keys stay in place whatever the keyboard layout. `out`
// is untouched when the result is false.
bool keyFromScancode(SDL_Scancode code, Key& out) {
  switch (code) {
    case SDL_SCANCODE_A: out = Key::A; return true;
    case SDL_SCANCODE_D: out = Key::D; return true;
    case SDL_SCANCODE_W: out = Key::W; return true;
    case SDL_SCANCODE_S: out = Key::S; return true;
    case SDL_SCANCODE_SPACE: out = Key::Space; return true;
    case SDL_SCANCODE_RSHIFT: out = Key::RightShift; return true;
    case SDL_SCANCODE_LCTRL: out = Key::LeftControl; return true;
    case SDL_SCANCODE_LSHIFT: out = Key::LeftShift; return true;
    case SDL_SCANCODE_ESCAPE: out = Key::Escape; return true;
    case SDL_SCANCODE_LEFT: out = Key::Left; return true;
    case SDL_SCANCODE_RIGHT: out = Key::Right; return true;
    case SDL_SCANCODE_UP: out = Key::Up; return true;
    case SDL_SCANCODE_DOWN: out = Key::Down; return true;
    case SDL_SCANCODE_RETURN: out = Key::Return; return true;
    case SDL_SCANCODE_P: out = Key::P; return true;
    case SDL_SCANCODE_F11: out = Key::F11; return true;
    default: return false;
  }
}

// Pixels and window units differ on high-density displays, so both sizes are kept. The minimum of
// 1 keeps mousePixels from dividing by zero.
void SdlInput::setScreen(int pixelW, int pixelH, int windowW, int windowH) {
  pixelW_ = std::max(1, pixelW);
  pixelH_ = std::max(1, pixelH);
  windowW_ = std::max(1, windowW);
  windowH_ = std::max(1, windowH);
}

// With 1280 by 720 pixels, (0.25, 0.25) becomes (320, 540): y is flipped to count from the bottom.
Vec2 SdlInput::fingerPixels(float nx, float ny) const {
  // SDL gives fingers in 0..1 of the window from the top-left.
  return Vec2(nx * float(pixelW_), (1.f - ny) * float(pixelH_));
}

// Adding a half aims at the middle of the window unit. With a 640 by 360 window drawn at 1280 by
// 720, the scale is 2 and the top-left mouse position (0, 0) becomes (1, 719).
Vec2 SdlInput::mousePixels(int x, int y) const {
  float sx = float(pixelW_) / float(windowW_), sy = float(pixelH_) / float(windowH_);
  return Vec2((float(x) + 0.5f) * sx, float(pixelH_) - (float(y) + 0.5f) * sy);
}

// Gives a finger the same small id for as long as it is down; lift or poll frees the id when the
// touch ends.
int SdlInput::idFor(SDL_FingerID f) {
  auto it = ids_.find(int64_t(f));
  if (it != ids_.end()) return it->second;
  // The smallest id no finger holds, as touch screens number fingers.
  int id = 0;
  // The break leaves before the increment, so `id` is the free one: with 0 and 2 in use the result
  // is 1.
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (auto& [k, v] : ids_) taken = taken || v == id;
    if (!taken) break;
  }
  ids_[int64_t(f)] = id;
  return id;
}

// Ends a touch and records its tap, unless poll has not reported the touch yet; then it is just
// marked and poll finishes the job. An unknown key is ignored.
void SdlInput::lift(int64_t key, Vec2 at) {
  auto it = fingers_.find(key);
  if (it == fingers_.end()) return;
  it->second.position = at;
  if (it->second.began) {
    // Down and up between two frames: the game still sees the touch for one frame.
    it->second.liftPending = true;
    return;
  }
  taps_.push_back(at);
  fingers_.erase(it);
  // The mouse has a fixed touch id and no entry in ids_.
  if (key != kMouseKey) ids_.erase(key);
}

// Nothing reaches the game from here: changes pile up until the next poll, so a key that goes down
// and up between two frames still leaves its pressed flag.
bool SdlInput::handle(const SDL_Event& e) {
  Key k;
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      return true;
    case SDL_KEYDOWN:
      // The system's auto-repeat is dropped, or a key kept down would count as pressed again and
      // again.
      if (e.key.repeat || !keyFromScancode(e.key.keysym.scancode, k)) return false;
      // Asked before held_ is set: a key that a controller already holds gives no second press.
      if (!combined(k)) pressed_[int(k)] = true;
      held_[int(k)] = true;
      return true;
    case SDL_KEYUP:
      if (!keyFromScancode(e.key.keysym.scancode, k)) return false;
      // Cleared before the question below, which then tells whether another source still holds the
      // key.
      held_[int(k)] = false;
      if (!combined(k)) released_[int(k)] = true;
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      // For this event `which` is a device index, while the removal event carries an instance id,
      // so the map is keyed by instance id. The lookup avoids opening a controller twice when
      // openControllers already has it.
      if (controllerSystem_ && !controllers_.count(SDL_JoystickGetDeviceInstanceID(e.cdevice.which)))
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
          controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
      return false;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
        controllers_.erase(it);
      }
      // What the controller held is let go.
      for (int i = 0; i < int(Key::Count); ++i)
        for (uint32_t bit = 1; bit; bit <<= 1)
          if (pad_[i] & bit) setPad(Key(i), bit, false);
      // padAxis acts on changes of direction alone. Without this reset, a stick pushed the same
      // way after reconnecting would go unnoticed.
      stickX_ = stickY_ = 0;
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      padButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      padAxis(e.caxis.axis, e.caxis.value);
      return true;
    case SDL_FINGERDOWN: {
      int64_t key = int64_t(e.tfinger.fingerId);
      if (key == kMouseKey) return false;
      Finger f;
      f.id = idFor(e.tfinger.fingerId);
      f.position = fingerPixels(e.tfinger.x, e.tfinger.y);
      fingers_[key] = f;
      return true;
    }
    case SDL_FINGERMOTION: {
      auto it = fingers_.find(int64_t(e.tfinger.fingerId));
      // Motion of a finger that is not down is ignored, so it cannot create a touch.
      if (it == fingers_.end()) return false;
      it->second.position = fingerPixels(e.tfinger.x, e.tfinger.y);
      it->second.moved = true;
      return true;
    }
    case SDL_FINGERUP:
      if (!fingers_.count(int64_t(e.tfinger.fingerId))) return false;
      lift(int64_t(e.tfinger.fingerId), fingerPixels(e.tfinger.x, e.tfinger.y));
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;  // already seen as a finger
      pointer_ = mousePixels(e.motion.x, e.motion.y);
      // Once the button is up and the lift is waiting for poll, the position stays where it was
      // let go, so that the tap lands there.
      if (auto it = fingers_.find(kMouseKey); it != fingers_.end() && !it->second.liftPending) {
        it->second.position = pointer_;
        it->second.moved = true;
      }
      return true;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      pointer_ = mousePixels(e.button.x, e.button.y);
      pointerDown_ = true;
      {
        Finger f;
        f.id = kMouseTouchId;
        f.position = pointer_;
        fingers_[kMouseKey] = f;
      }
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      pointer_ = mousePixels(e.button.x, e.button.y);
      if (fingers_.count(kMouseKey)) {
        // Read before lift, which may erase the entry. After a quick click pointerDown_ stays
        // true, so the next poll shows the button down; that poll then arranges the release for
        // the frame after.
        bool quick = fingers_[kMouseKey].began;
        lift(kMouseKey, pointer_);
        if (!quick) {
          pointerDown_ = false;
          pointerReleased_ = true;
        }
      }
      return true;
    case SDL_APP_WILLENTERBACKGROUND:
      focusLost_ = true;
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        focusLost_ = true;
        // Keys and buttons let go while another window has the keyboard.
        for (int i = 0; i < int(Key::Count); ++i) {
          // Controller holds in pad_ are left alone, so a key one of them still holds gets no
          // release.
          if (held_[i] && !pad_[i]) released_[i] = true;
          held_[i] = false;
        }
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Publishes what was gathered since the last poll. The one-frame flags and taps are copied out
// before the short touches are ended at the bottom, because ending them sets flags and taps meant
// for the next frame.
void SdlInput::poll(InputState& st, double, uint64_t) {
  // A touch screen (not a touchpad) at start: the player plays by touch.
  if (!touchScreenChecked_) {
    touchScreenChecked_ = true;
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i)
      if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) st.touchSeen = true;
  }
  for (int i = 0; i < int(Key::Count); ++i) {
    st.pressed[i] = pressed_[i];
    st.released[i] = released_[i];
    // A key tapped between two frames is no longer held by now; counting its press makes it held
    // for this one frame, with pressed and released both set.
    st.held[i] = combined(Key(i)) || pressed_[i];
    pressed_[i] = released_[i] = false;
  }
  st.touches.clear();
  std::vector<int64_t> lifted;
  for (auto& [key, f] : fingers_) {
    Touch t;
    t.id = f.id;
    t.position = f.position;
    // Began wins over Moved, so a finger that went down and moved before its first frame is still
    // seen to begin.
    t.phase = f.began ? Touch::Phase::Began : f.moved ? Touch::Phase::Moved : Touch::Phase::Stationary;
    f.began = false;
    f.moved = false;
    st.touches.push_back(t);
    // Set aside rather than erased here, since erasing the current entry would break the loop over
    // fingers_.
    if (f.liftPending) lifted.push_back(key);
  }
  // The map is keyed by SDL's ids, so sorting puts the touches in the order of the ids the game
  // sees.
  std::sort(st.touches.begin(), st.touches.end(), [](const Touch& a, const Touch& b) { return a.id < b.id; });
  st.taps = taps_;
  taps_.clear();
  st.pointer = pointer_;
  st.pointerDown = pointerDown_;
  st.pointerReleased = pointerReleased_;
  pointerReleased_ = false;
  // Touches that went up before their first frame end now, for the next frame.
  for (int64_t key : lifted) {
    Vec2 at = fingers_[key].position;
    fingers_.erase(key);
    if (key != kMouseKey) ids_.erase(key);
    taps_.push_back(at);
    if (key == kMouseKey) {
      pointerDown_ = false;
      pointerReleased_ = true;
    }
  }
  st.screenWidth = float(pixelW_);
  st.screenHeight = float(pixelH_);
  // Quit is never taken back, whereas a lost focus is reported in one poll and then cleared.
  if (quit_) st.quitRequested = true;
  st.focusLost = focusLost_;
  focusLost_ = false;
}

// --- game controllers ---

namespace {
// The sources that hold a key, one bit each.
enum : uint32_t { kFromPad = 1, kFromStick = 2, kFromButton = 4 };
constexpr int16_t kStickOn = 16000, kStickOff = 11000;  // of 32767: a dead zone with hysteresis
}  // namespace

SdlInput::~SdlInput() { closeControllers(); }

// May be called again: controllers already open are skipped. False means that the subsystem did
// not start; having no controller connected still gives true.
bool SdlInput::openControllers() {
  if (!controllerSystem_) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    controllerSystem_ = true;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i) || controllers_.count(SDL_JoystickGetDeviceInstanceID(i))) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i))
      controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
  }
  return true;
}

// The controllers are closed before their subsystem is shut down. Clearing the map and the flag
// leaves a second call, such as the destructor's, nothing to do.
void SdlInput::closeControllers() {
  for (auto& [id, c] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  controllers_.clear();
  if (controllerSystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  controllerSystem_ = false;
}

// Compares the combined state before and after the change. If the D-pad and the stick both hold A,
// its bits are 1 + 2 = 3; letting go of the D-pad leaves 2, so no release is reported until the
// stick returns.
void SdlInput::setPad(Key k, uint32_t source, bool on) {
  bool was = combined(k);
  if (on) pad_[int(k)] |= source;
  else pad_[int(k)] &= ~source;
  bool now = combined(k);
  if (!was && now) pressed_[int(k)] = true;
  if (was && !now) released_[int(k)] = true;
}

void SdlInput::padButton(uint8_t button, bool down) {
  // A direction drives the letter and the arrow key together, so code reading either one responds.
  auto both = [&](Key a, Key b, uint32_t source) {
    setPad(a, source, down);
    setPad(b, source, down);
  };
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: both(Key::A, Key::Left, kFromPad); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: both(Key::D, Key::Right, kFromPad); break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: both(Key::W, Key::Up, kFromPad); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: both(Key::S, Key::Down, kFromPad); break;
    case SDL_CONTROLLER_BUTTON_A: setPad(Key::Space, kFromButton, down); break;
    case SDL_CONTROLLER_BUTTON_Y: setPad(Key::Return, kFromButton, down); break;
    case SDL_CONTROLLER_BUTTON_X: setPad(Key::RightShift, kFromButton, down); break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: setPad(Key::LeftControl, kFromButton, down); break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: setPad(Key::LeftShift, kFromButton, down); break;
    case SDL_CONTROLLER_BUTTON_START: setPad(Key::Escape, kFromButton, down); break;
    default: break;
  }
}

void SdlInput::padAxis(uint8_t axis, int16_t value) {
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  int& dir = axis == SDL_CONTROLLER_AXIS_LEFTX ? stickX_ : stickY_;
  int v = value;
  int next = dir;
  // Between the two thresholds the direction stays: from rest, 14000 does nothing, 16000 turns it
  // on, 14000 keeps it and 11000 ends it. A jump from 20000 to -14000 is too weak to turn the
  // other way but has changed sign, so it gives 0.
  if (v <= -kStickOn) next = -1;
  else if (v >= kStickOn) next = 1;
  else if (std::abs(v) <= kStickOff) next = 0;
  else if (dir != 0 && (v < 0) != (dir < 0)) next = 0;
  if (next == dir) return;
  dir = next;
  // SDL's y axis grows downwards: pushed up is negative.
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    // Both sides are set on a change, so a flip from left to right releases A and presses D in the
    // same call.
    setPad(Key::A, kFromStick, dir < 0);
    setPad(Key::Left, kFromStick, dir < 0);
    setPad(Key::D, kFromStick, dir > 0);
    setPad(Key::Right, kFromStick, dir > 0);
  } else {
    setPad(Key::W, kFromStick, dir < 0);
    setPad(Key::Up, kFromStick, dir < 0);
    setPad(Key::S, kFromStick, dir > 0);
    setPad(Key::Down, kFromStick, dir > 0);
  }
}

}  // namespace te
