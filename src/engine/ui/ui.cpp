#include "engine/ui/ui.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/registry.h"

namespace te {

Vec3 Image::scale() const { return object().localScale(); }

void Image::rect(float screenW, float screenH, Vec2& lo, Vec2& hi) const {
  if (fullScreen) {
    lo = Vec2(0.f);
    hi = Vec2(screenW, screenH);
    return;
  }
  Vec3 s = scale();
  Vec2 half(size.x * s.x * 0.5f, size.y * s.y * 0.5f);
  lo = position - half;
  hi = position + half;
}

bool Button::press() {
  if (!target || !interactable) return false;
  Component* c = target->getByTypeName(component);
  if (!c) return false;
  return world().registry().invoke(*c, handler, argument, nullptr);
}

}  // namespace te
