/*
 * Shows a full-screen announcement over the game and turns it into a single AdResult. present()
 * refuses the request or suspends the app and builds the card: a root object with a canvas and the
 * AdCard component, and images and labels on child objects. From then on update() drives it,
 * counting time, refreshing the countdown and watching for taps on the skip button. Both endings
 * meet in report(), which resumes the app, destroys the object and calls the callback. card()
 * finds a card that has not reported yet, which is how present() keeps to one at a time.
 */
#include "engine/platform/ad_card.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace te {

namespace {

// Base of three layers: background and band at 900, labels and the skip button's image at 901, the
// button's text at 902.
constexpr int kLayer = 900;  // above every menu of the game

struct CardTexts {
  const char* tag;
  const char* line1;
  const char* line2;
  const char* skip;
};

// Every language but Portuguese gets the English texts, Language::Other included.
const CardTexts& textsFor(Language l) {
  static const CardTexts en{"Advertisement", "Coming soon: new stages in the dark city.",
                            "Thank you for playing!", "Skip  \u25B6"};
  static const CardTexts pt{"Publicidade", "Em breve: novas fases na cidade escura.", "Obrigado por jogar!",
                            "Pular  \u25B6"};
  return l == Language::Portuguese ? pt : en;
}

Image& addImage(Object& o, Vec2 anchor, Vec2 position, Vec2 size, Vec4 color, int layer) {
  auto& img = o.add<Image>();
  img.anchor = anchor;
  img.position = position;
  img.size = size;
  img.color = color;
  img.layer = layer;
  return img;
}

TextLabel& addLabel(Object& o, const std::string& text, Vec2 anchor, Vec2 position, float size, Vec4 color) {
  auto& t = o.add<TextLabel>();
  t.text = text;
  t.anchor = anchor;
  t.position = position;
  t.fontSize = size;
  t.color = color;
  t.layer = kLayer + 1;
  return t;
}

}  // namespace

void AdCard::update() {
  if (reported_) return;
  elapsed += time().unscaledDt;
  if (countdown) {
    // Rounded up, so 5.5 seconds left shows as 6 and 0 appears only once the time is over.
    int left = int(std::ceil(std::max(0.f, length - elapsed)));
    std::string s = std::to_string(left);
    if (countdown->text != s) countdown->setText(s);
  }
  // A negative skipAfter means the card can never be skipped; 0 allows it from the start.
  bool canSkip = skipAfter >= 0 && elapsed >= skipAfter;
  if (skip && canSkip != skip->activeSelf()) skip->setActive(canSkip);
  if (canSkip && skipImage) {
    const InputState& in = input();
    // Taps come before the end check, so a tap in the very last frame still counts as skipped.
    for (Vec2 p : in.taps)
      if (skipImage->contains(p, in.screenWidth, in.screenHeight)) {
        Skip();
        return;
      }
  }
  if (elapsed >= length) report(AdResult::Finished);
}

void AdCard::Skip() {
  // Skip() is public, so it checks the time itself; a call that comes too early does nothing.
  if (skipAfter >= 0 && elapsed >= skipAfter) report(AdResult::Skipped);
}

void AdCard::report(AdResult r) {
  if (reported_) return;
  // Set before the callback runs: card() passes over a reported card, so the callback may ask for
  // the next advertisement.
  reported_ = true;
  // Lifted before the callback, or it would undo the suspension of a card that the callback
  // presents.
  object().world()->app().suspended = false;
  object().world()->destroy(&object());
  if (done) done(r);
}

AdCard* LocalCardAds::card() const {
  for (Component* c : world_.ofType<AdCard>()) {
    auto* card = static_cast<AdCard*>(c);
    if (!card->reported()) return card;
  }
  return nullptr;
}

void LocalCardAds::present(const std::string& placement, std::function<void(AdResult)> done) {
  // Refused before anything is touched, so a failed request leaves the game running.
  if (card() || std::find(placements.begin(), placements.end(), placement) == placements.end()) {
    done(AdResult::Failed);
    return;
  }
  const CardTexts& tx = textsFor(language_);
  // As a phone puts the game aside while an advertisement covers it.
  world_.app().suspended = true;
  Object& root = world_.create("AdCard");
  root.dontDestroyOnLoad();
  auto& canvas = root.add<Canvas>();
  canvas.match = 0.5f;
  auto& card = root.add<AdCard>();
  card.length = length;
  card.skipAfter = skipAfter;
  card.done = std::move(done);

  Object& back = world_.create("fundo", &root);
  addImage(back, Vec2(0.f), Vec2(0.f), Vec2(0.f), Vec4(0.03f, 0.035f, 0.06f, 1.f), kLayer).fullScreen = true;
  Object& band = world_.create("faixa", &root);
  addImage(band, Vec2(0.5f), Vec2(0.f, 20.f), Vec2(1280.f, 300.f), Vec4(0.09f, 0.11f, 0.17f, 1.f), kLayer);

  Vec4 soft(0.75f, 0.8f, 0.9f, 1.f);
  addLabel(world_.create("marca", &root), tx.tag, Vec2(0.f, 1.f), Vec2(40.f, -40.f), 22, soft).align = "left";
  addLabel(world_.create("titulo", &root), "TRESSIDOR", Vec2(0.5f), Vec2(0.f, 90.f), 84, Vec4(0.95f, 0.86f, 0.6f, 1.f));
  addLabel(world_.create("linha1", &root), tx.line1, Vec2(0.5f), Vec2(0.f, 0.f), 32, Vec4(1.f));
  addLabel(world_.create("linha2", &root), tx.line2, Vec2(0.5f), Vec2(0.f, -55.f), 28, soft);
  card.countdown = &addLabel(world_.create("contagem", &root), std::to_string(int(std::ceil(length))), Vec2(1.f),
                             Vec2(-60.f, -50.f), 40, soft);

  // Image and text share this object, so switching it shows or hides the whole button.
  Object& skip = world_.create("pular", &root);
  auto& skipImg = addImage(skip, Vec2(1.f, 0.f), Vec2(-170.f, 90.f), Vec2(260.f, 96.f), Vec4(1.f, 1.f, 1.f, 0.18f),
                           kLayer + 1);
  addLabel(skip, tx.skip, Vec2(1.f, 0.f), Vec2(-170.f, 90.f), 34, Vec4(1.f)).layer = kLayer + 2;
  card.skip = &skip;
  card.skipImage = &skipImg;
  skip.setActive(skipAfter == 0);
}

}  // namespace te
