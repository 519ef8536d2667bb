#pragma once
// Screen-space user interface: images, text labels and buttons on a canvas
// scaled from a reference resolution. Positions are pixels from the
// bottom-left of the screen.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {

class Object;

// An on-screen image: a rectangle centred at `position` (screen pixels from
// the bottom-left), `size` pixels at scale 1, scaled by the object's local scale.
class Image : public Component {
 public:
  Vec2 position{0.f};
  Vec2 size{100.f, 100.f};
  Vec4 color{1.f, 1.f, 1.f, 1.f};
  std::string shape = "square";  // square, round
  std::string glyph;             // a symbol drawn on it ("<", ">", "^", "v", "II", ...)
  bool fullScreen = false;       // covers the whole screen (backdrops)
  int32_t layer = 0;             // higher draws on top

  // The rectangle's screen position and local scale, as the game measures buttons.
  Vec2 screenPosition() const { return position; }
  Vec3 scale() const;
  // Screen rectangle (min corner, max corner) in pixels.
  void rect(float screenW, float screenH, Vec2& lo, Vec2& hi) const;
};

class TextLabel : public Component {
 public:
  std::string text;
  Vec2 position{0.f};
  float fontSize = 24.f;
  Vec4 color{1.f, 1.f, 1.f, 1.f};
  std::string align = "center";  // left, center, right
  int32_t layer = 10;
  void setText(const std::string& t) { text = t; }
};

// Calls the bound handler when a tap or click is released inside the
// rectangle of the object's Image.
class Button : public Component {
 public:
  Object* target = nullptr;       // the object holding the handler's component
  std::string component;          // its type name
  std::string handler;            // the handler's name
  std::string argument;           // for handlers that take one
  bool interactable = true;
  // Calls the handler; false when the binding does not resolve.
  bool press();
};

}  // namespace te
