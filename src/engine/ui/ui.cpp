#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/registry.h"

namespace te {

float Canvas::scaleFor(float screenW, float screenH) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenW <= 0 || screenH <= 0) return 1.f;
  float m = clamp01(match);
  float lw = std::log2(screenW / referenceResolution.x);
  float lh = std::log2(screenH / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * m);
}

CanvasFrame canvasFrameOf(const Component& c, float screenW, float screenH) {
  CanvasFrame f;
  f.screenW = screenW;
  f.screenH = screenH;
  if (const Canvas* canvas = c.object().getInParents<Canvas>()) f.scale = canvas->scaleFor(screenW, screenH);
  return f;
}

static void screenOf(const Component& c, float& w, float& h) {
  World* world = c.object().world();
  w = world ? world->input().screenWidth : 1280.f;
  h = world ? world->input().screenHeight : 720.f;
}

Vec2 canvasOffsetOf(const Component& c) {
  Vec2 offset(0.f);
  for (const Object* o = &c.object(); o; o = o->parent()) {
    if (o->get<Canvas>()) return offset;
    Vec3 p = o->localPosition();
    offset += Vec2(p.x, p.y);
  }
  return Vec2(0.f);  // not on a canvas: the transform places nothing on screen
}

Vec3 Image::scale() const { return object().localScale(); }

Vec2 Image::screenPosition() const {
  float w, h;
  screenOf(*this, w, h);
  CanvasFrame f = canvasFrameOf(*this, w, h);
  return anchor * Vec2(w, h) + (position + canvasOffsetOf(*this)) * f.scale;
}

void Image::rect(float screenW, float screenH, Vec2& lo, Vec2& hi) const {
  if (fullScreen) {
    lo = Vec2(0.f);
    hi = Vec2(screenW, screenH);
    return;
  }
  CanvasFrame f = canvasFrameOf(*this, screenW, screenH);
  Vec3 s = scale();
  Vec2 centre = anchor * Vec2(screenW, screenH) + (position + canvasOffsetOf(*this)) * f.scale;
  Vec2 half(std::abs(size.x * s.x) * 0.5f * f.scale, std::abs(size.y * s.y) * 0.5f * f.scale);
  lo = centre - half;
  hi = centre + half;
}

bool Image::contains(Vec2 p, float screenW, float screenH) const {
  Vec2 lo, hi;
  rect(screenW, screenH, lo, hi);
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

Vec2 TextLabel::screenPosition(float screenW, float screenH) const {
  CanvasFrame f = canvasFrameOf(*this, screenW, screenH);
  return anchor * Vec2(screenW, screenH) + (position + canvasOffsetOf(*this)) * f.scale;
}

float TextLabel::screenFontSize(float screenW, float screenH) const {
  CanvasFrame f = canvasFrameOf(*this, screenW, screenH);
  return fontSize * f.scale * std::abs(object().localScale().y);
}

bool Button::press() {
  if (!target || !interactable) return false;
  Component* c = target->getByTypeName(component);
  if (!c) return false;
  return world().registry().invoke(*c, handler, argument, nullptr);
}

UiDrawList collectUi(World& w) {
  UiDrawList out;
  for (auto& o : w.objects()) {
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components()) {
      if (!c->live()) continue;
      if (auto* img = dynamic_cast<const Image*>(c.get())) out.images.push_back(img);
      else if (auto* label = dynamic_cast<const TextLabel*>(c.get())) out.labels.push_back(label);
    }
  }
  std::stable_sort(out.images.begin(), out.images.end(),
                   [](const Image* a, const Image* b) { return a->layer < b->layer; });
  std::stable_sort(out.labels.begin(), out.labels.end(),
                   [](const TextLabel* a, const TextLabel* b) { return a->layer < b->layer; });
  return out;
}

Button* UiSystem::buttonAt(World& w, Vec2 point) {
  float sw = w.input().screenWidth, sh = w.input().screenHeight;
  UiDrawList ui = collectUi(w);
  // Topmost first: the last drawn wins.
  for (auto it = ui.images.rbegin(); it != ui.images.rend(); ++it) {
    const Image* img = *it;
    if (!img->blocksTaps || !img->contains(point, sw, sh)) continue;
    Button* b = img->object().get<Button>();
    if (b && b->live() && b->interactable) return b;
    return nullptr;
  }
  return nullptr;
}

Button* UiSystem::buttonForKey(World& w, const std::string& key) {
  UiDrawList ui = collectUi(w);
  for (auto it = ui.images.rbegin(); it != ui.images.rend(); ++it) {
    Button* b = (*it)->object().get<Button>();
    if (b && b->live() && b->interactable && b->key == key) return b;
  }
  return nullptr;
}

void UiSystem::afterLateUpdate(World& w) {
  // Taps and keys are copied first: a handler may change the UI (or load a scene).
  std::vector<Vec2> taps = w.input().taps;
  std::vector<Button*> byKey;
  for (int k = 0; k < int(Key::Count); ++k)
    if (w.input().pressed[k])
      if (Button* b = buttonForKey(w, keyName(Key(k)))) byKey.push_back(b);
  for (Vec2 p : taps)
    if (Button* b = buttonAt(w, p))
      if (b->press()) ++pressed_;
  for (Button* b : byKey)
    if (w.contains(&b->object()) && b->press()) ++pressed_;
}

}  // namespace te
