// The SDL backend's translation of device events into the frame's input:
// fingers as touches in pixels from the bottom-left, the mouse as pointer
// and touch, keys by our names.
#include <gtest/gtest.h>

#include "engine/input/sdl_input.h"
#include "engine/ui/ui.h"
#include "support.h"

namespace {

// Hands made-up SDL events to the SDL backend and checks the input state that the next frame
// delivers. All but one of the tests go through Backend: events are given with handle(), then
// frame() starts a new frame on the state and polls, and the checks read the result. Further
// frames without events show which signals last one frame and which stay. One test puts the
// backend under a world with a UI system and counts the presses of a button, and the controller
// tests check that pad buttons and the stick come out as keys.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The default for which stands for a real mouse; SDL_TOUCH_MOUSEID there marks a mouse event that
// SDL derived from a finger.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Keeps one state across frames, so that edges can be told from held input. With a 1000 by 500
// screen and a window of the same size, a finger at 0.1, 0.8 lands at x 0.1 * 1000 = 100 and y (1
// - 0.8) * 500 = 100.
struct Backend {
  te::SdlInput in;
  te::InputState st;
  Backend() { in.setScreen(1000, 500, 1000, 500); }
  void frame() {
    st.beginFrame();
    in.poll(st, 0, 0);
  }
  // The result points into the state's own list, so use it before the next frame(); it is null if
  // no touch has that number.
  const te::Touch* touch(int id) const {
    for (const auto& t : st.touches)
      if (t.id == id) return &t;
    return nullptr;
  }
};

TEST(SdlInput, SeveralFingersAtOnce) {
  Backend b;
  b.in.handle(finger(SDL_FINGERDOWN, 101, 0.1f, 0.8f));
  b.in.handle(finger(SDL_FINGERDOWN, 202, 0.9f, 0.2f));
  b.frame();
  ASSERT_EQ(b.st.touchCount(), 2);
  // SDL's finger ids 101 and 202 become 0 and 1, in the order the fingers landed.
  const te::Touch* a = b.touch(0);
  const te::Touch* c = b.touch(1);
  ASSERT_TRUE(a && c);
  EXPECT_FLOAT_EQ(a->position.x, 100.f);
  EXPECT_FLOAT_EQ(a->position.y, 100.f) << "SDL's top-left origin becomes our bottom-left";
  EXPECT_FLOAT_EQ(c->position.x, 900.f);
  EXPECT_FLOAT_EQ(c->position.y, 400.f);
  EXPECT_EQ(a->phase, te::Touch::Phase::Began);

  b.in.handle(finger(SDL_FINGERMOTION, 202, 0.5f, 0.5f));
  b.frame();
  EXPECT_EQ(b.touch(0)->phase, te::Touch::Phase::Stationary);
  EXPECT_EQ(b.touch(1)->phase, te::Touch::Phase::Moved);
  EXPECT_FLOAT_EQ(b.touch(1)->position.x, 500.f);
  EXPECT_TRUE(b.st.taps.empty());

  // Lifting the first finger: a tap where it was; the other stays down.
  b.in.handle(finger(SDL_FINGERUP, 101, 0.1f, 0.8f));
  b.frame();
  ASSERT_EQ(b.st.touchCount(), 1);
  EXPECT_EQ(b.st.touches[0].id, 1);
  ASSERT_EQ(b.st.taps.size(), 1u);
  EXPECT_FLOAT_EQ(b.st.taps[0].x, 100.f);

  // A new finger takes the free number.
  b.in.handle(finger(SDL_FINGERDOWN, 303, 0.3f, 0.5f));
  b.frame();
  EXPECT_EQ(b.st.touchCount(), 2);
  EXPECT_NE(b.touch(0), nullptr);
  // Finger 202 has slid from 0.9 to 0.5 across the screen and its lift still counts as a tap, so
  // the distance travelled does not rule one out at this level.
  b.in.handle(finger(SDL_FINGERUP, 202, 0.5f, 0.5f));
  b.in.handle(finger(SDL_FINGERUP, 303, 0.3f, 0.5f));
  b.frame();
  EXPECT_EQ(b.st.touchCount(), 0);
  EXPECT_EQ(b.st.taps.size(), 2u);
}

TEST(SdlInput, QuickTapIsSeenForOneFrameThenReleased) {
  Backend b;
  b.in.handle(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
  // Down and up both arrive before the first frame. The lift is held back: the first frame shows
  // the touch, the second the tap, the third neither.
  b.in.handle(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  b.frame();
  EXPECT_EQ(b.st.touchCount(), 1) << "the game gets to see a touch that came and went between frames";
  EXPECT_TRUE(b.st.taps.empty());
  b.frame();
  EXPECT_EQ(b.st.touchCount(), 0);
  ASSERT_EQ(b.st.taps.size(), 1u);
  b.frame();
  EXPECT_TRUE(b.st.taps.empty());
}

TEST(SdlInput, MouseIsThePointerAndItsLeftButtonATouch) {
  Backend b;
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 249;
  move.motion.y = 99;
  b.in.handle(move);
  b.frame();
  // The pointer sits at the middle of the pixel: 249 + 0.5 across, and 500 - 99.5 = 400.5 up.
  EXPECT_FLOAT_EQ(b.st.pointer.x, 249.5f);
  EXPECT_FLOAT_EQ(b.st.pointer.y, 400.5f);
  EXPECT_EQ(b.st.touchCount(), 0);

  b.in.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 249, 99));
  b.frame();
  ASSERT_EQ(b.st.touchCount(), 1);
  EXPECT_EQ(b.st.touches[0].id, te::SdlInput::kMouseTouchId);
  EXPECT_TRUE(b.st.pointerDown);
  // A right press at y 10 would show at 489.5, so the single tap found at 400.5 below is the left
  // button's.
  b.in.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
  b.in.handle(mouseButton(SDL_MOUSEBUTTONUP, 249, 99));
  b.frame();
  EXPECT_EQ(b.st.touchCount(), 0);
  EXPECT_TRUE(b.st.pointerReleased);
  EXPECT_FALSE(b.st.pointerDown);
  ASSERT_EQ(b.st.taps.size(), 1u) << "the right button is no touch";
  EXPECT_FLOAT_EQ(b.st.taps[0].y, 400.5f);

  // Mouse events SDL makes up from fingers are not counted twice.
  b.in.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  b.frame();
  EXPECT_EQ(b.st.touchCount(), 0);
}

TEST(SdlInput, HighDensityScreensScaleMouseToPixels) {
  Backend b;
  b.in.setScreen(2000, 1000, 1000, 500);
  // The half pixel is added before scaling by 2: (100 + 0.5) * 2 = 201, and 1000 - (400 + 0.5) * 2
  // = 199.
  b.in.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 400));
  b.frame();
  EXPECT_FLOAT_EQ(b.st.pointer.x, 201.f);
  EXPECT_FLOAT_EQ(b.st.pointer.y, 199.f);
  EXPECT_FLOAT_EQ(b.st.screenWidth, 2000.f);
}

TEST(SdlInput, KeysByNameWithEdgesAndNoRepeats) {
  Backend b;
  b.in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_A));
  b.in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT));
  b.in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_Q));  // not a game key
  b.frame();
  EXPECT_TRUE(b.st.keyPressed(te::Key::A));
  EXPECT_TRUE(b.st.keyHeld(te::Key::A));
  EXPECT_TRUE(b.st.keyHeld(te::Key::RightShift));
  b.in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_A, true));
  b.frame();
  EXPECT_FALSE(b.st.keyPressed(te::Key::A)) << "auto-repeat is not a new press";
  EXPECT_TRUE(b.st.keyHeld(te::Key::A));
  // Down and up between two frames: pressed and held for that frame.
  b.in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  b.in.handle(key(SDL_KEYUP, SDL_SCANCODE_SPACE));
  // A went down in an earlier frame, so its release shows at once, while the release of Space,
  // pressed in this same frame, waits for the next.
  b.in.handle(key(SDL_KEYUP, SDL_SCANCODE_A));
  b.frame();
  EXPECT_TRUE(b.st.keyPressed(te::Key::Space));
  EXPECT_TRUE(b.st.keyHeld(te::Key::Space));
  EXPECT_TRUE(b.st.released[int(te::Key::A)]);
  EXPECT_FALSE(b.st.keyHeld(te::Key::A));
  b.frame();
  EXPECT_FALSE(b.st.keyHeld(te::Key::Space));
  EXPECT_FALSE(b.st.released[int(te::Key::A)]);
}

// Counts its calls, so the test can tell one press from none or two. The button in the scene text
// reaches the handler by name.
class InputProbe : public te::Component {
 public:
  int32_t presses = 0;
  void Aperta() { ++presses; }
};

TEST(SdlInput, FingerLiftedOnAButtonPressesItInAWorld) {
  // The type and its handler are registered before the scene text is loaded, since the text refers
  // to both by name.
  te::Registry::global().add<InputProbe>("InputProbe").handler("Aperta", &InputProbe::Aperta);
  auto w = testutil::makeWorld();
  w->addSystem(std::make_unique<te::UiSystem>());
  testutil::loadText(*w, R"({"objects": [
    {"name": "Alvo", "components": [{"type": "InputProbe"}]},
    {"name": "Botao", "components": [
      {"type": "Image", "position": [100, 400], "size": [80, 80], "shape": "round"},
      {"type": "Button", "target": "@Alvo", "component": "InputProbe", "handler": "Aperta"}]}
  ]})");
  te::SdlInput in;
  in.setScreen(1000, 500, 1000, 500);
  w->setInputBackend(&in);
  InputProbe* probe = w->find("Alvo")->get<InputProbe>();
  // Down on the button (0.1, 0.2 of the window from the top-left is (100, 400)), up on it.
  in.handle(finger(SDL_FINGERDOWN, 9, 0.1f, 0.2f));
  w->frame(1.f / 60);
  EXPECT_EQ(probe->presses, 0) << "pressing down is not yet a tap";
  in.handle(finger(SDL_FINGERUP, 9, 0.1f, 0.2f));
  w->frame(1.f / 60);
  EXPECT_EQ(probe->presses, 1);
  // Down on it, slid away and lifted elsewhere: nothing.
  in.handle(finger(SDL_FINGERDOWN, 9, 0.1f, 0.2f));
  w->frame(1.f / 60);
  in.handle(finger(SDL_FINGERMOTION, 9, 0.6f, 0.6f));
  in.handle(finger(SDL_FINGERUP, 9, 0.6f, 0.6f));
  w->frame(1.f / 60);
  EXPECT_EQ(probe->presses, 1);
}

}  // namespace

namespace {
SDL_Event padButton(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = button;
  return e;
}
// Axis values run from -32768 to 32767 with zero at rest; negative is left on the X axis and up on
// the Y axis.
SDL_Event padAxis(Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}
}  // namespace

TEST(SdlController, ButtonsPlayAsTheKeys) {
  struct Case {
    Uint8 button;
    std::vector<te::Key> keys;
  };
  // A D-pad direction presses two keys, the letter and the arrow; the other buttons here stand for
  // one key.
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {te::Key::A, te::Key::Left}},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {te::Key::D, te::Key::Right}},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, {te::Key::W, te::Key::Up}},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {te::Key::S, te::Key::Down}},
      {SDL_CONTROLLER_BUTTON_A, {te::Key::Space}},
      {SDL_CONTROLLER_BUTTON_Y, {te::Key::Return}},
      {SDL_CONTROLLER_BUTTON_X, {te::Key::RightShift}},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {te::Key::LeftControl}},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {te::Key::LeftShift}},
      {SDL_CONTROLLER_BUTTON_START, {te::Key::Escape}},
  };
  for (const Case& c : cases) {
    Backend b;
    b.in.handle(padButton(SDL_CONTROLLERBUTTONDOWN, c.button));
    b.frame();
    for (te::Key k : c.keys) {
      EXPECT_TRUE(b.st.keyPressed(k)) << int(c.button) << " " << te::keyName(k);
      EXPECT_TRUE(b.st.keyHeld(k)) << int(c.button) << " " << te::keyName(k);
    }
    b.frame();
    for (te::Key k : c.keys) EXPECT_TRUE(b.st.keyHeld(k) && !b.st.keyPressed(k)) << te::keyName(k);
    b.in.handle(padButton(SDL_CONTROLLERBUTTONUP, c.button));
    b.frame();
    for (te::Key k : c.keys) EXPECT_FALSE(b.st.keyHeld(k)) << te::keyName(k);
  }
}

TEST(SdlController, StickWalksPastItsDeadZoneAndSharesKeysWithTheKeyboard) {
  Backend b;
  b.in.handle(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 9000));
  b.frame();
  EXPECT_FALSE(b.st.keyHeld(te::Key::D)) << "inside the dead zone";
  b.in.handle(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 30000));
  b.frame();
  EXPECT_TRUE(b.st.keyPressed(te::Key::D));
  // 9000 was too little to start the walk, and 13000 is enough to keep it going. The test does not
  // settle whether 13000 would start it from rest.
  b.in.handle(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 13000));
  b.frame();
  EXPECT_TRUE(b.st.keyHeld(te::Key::D)) << "easing off a little keeps walking";
  // The keyboard's D let go does not stop the stick's walk, and vice versa.
  b.in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_D));
  b.in.handle(key(SDL_KEYUP, SDL_SCANCODE_D));
  b.frame();
  EXPECT_TRUE(b.st.keyHeld(te::Key::D));
  EXPECT_FALSE(b.st.released[int(te::Key::D)]);
  // The stick swings from right to left in a single event, so D must go up and A down in the same
  // frame.
  b.in.handle(padAxis(SDL_CONTROLLER_AXIS_LEFTX, -30000));
  b.frame();
  EXPECT_FALSE(b.st.keyHeld(te::Key::D));
  EXPECT_TRUE(b.st.keyHeld(te::Key::A));
  b.in.handle(padAxis(SDL_CONTROLLER_AXIS_LEFTY, -30000));  // pushed up
  b.frame();
  EXPECT_TRUE(b.st.keyHeld(te::Key::W));
  // Unplugged: all it held is let go.
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  // The axis events set no device id and the removal names 42; the keys must go up all the same.
  gone.cdevice.which = 42;
  b.in.handle(gone);
  b.frame();
  for (te::Key k : {te::Key::A, te::Key::W, te::Key::Left, te::Key::Up}) EXPECT_FALSE(b.st.keyHeld(k)) << te::keyName(k);
}

TEST(SdlInput, FocusLossAndMinimisingAreReportedForOneFrame) {
  for (Uint8 ev : {Uint8(SDL_WINDOWEVENT_FOCUS_LOST), Uint8(SDL_WINDOWEVENT_MINIMIZED)}) {
    Backend b;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    b.in.handle(e);
    b.frame();
    EXPECT_TRUE(b.st.focusLost) << int(ev);
    // The flag marks the moment focus went, not the time without it: no event brings focus back,
    // and it still clears.
    b.frame();
    EXPECT_FALSE(b.st.focusLost) << int(ev);
  }
}
