/*
 * Lays out the UI in screen pixels and turns taps, keys and arrow presses into calls of button
 * handlers. Positions, sizes and hit tests share one canvas scale and offset, and collectUi
 * supplies the draw order, which the button searches walk backwards so that the topmost image
 * comes first. UiSystem keeps the focus between frames as plain pointers, which objectsDestroyed
 * must clear when their objects go. Each frame it settles the focus, moves it, presses buttons,
 * then settles it again before drawing the frame around it.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/input_state.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button_handlers.h"

namespace te {

// Blends the two ratios as logarithms, so doubling one side and halving the other cancel out at
// match 0.5. With a 1280 x 720 reference on a 2560 x 720 screen, lw is 1 and lh is 0: match 0
// gives 2, match 1 gives 1, and 0.5 gives about 1.41. A size of zero or less would have no usable
// logarithm and gives scale 1.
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

// Adds up local positions from the part's own object upwards and stops at the canvas, whose own
// position is not counted. The scale and rotation of the parents are ignored. If the walk runs out
// of parents without meeting a canvas, the sum is thrown away.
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
  // The absolute value keeps lo below hi when an object is mirrored by a negative scale; otherwise
  // contains would never match. Size 100 with local scale -1 and canvas scale 2 gives a half width
  // of 100 pixels.
  Vec2 half(std::abs(size.x * s.x) * 0.5f * f.scale, std::abs(size.y * s.y) * 0.5f * f.scale);
  lo = centre - half;
  hi = centre + half;
}

bool Image::contains(Vec2 p, float screenW, float screenH) const {
  Vec2 lo, hi;
  rect(screenW, screenH, lo, hi);
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

namespace {

// Upper or lower case of the letter starting at s[i] (ASCII, or a two-byte
// UTF-8 Latin-1 letter, U+00C0 to U+00FE but the signs × and ÷); returns its length.
size_t changeCase(std::string& s, size_t i, bool upper) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    if (upper && c >= 'a' && c <= 'z') s[i] = char(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') s[i] = char(c + 32);
    return 1;
  }
  if (c == 0xC3 && i + 1 < s.size()) {
    unsigned char d = static_cast<unsigned char>(s[i + 1]);
    // The two cases lie 0x20 apart in the second byte: é is C3 A9 and É is C3 89. B7 and 97 are
    // the signs ÷ and ×, while ß (9F) and ÿ (BF) fall outside the ranges and stay as they are.
    if (upper && d >= 0xA0 && d <= 0xBE && d != 0xB7) s[i + 1] = char(d - 0x20);
    if (!upper && d >= 0x80 && d <= 0x9E && d != 0x97) s[i + 1] = char(d + 0x20);
    return 2;
  }
  // Anything else is stepped over whole with its continuation bytes. The result is at least 1, so
  // the caller's loop moves on.
  size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

// Digits, spaces and signs are skipped when looking for the first letter. "12 ANOS olá" stays the
// same with "capital", which stops after that letter, and becomes "12 Anos olá" with "sentence".
// An unknown case name returns the text unchanged.
std::string inLetterCase(const std::string& text, const std::string& letterCase) {
  if (letterCase != "capital" && letterCase != "sentence") return text;
  std::string s = text;
  bool first = true;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const bool letter = std::isalpha(c) || c == 0xC3;
    if (!letter) {
      ++i;
      continue;
    }
    if (first) {
      i += changeCase(s, i, true);
      first = false;
      if (letterCase == "capital") break;
    } else {
      i += changeCase(s, i, false);
    }
  }
  return s;
}

const std::string& TextLabel::shown() const {
  if (letterCase.empty()) return text;
  // Both inputs are compared because either field can be assigned directly. The cached case starts
  // empty and an empty case has returned above, so the first call that gets here does the work.
  if (shownFrom_ != text || shownCase_ != letterCase) {
    shownFrom_ = text;
    shownCase_ = letterCase;
    shown_ = inLetterCase(text, letterCase);
  }
  return shown_;
}

Vec2 TextLabel::screenPosition(float screenW, float screenH) const {
  CanvasFrame f = canvasFrameOf(*this, screenW, screenH);
  return anchor * Vec2(screenW, screenH) + (position + canvasOffsetOf(*this)) * f.scale;
}

float TextLabel::screenFontSize(float screenW, float screenH) const {
  CanvasFrame f = canvasFrameOf(*this, screenW, screenH);
  return fontSize * f.scale * std::abs(object().localScale().y);
}

// Splits on spaces and ignores repeated ones, so an empty field succeeds with no keys. On failure
// `out` keeps the names read before the bad one.
bool buttonKeys(const std::string& field, std::vector<std::string>& out, std::string* bad) {
  out.clear();
  size_t i = 0;
  while (i < field.size()) {
    size_t j = field.find(' ', i);
    if (j == std::string::npos) j = field.size();
    if (j > i) {
      std::string name = field.substr(i, j - i);
      Key k;
      if (!keyFromName(name, k)) {
        if (bad) *bad = name;
        return false;
      }
      out.push_back(std::move(name));
    }
    i = j + 1;
  }
  return true;
}

// Compares whole names without building strings: for "Space Return" it tries "Space", drops six
// characters, then tries "Return". "Ret" matches neither.
bool Button::answers(std::string_view name) const {
  std::string_view keys = key;
  while (!keys.empty()) {
    size_t j = keys.find(' ');
    if (keys.substr(0, j) == name) return true;
    if (j == std::string_view::npos) break;
    keys.remove_prefix(j + 1);
  }
  return false;
}

// Looks the component up by name at each press, so no pointer to it can go stale. It does not ask
// whether the button itself is live; the callers do.
bool Button::press() {
  if (!target || !interactable) return false;
  Component* c = target->getByTypeName(component);
  if (!c) return false;
  ButtonHandlers* h = buttonHandlers();
  return h && h->call(*c, handler, argument);
}

namespace {
// Borrowed, not owned: whoever sets it must keep the object alive or set null again.
ButtonHandlers* gHandlers = nullptr;
}  // namespace

ButtonHandlers* buttonHandlers() { return gHandlers; }
void setButtonHandlers(ButtonHandlers* h) { gHandlers = h; }

// Inactive objects and components that are not live are left out, so the searches built on this
// list need no such test for images. The pointers are only good while those objects exist, so
// collect again after running a handler.
UiDrawList collectUi(World& w) {
  UiDrawList out;
  for (auto& o : w.objects()) {
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components()) {
      if (!c->live()) continue;
      if (auto* img = componentAs<Image>(c.get())) out.images.push_back(img);
      else if (auto* label = componentAs<TextLabel>(c.get())) out.labels.push_back(label);
    }
  }
  // Must be a stable sort: images of one layer keep scene order, and the button searches rely on
  // the last one being the one drawn on top.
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
    // The image takes the tap even when it has no usable button, so a disabled button does not let
    // the tap fall through to one below.
    return nullptr;
  }
  return nullptr;
}

// Finds buttons through their images, so a button without a live Image on its object cannot be
// reached by key. The button is tested before the backdrop stops the walk, so one on the backdrop
// itself still answers.
Button* UiSystem::buttonForKey(World& w, const std::string& key) {
  UiDrawList ui = collectUi(w);
  for (auto it = ui.images.rbegin(); it != ui.images.rend(); ++it) {
    Button* b = (*it)->object().get<Button>();
    if (b && b->live() && b->interactable && !b->key.empty() && b->answers(key)) return b;
    if ((*it)->fullScreen && (*it)->blocksTaps) break;  // a backdrop: what lies beneath is out of reach
  }
  return nullptr;
}

// Collects from the top down and hands the list out only once a backdrop is met. The backdrop's
// own button is not included, nor is a button without a target.
std::vector<Button*> UiSystem::navigableButtons(World& w) {
  std::vector<Button*> out;
  UiDrawList ui = collectUi(w);
  for (auto it = ui.images.rbegin(); it != ui.images.rend(); ++it) {
    const Image* img = *it;
    if (img->fullScreen && img->blocksTaps) return out;
    Button* b = img->object().get<Button>();
    if (b && b->live() && b->interactable && b->target) out.push_back(b);
  }
  return {};  // no backdrop: play, not a menu
}

namespace {
Vec2 centreOf(const Button& b, float sw, float sh) {
  Vec2 lo, hi;
  // Needs an Image on the button's object, which holds for buttons from navigableButtons since
  // they are found through one.
  b.object().get<Image>()->rect(sw, sh, lo, hi);
  return (lo + hi) * 0.5f;
}
}  // namespace

void UiSystem::navigate(World& w) {
  const InputState& in = w.input();
  Vec2 dir(0.f);
  if (in.keyPressed(Key::Up)) dir = Vec2(0, 1);
  else if (in.keyPressed(Key::Down)) dir = Vec2(0, -1);
  else if (in.keyPressed(Key::Left)) dir = Vec2(-1, 0);
  else if (in.keyPressed(Key::Right)) dir = Vec2(1, 0);
  const bool moving = dir.x != 0 || dir.y != 0;
  // Nothing focused and no arrow pressed: nothing to do (the usual frame of
  // play, so the walk over the whole scene is skipped).
  if (!focused_ && !moving) return;
  std::vector<Button*> buttons = navigableButtons(w);
  // An old focus may have been covered or disabled since, and moving on from it would start at a
  // button out of reach.
  if (std::find(buttons.begin(), buttons.end(), focused_) == buttons.end()) focused_ = nullptr;
  if (buttons.empty() || !moving) return;
  float sw = in.screenWidth, sh = in.screenHeight;
  if (!focused_) {
    // Up or down takes the focus (left and right walk the player: a player
    // who walks on while lying dead takes none), at the button highest on
    // the screen (leftmost of a row).
    if (dir.y == 0) return;
    Button* best = nullptr;
    Vec2 bestAt(0.f);
    for (Button* b : buttons) {
      Vec2 c = centreOf(*b, sw, sh);
      // Centres within one pixel in height count as one row: after (300, 400.5), a button at (100,
      // 400) wins because it is further left.
      if (!best || c.y > bestAt.y + 1 || (std::abs(c.y - bestAt.y) <= 1 && c.x < bestAt.x)) {
        best = b;
        bestAt = c;
      }
    }
    focused_ = best;
    return;
  }
  // The nearest button ahead, a sideways offset counting double.
  Vec2 from = centreOf(*focused_, sw, sh);
  Button* best = nullptr;
  float bestScore = 0;
  for (Button* b : buttons) {
    if (b == focused_) continue;
    Vec2 d = centreOf(*b, sw, sh) - from;
    // Distance along the arrow, then distance across it. For Right, an offset of (100, 0) scores
    // 100 while (60, 30) scores 60 + 2 * 30 = 120, so the straight one wins although it is further
    // away. Buttons level with the focus or behind it are skipped.
    float ahead = d.x * dir.x + d.y * dir.y;
    if (ahead <= 1) continue;
    float aside = std::abs(d.x * dir.y - d.y * dir.x);
    float score = ahead + 2 * aside;
    if (!best || score < bestScore) {
      best = b;
      bestScore = score;
    }
  }
  // With nothing ahead the focus stays where it is; it does not wrap round.
  if (best) focused_ = best;
}

void UiSystem::keepFocus(World& w) {
  // The buttons that take the focus and have come up since the last frame.
  std::vector<Button*> fresh, liveNow;
  for (Component* c : w.ofType<Button>()) {
    auto* b = static_cast<Button*>(c);
    if (!b->takesFocus || !b->live() || !b->interactable) continue;
    liveNow.push_back(b);
    if (std::find(focusTakers_.begin(), focusTakers_.end(), b) == focusTakers_.end()) fresh.push_back(b);
  }
  // Stored before the early return, so a button counts as fresh only once, even if it cannot be
  // navigated to at that moment. One that goes away and comes back counts again.
  focusTakers_ = std::move(liveNow);
  if (fresh.empty() && !focused_) return;  // the usual frame of play
  std::vector<Button*> buttons = navigableButtons(w);
  auto navigable = [&](Button* b) { return std::find(buttons.begin(), buttons.end(), b) != buttons.end(); };
  const float sw = w.input().screenWidth, sh = w.input().screenHeight;
  // The highest of them on the screen (leftmost of a row) takes the focus.
  Button* taker = nullptr;
  Vec2 takerAt(0.f);
  for (Button* b : fresh) {
    if (!navigable(b)) continue;
    Vec2 c = centreOf(*b, sw, sh);
    if (!taker || c.y > takerAt.y + 1 || (std::abs(c.y - takerAt.y) <= 1 && c.x < takerAt.x)) {
      taker = b;
      takerAt = c;
    }
  }
  if (taker && taker != focused_) {
    // The button it leaves stays up beneath the new menu (or has gone).
    if (focused_ && focused_->live()) focusHistory_.push_back(focused_);
    focused_ = taker;
  } else if (focused_ && !navigable(focused_)) {
    // Gone: to a sibling that came up in its place (a toggle's other
    // state), else back where it came from.
    Button* next = nullptr;
    // The lost button still exists here, as objectsDestroyed would have cleared it, but its place
    // may have changed; so siblings are measured against the centre noted while it held the focus.
    for (Button* b : buttons)
      if (b->object().parent() == focused_->object().parent() && glm::length(centreOf(*b, sw, sh) - focusedAt_) <= 2) {
        next = b;
        break;
      }
    // Entries out of reach are dropped for good until one can be navigated to; if none is left,
    // the focus ends up empty.
    while (!next && !focusHistory_.empty()) {
      Button* back = focusHistory_.back();
      focusHistory_.pop_back();
      if (navigable(back)) next = back;
    }
    focused_ = next;
  }
  // Clearing the history along with the focus keeps a later menu from handing the focus back to a
  // button of an earlier one.
  if (focused_) focusedAt_ = centreOf(*focused_, sw, sh);
  else focusHistory_.clear();
}

void UiSystem::showFocus(World& w) {
  if (!focused_) {
    if (frame_) frame_->setActive(false);
    return;
  }
  if (!frame_) {
    // Built on first need and kept across scene loads. It has no Canvas, so the bars' layout
    // pixels are screen pixels and the numbers from rect can be stored directly.
    frame_ = &w.create("UiFocus");
    frame_->dontDestroyOnLoad();
    for (const char* side : {"top", "bottom", "left", "right"}) {
      auto& bar = w.create(side, frame_).add<Image>();
      bar.color = Vec4(0.95f, 0.8f, 0.45f, 0.95f);
      // The bars are drawn one layer above the button and would otherwise take taps meant for what
      // lies under them.
      bar.blocksTaps = false;
    }
  }
  frame_->setActive(true);
  const Image* img = focused_->object().get<Image>();
  Vec2 lo, hi;
  img->rect(w.input().screenWidth, w.input().screenHeight, lo, hi);
  // A twentieth of the button's height, at least 3 pixels: 100 high gives 5, 40 high gives 3
  // instead of 2. The rectangle then grows by that much, so the bars sit just outside the button.
  float t = std::max(3.f, (hi.y - lo.y) * 0.05f);
  lo -= Vec2(t);
  hi += Vec2(t);
  // Same order as the names the bars were created with, since they are matched by child index.
  const Vec2 centres[4] = {{(lo.x + hi.x) / 2, hi.y - t / 2}, {(lo.x + hi.x) / 2, lo.y + t / 2},
                           {lo.x + t / 2, (lo.y + hi.y) / 2}, {hi.x - t / 2, (lo.y + hi.y) / 2}};
  const Vec2 sizes[4] = {{hi.x - lo.x, t}, {hi.x - lo.x, t}, {t, hi.y - lo.y}, {t, hi.y - lo.y}};
  for (size_t i = 0; i < 4 && i < frame_->children().size(); ++i) {
    Image* bar = frame_->children()[i]->get<Image>();
    bar->position = centres[i];
    bar->size = sizes[i];
    bar->layer = img->layer + 1;
  }
}

void UiSystem::objectsDestroyed(World&, const std::vector<Object*>& gone) {
  // Reads the object through the button, so this has to run while the components of the destroyed
  // objects can still be read.
  auto doomed = [&](Button* b) { return std::find(gone.begin(), gone.end(), &b->object()) != gone.end(); };
  if (focused_ && doomed(focused_)) focused_ = nullptr;
  std::erase_if(focusTakers_, doomed);
  std::erase_if(focusHistory_, doomed);
  for (Object* o : gone)
    if (o == frame_) frame_ = nullptr;
}

// The order matters: the focus is settled before the arrows move it, and `enter` is taken after
// that, so an arrow and Return in one frame press the newly focused button. Taps run first, then
// keys, then the focused button.
void UiSystem::afterLateUpdate(World& w) {
  keepFocus(w);
  navigate(w);
  const InputState& in = w.input();
  Button* enter = in.keyPressed(Key::Return) || in.keyPressed(Key::Space) ? focused_ : nullptr;
  // Taps and keys are copied first: a handler may change the UI (or load a scene).
  std::vector<Vec2> taps = w.input().taps;
  // Filled before any handler runs, so the keys act on the UI as the player saw it. A button with
  // keys "Space Return" is listed once even when both go down together.
  std::vector<Button*> byKey;
  for (int k = 0; k < int(Key::Count); ++k)
    // With a button in focus, Return and Space are its own.
    if (w.input().pressed[k] && !(enter && (Key(k) == Key::Return || Key(k) == Key::Space)))
      if (Button* b = buttonForKey(w, keyName(Key(k))))
        if (std::find(byKey.begin(), byKey.end(), b) == byKey.end()) byKey.push_back(b);
  for (Vec2 p : taps)
    if (Button* b = buttonAt(w, p))
      if (b->press()) ++pressed_;
  for (Button* b : byKey)
    if (w.contains(&b->object()) && b->press()) ++pressed_;
  // A focused button that the same key presses is pressed once.
  if (std::find(byKey.begin(), byKey.end(), enter) != byKey.end()) enter = nullptr;
  // The comparison with focused_ comes before `enter` is used, because an earlier handler may have
  // destroyed that button, in which case objectsDestroyed clears focused_.
  if (enter && focused_ == enter && enter->live() && enter->press()) ++pressed_;
  // A handler may have opened or closed a menu: the focus follows at once.
  keepFocus(w);
  showFocus(w);
}

}  // namespace te
