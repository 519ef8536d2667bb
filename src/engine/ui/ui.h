#pragma once
// Screen-space user interface: images, text labels and buttons on a canvas
// scaled from a reference resolution. Positions are pixels from the
// bottom-left of the screen.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/system.h"

namespace te {

class Object;
class World;

// Scales the UI below it from a reference resolution to the screen. The
// factor blends the width and height ratios: match 0 follows the width,
// 1 the height (geometric blend in between). Without a canvas one layout
// pixel is one screen pixel.
class Canvas final : public Component {
 public:
  Vec2 referenceResolution{1280.f, 720.f};
  float match = 0.f;
  float scaleFor(float screenW, float screenH) const;
};

// The layout of one canvas on the current screen.
struct CanvasFrame {
  float screenW = 1280, screenH = 720;
  float scale = 1;
};
CanvasFrame canvasFrameOf(const Component& c, float screenW, float screenH);
// Under a canvas, the local positions (x, y, layout pixels) of the part's
// object and of its parents below the canvas move the part on screen, so an
// animator slides a panel by moving its object. Zero off a canvas.
Vec2 canvasOffsetOf(const Component& c);

// An on-screen image: a rectangle centred at `anchor` × screen size +
// `position` × canvas scale, `size` layout pixels at scale 1, scaled by the
// object's local scale.
class Image final : public Component {
 public:
  Vec2 position{0.f};
  Vec2 anchor{0.f};              // 0..1 of the screen: (0,0) bottom-left, (1,0) bottom-right
  Vec2 size{100.f, 100.f};
  Vec4 color{1.f, 1.f, 1.f, 1.f};
  std::string shape = "square";  // square, round
  std::string glyph;             // a symbol drawn on it (UTF-8 text)
  Vec4 glyphColor{1.f, 1.f, 1.f, 0.9f};
  bool fullScreen = false;       // covers the whole screen (backdrops)
  int32_t layer = 0;             // higher draws on top
  bool blocksTaps = true;        // taps on it do not reach what lies beneath

  // The rectangle's centre in screen pixels and the object's local scale, as
  // the game measures buttons. The screen size is the world's input screen.
  Vec2 screenPosition() const;
  Vec3 scale() const;
  // Screen rectangle (min corner, max corner) in pixels.
  void rect(float screenW, float screenH, Vec2& lo, Vec2& hi) const;
  bool contains(Vec2 point, float screenW, float screenH) const;
};

class TextLabel final : public Component {
 public:
  std::string text;
  Vec2 position{0.f};
  Vec2 anchor{0.f};
  float fontSize = 24.f;         // layout pixels; scaled by the canvas and the object's local scale y
  Vec4 color{1.f, 1.f, 1.f, 1.f};
  std::string align = "center";  // left, center, right
  int32_t layer = 10;
  // The layout's letter case, applied at display to whatever `text` holds:
  // "" as written, "capital" (its first letter a capital), "sentence" (a
  // capital first letter, the rest small).
  std::string letterCase;
  // Labels are rewritten every frame: an unchanged text is left alone.
  void setText(const std::string& t) {
    if (text != t) text = t;
  }
  // The text as it is drawn, in the layout's letter case (worked out again
  // only when the text changes).
  const std::string& shown() const;
  Vec2 screenPosition(float screenW, float screenH) const;
  float screenFontSize(float screenW, float screenH) const;

 private:
  mutable std::string shown_, shownFrom_, shownCase_;
};

// The text in a letter case ("capital", "sentence", or "" as it is): ASCII
// letters and the accented Latin letters (as UTF-8) change, nothing else.
std::string inLetterCase(const std::string& text, const std::string& letterCase);

// Calls the bound handler when a tap or click is released inside the
// rectangle of the object's Image.
class Button final : public Component {
 public:
  Object* target = nullptr;       // the object holding the handler's component
  std::string component;          // its type name
  std::string handler;            // the handler's name
  std::string argument;           // for handlers that take one
  bool interactable = true;
  // Keys that press it too ("Escape", or several: "Space Return"); among
  // live buttons a key presses only the topmost, and none beneath a
  // full-screen image that takes taps; while a button has the focus, Return
  // and Space press that one instead. Empty: none.
  std::string key;
  // Takes the controller's focus as it comes up (the first choice of a
  // menu), so a menu opens with a button in focus.
  bool takesFocus = false;
  // Calls the handler; false when the binding does not resolve.
  bool press();
  // Whether `name` is one of its keys.
  bool answers(std::string_view name) const;
};
// The key names of a button's `key` field, in order; false (with the bad
// name in `bad`) when one is not a key the game knows.
bool buttonKeys(const std::string& field, std::vector<std::string>& out, std::string* bad = nullptr);

// What the UI shows, in drawing order (lowest layer first; scene order within a layer).
struct UiDrawList {
  std::vector<const Image*> images;
  std::vector<const TextLabel*> labels;
};
UiDrawList collectUi(World& w);

// Sends this frame's taps to buttons: a tap goes to the topmost live image
// under it that takes taps; when that image's object has a live, interactable
// Button, the button is pressed. Runs after the late updates, in every mode,
// so handlers set their flags for the next frame update.
//
// Menus can also be walked with the arrow keys (and a controller's pad, which
// stands for them): while a full-screen image that takes taps is up (a
// menu's backdrop), the buttons above the topmost such image take the focus
// in turn, in the direction pressed; Return or Space presses the focused
// one. A frame drawn around it shows which. A button that `takesFocus` takes
// it as it comes up; with none in focus, up or down takes the highest. When
// the focused button goes, the focus passes to a button come up in its place
// (a toggle's other state), else back to the one it was taken from (closing
// the settings returns it to "Settings"). During play, with no such
// backdrop, the arrows and Return reach no button.
class UiSystem : public System {
 public:
  void afterLateUpdate(World& w) override;
  void objectsDestroyed(World& w, const std::vector<Object*>& gone) override;
  // The button a tap at `point` would press, or nullptr.
  static Button* buttonAt(World& w, Vec2 point);
  // The topmost live button that `key` presses, or nullptr.
  static Button* buttonForKey(World& w, const std::string& key);
  int pressedCount() const { return pressed_; }
  // The buttons the arrows walk now (see above), topmost first.
  static std::vector<Button*> navigableButtons(World& w);
  Button* focused() const { return focused_; }

 private:
  void navigate(World& w);
  void keepFocus(World& w);
  void showFocus(World& w);
  int pressed_ = 0;
  Button* focused_ = nullptr;
  Vec2 focusedAt_{0.f};                 // its centre on screen, while it was there
  std::vector<Button*> focusTakers_;    // buttons that take the focus, live last frame
  std::vector<Button*> focusHistory_;   // the buttons it was taken from, most recent last
  Object* frame_ = nullptr;  // the focus frame: four bars round the focused button
};

}  // namespace te
