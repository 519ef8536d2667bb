// Advertisements: the buttons' requests, the follow-up object on every
// outcome, the controller that lives across scene loads, and the local card
// that stands in for an advertising network on the desktop.
#include <gtest/gtest.h>

#include "engine/platform/ad_card.h"
#include "game/ui/anuncio.h"
#include "game/ui/anuncio_cenas.h"
#include "ui_fixture.h"

using namespace tressidor;
using uitest::MenuWorld;

namespace {

// Holds each request's report until the test sends it.
class LaterAds : public te::AdsService {
 public:
  std::vector<std::function<void(te::AdResult)>> pending;

 protected:
  // Keeps the callback instead of calling it, so the request is still open when show returns and a
  // test can load a scene or destroy the controller before the outcome arrives. Callbacks stay in
  // the list after use, which lets a test send the same report twice.
  void present(const std::string&, std::function<void(te::AdResult)> done) override {
    pending.push_back(std::move(done));
  }
};

const char* kAdScene = R"({"objects": [
  {"name": "Oferta", "components": [
    {"type": "AnuncioControle", "Foi": "@Oferta/foi", "id": "rewardedVideo"},
    {"type": "Anuncio"}],
   "children": [{"name": "foi"}]},
  {"name": "Cena", "children": [{"name": "coisa"}]}
]})";

// Holds only a pointer to the service, so each test declares its ads before the world and they
// outlive it. The service is installed before the scene loads, so the components never run without
// it.
struct AdWorld : MenuWorld {
  AnuncioControle* controle = nullptr;
  explicit AdWorld(te::AdsService* ads) {
    platform.setAds(ads);
    load(kAdScene);
    // Fetched once and kept across loads. It stays valid only because the controller's object
    // lives on; after that object is destroyed it must not be used.
    controle = find("Oferta")->get<AnuncioControle>();
  }
};

}  // namespace

TEST(Ads, OnShowUsesTheGivenPlacementOrTheDefaultOne) {
  struct Case {
    const char* argument;
    const char* placement;
  };
  // Only an empty argument selects the default placement. Blanks are not trimmed, so " video "
  // must reach the service unchanged.
  const Case cases[] = {{"", "rewardedVideo"}, {"video", "video"}, {" video ", " video "}};
  for (const Case& c : cases) {
    te::FixedOutcomeAds ads(te::AdResult::Finished);
    AdWorld m(&ads);
    m.frames(1);
    m.controle->OnShow(c.argument);
    ASSERT_EQ(ads.requests().size(), 1u) << c.argument;
    EXPECT_EQ(ads.requests()[0].placement, c.placement);
    EXPECT_TRUE(ads.requests()[0].hasCallback);
  }
}

TEST(Ads, EveryOutcomeShowsTheFollowUp) {
  for (te::AdResult r : {te::AdResult::Finished, te::AdResult::Skipped, te::AdResult::Failed}) {
    te::FixedOutcomeAds ads(r);
    AdWorld m(&ads);
    m.frames(1);
    EXPECT_FALSE(m.shown("Oferta/foi")) << "hidden at start-up";
    // This service reports its fixed outcome during the call itself, so the follow-up can be
    // checked without running another frame.
    m.controle->OnShow("");
    EXPECT_TRUE(m.shown("Oferta/foi")) << te::adResultName(r);
    EXPECT_EQ(ads.requests()[0].outcome, r);
  }
}

TEST(Ads, ShowAdsAsksForTheDefaultPlacementAndChangesNothing) {
  te::FixedOutcomeAds ads(te::AdResult::Finished);
  AdWorld m(&ads);
  m.frames(1);
  // Unlike OnShow, this request carries no callback, so even a Finished outcome has no way to
  // bring up the follow-up.
  m.find("Oferta")->get<Anuncio>()->ShowAds();
  ASSERT_EQ(ads.requests().size(), 1u);
  EXPECT_EQ(ads.requests()[0].placement, ads.defaultPlacement());
  EXPECT_FALSE(ads.requests()[0].hasCallback);
  EXPECT_FALSE(m.shown("Oferta/foi"));
}

TEST(Ads, TheControllerOutlivesASceneLoadAndHearsALateOutcome) {
  LaterAds ads;
  AdWorld m(&ads);
  m.frames(1);
  m.controle->OnShow("");
  m.world->scenes().registerText("next", R"({"objects": [{"name": "Outra"}]})");
  // The load takes effect in the next frame, while the request made in the old scene is still
  // waiting for its report.
  m.world->scenes().load("next");
  m.frames(1);
  EXPECT_EQ(m.find("Cena"), nullptr);
  // Comparing addresses shows that the object itself survived, with its callback target, and was
  // not rebuilt under the same name.
  ASSERT_EQ(m.find("Oferta"), &m.controle->object());
  ASSERT_EQ(ads.pending.size(), 1u);
  ads.pending[0](te::AdResult::Skipped);
  EXPECT_TRUE(m.shown("Oferta/foi"));
  EXPECT_EQ(ads.requests()[0].outcome, te::AdResult::Skipped);
  // A provider that reports twice is heard once.
  ads.pending[0](te::AdResult::Failed);
  EXPECT_EQ(ads.requests()[0].outcome, te::AdResult::Skipped);
}

TEST(Ads, ReloadingTheControllersSceneKeepsTheOneThatLivedOn) {
  te::FixedOutcomeAds ads(te::AdResult::Finished);
  AdWorld m(&ads);
  // The same text under a second name means that each load brings in another Oferta beside the one
  // that lived on.
  m.world->scenes().registerText("again", kAdScene);
  m.frames(1);
  m.controle->OnShow("");
  // If the newcomers stayed, three loads would leave four offers. Each round runs the frame that
  // loads and then the new scene's first.
  for (int i = 0; i < 3; ++i) {
    m.world->scenes().load("again");
    m.frames(2);
  }
  int offers = 0;
  for (auto& o : m.world->objects()) offers += o->name == "Oferta";
  EXPECT_EQ(offers, 1);
  // The count alone would also pass if the newcomer replaced the old controller, so the address is
  // compared too.
  EXPECT_EQ(m.find("Oferta"), &m.controle->object());
  EXPECT_TRUE(m.shown("Oferta/foi")) << "the survivor keeps its state";
  EXPECT_NE(m.find("Cena"), nullptr) << "the rest of the scene is there";
}

TEST(Ads, AnOutcomeForAControllerThatHasGoneIsDropped) {
  LaterAds ads;
  AdWorld m(&ads);
  m.frames(1);
  m.controle->OnShow("");
  m.world->destroy(m.find("Oferta"));
  m.frames(1);
  EXPECT_EQ(m.find("Oferta"), nullptr);
  ads.pending.at(0)(te::AdResult::Finished);  // must not reach the destroyed component
  // The service records the outcome even though nobody is left to hear it.
  EXPECT_EQ(ads.requests()[0].outcome, te::AdResult::Finished);
}

TEST(Ads, OfferHiddenInTheScenesItMustNotCover) {
  MenuWorld m;
  for (const char* s : {"1", "2", "3", "Creditos"})
    m.world->scenes().registerText(s, R"({"objects": [{"name": "Cena"}]})");
  m.load(R"({"objects": [{"name": "Anuncios", "components": [
    {"type": "AnuncioControle"}, {"type": "AnuncioCenas", "tela": "@Anuncios/tela"}],
    "children": [{"name": "tela"}]}]})");
  // The component gives no list of its own here, so the default one is under test. The offer waits
  // for a scene's second frame, so it cannot flash up in a scene that hides it.
  m.frames(1);
  EXPECT_FALSE(m.shown("Anuncios/tela")) << "not in the scene's first frame";
  m.frames(1);
  EXPECT_TRUE(m.shown("Anuncios/tela"));
  // The order alternates between scenes that show the offer and scenes that hide it. The closing
  // "1" comes after two hidden scenes and checks that the offer returns.
  for (const char* s : {"1", "2", "3", "Intro", "Creditos", "1"}) {
    m.world->scenes().load(s);
    m.frames(2);  // the frame that loads, then the new scene's first
    ASSERT_NE(m.find("Anuncios"), nullptr) << s;
    EXPECT_FALSE(m.shown("Anuncios/tela")) << s << ": first frame";
    m.frames(1);
    std::string name = s;
    EXPECT_EQ(m.shown("Anuncios/tela"), name != "2" && name != "Creditos" && name != "Intro") << s;
  }
}

TEST(Ads, TheHiddenListNamesWholeScenesBetweenCommas) {
  struct Case {
    const char* cenas;
    const char* scene;
    bool hidden;
  } cases[] = {
      {"Intro,2,Creditos", "Intro", true}, {"Intro,2,Creditos", "2", true},
      {"Intro,2,Creditos", "Creditos", true}, {"Intro,2,Creditos", "1", false},
      {"Intro,2,Creditos", "Intr", false}, {"Intro,2,Creditos", "Creditos2", false},
      {"Intro,2,Creditos", "2,Creditos", false}, {"", "", false},
      {"", "1", false}, {"1,", "", false},
      {",1", "", true}, {"1,,2", "", true},
  };
  // The last rows fix the empty entries. An empty list hides nothing, not even a scene with an
  // empty name, and the comma that ends "1," adds no entry. In ",1" and "1,,2" an empty entry
  // stands before a comma and does match the empty name.
  for (const Case& c : cases) {
    AnuncioCenas a;
    a.cenas = c.cenas;
    EXPECT_EQ(a.hiddenIn(c.scene), c.hidden) << '"' << c.cenas << "\" / \"" << c.scene << '"';
  }
}

// --- the local card ---

namespace {
struct CardWorld : MenuWorld {
  // Built from the base class's world, which already exists when this member is initialised.
  te::LocalCardAds ads{*world, te::Language::English};
  std::vector<te::AdResult> heard;
  CardWorld() {
    platform.setAds(&ads);
    load(R"({"objects": [{"name": "Cena"}]})");
    frames(1);
  }
  void ask(const std::string& placement) {
    te::ShowOptions o;
    // Every report is appended, so a test can check how many came as well as which. The lambda
    // holds this fixture, so it must not be called after the fixture is gone.
    o.resultCallback = [this](te::AdResult r) { heard.push_back(r); };
    ads.show(placement, o);
  }
  void tap(te::Vec2 at) {
    // The backend lives on the stack and is taken out of the world again before the function
    // returns. The flag limits it to one tap, however often it is polled.
    struct Tap : te::InputBackend {
      te::Vec2 at;
      bool once = true;
      void poll(te::InputState& s, double, uint64_t) override {
        if (once) s.taps.push_back(at);
        once = false;
      }
    } t;
    t.at = at;
    world->setInputBackend(&t);
    frames(1);
    world->setInputBackend(nullptr);
  }
  // Needs a card on screen, since card() is null without one.
  te::Vec2 skipButton() { return ads.card()->skipImage->screenPosition(); }
};
}  // namespace

TEST(AdCard, UnknownPlacementOrABusyCardFailsAtOnce) {
  CardWorld m;
  m.ask("interstitial");
  ASSERT_EQ(m.heard.size(), 1u);
  EXPECT_EQ(m.heard[0], te::AdResult::Failed);
  EXPECT_EQ(m.ads.card(), nullptr);
  m.ask("video");
  ASSERT_NE(m.ads.card(), nullptr);
  // The first request is still open here, so both entries in heard are failures: the unknown
  // placement and this refused one.
  m.ask("rewardedVideo");
  ASSERT_EQ(m.heard.size(), 2u);
  EXPECT_EQ(m.heard[1], te::AdResult::Failed);
}

TEST(AdCard, SuspendsTheGameWhileItIsUp) {
  CardWorld m;
  m.frames(1);
  double before = m.world->time().sinceStart;
  m.ask("video");
  EXPECT_TRUE(m.world->app().suspended);
  m.frames(60);
  EXPECT_EQ(m.world->time().sinceStart, before) << "no game time passes under the card";
  // Together with the 60 frames above, this takes the card past its end, so it reports and lets
  // the game go on.
  testutil::runFor(*m.world, 5.1f);
  ASSERT_EQ(m.heard.size(), 1u);
  EXPECT_FALSE(m.world->app().suspended);
  m.frames(2);
  EXPECT_GT(m.world->time().sinceStart, before);
}

TEST(AdCard, RunsToItsEndWhileTheGameIsPausedAndSurvivesALoad) {
  CardWorld m;
  m.ask("rewardedVideo");
  // With the time scale at zero the card can only reach its end by counting unscaled time.
  m.world->time().timeScale = 0;
  m.world->scenes().registerText("next", R"({"objects": [{"name": "Outra"}]})");
  m.world->scenes().load("next");
  m.frames(1);
  ASSERT_NE(m.ads.card(), nullptr);
  EXPECT_FALSE(m.ads.card()->skip->activeSelf());
  // After about 5.5 s the skip button is offered but nothing is reported yet. The next 0.6 s bring
  // the total to about 6.1 s, past the end of the card.
  testutil::runFor(*m.world, 5.5f);
  EXPECT_TRUE(m.heard.empty());
  EXPECT_TRUE(m.ads.card()->skip->activeSelf());
  testutil::runFor(*m.world, 0.6f);
  ASSERT_EQ(m.heard.size(), 1u);
  EXPECT_EQ(m.heard[0], te::AdResult::Finished);
  m.frames(1);
  EXPECT_EQ(m.world->find("AdCard"), nullptr) << "the card goes when it reports";
}

TEST(AdCard, SkipOnlyOnceItIsOffered) {
  CardWorld m;
  m.ask("video");
  m.frames(1);
  // The position is read while the button is still hidden. Both taps then use the same point, so
  // only the elapsed time can explain the different results.
  te::Vec2 at = m.skipButton();
  m.tap(at);
  EXPECT_TRUE(m.heard.empty()) << "no skip in the first seconds";
  testutil::runFor(*m.world, 3.1f);
  m.tap(te::Vec2(20, 20));
  EXPECT_TRUE(m.heard.empty()) << "a tap beside the button";
  m.tap(at);
  ASSERT_EQ(m.heard.size(), 1u);
  EXPECT_EQ(m.heard[0], te::AdResult::Skipped);
}
