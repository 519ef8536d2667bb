// The menus over a whole launch: a stored "sound off" silences the intro, the
// stage and the credits from their first frame; the advertisement offer that
// the intro brings lives on, shows over a dead player's backdrop, is never
// doubled, and stays out of the truck scene and the credits.
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/ui.h"
#include "game/player/jogador.h"
#include "game/ui/pausa.h"
#include "scenario.h"

using namespace tressidor;
using testutil::ScenarioRun;

namespace {
int named(te::World& w, const std::string& name) {
  int n = 0;
  for (auto& o : w.objects()) n += o->name == name && !o->parent();
  return n;
}
}  // namespace

TEST(MenusLaunch, StoredSoundOffIsSilentFromTheFirstFrameInEveryScene) {
  ScenarioRun s("menus_launch_silent", "", "Intro");
  ASSERT_TRUE(s.started());
  s.session().prefs().setInt("isom", 1);
  std::set<std::string> scenes;
  for (int f = 0; f < 60 * 6; ++f) {
    s.frame();
    scenes.insert(s.world().scenes().currentName());
    ASSERT_EQ(s.world().app().listenerVolume, 0.f) << s.world().scenes().currentName() << " frame " << f;
  }
  EXPECT_TRUE(scenes.count("Intro") && scenes.count("1"));
  s.world().scenes().load("Creditos");
  for (int f = 0; f < 30; ++f) {
    s.frame();
    ASSERT_EQ(s.world().app().listenerVolume, 0.f) << "credits frame " << f;
  }
  ASSERT_EQ(s.world().scenes().currentName(), "Creditos");
}

TEST(MenusLaunch, SoundOnReturnsInTheCreditsFromTheSecondFrame) {
  ScenarioRun s("menus_launch_credits", "", "Creditos");
  ASSERT_TRUE(s.started());
  s.frame();
  EXPECT_EQ(s.world().app().listenerVolume, 0.f);
  s.frame();
  EXPECT_EQ(s.world().app().listenerVolume, 1.f);
}

TEST(MenusLaunch, AdvertisementOfferAfterADeathNeverDoubledNorInTheTruckScene) {
  tressidor::Options o;
  o.scene = "Intro";
  o.ads = te::AdResult::Finished;
  ScenarioRun s("menus_launch_ads", o, "");
  ASSERT_TRUE(s.started());
  s.world().scenes().registerFile("1", te::assetRoot() + "/scenes/Sandbox.json");
  s.dismissTitleMenu();
  te::Object* offer = s.world().find("AdOffer/tela/oferta");
  ASSERT_NE(offer, nullptr);
  // From launch into the stage, the player alive: the offer never shows, not
  // even for the frame in which the intro's cue is still about.
  for (int f = 0; f < 60 * 5; ++f) {
    s.frame();
    ASSERT_FALSE(offer->activeInHierarchy()) << s.world().scenes().currentName() << " frame " << f;
  }
  ASSERT_EQ(s.world().scenes().currentName(), "1");
  Jogador::vivo = false;
  s.seconds(0.1);
  EXPECT_TRUE(offer->activeInHierarchy());
  // The offer's button lies above the death backdrop: a tap reaches it.
  te::Vec2 at = s.world().find("AdOffer/tela/oferta/botao")->get<te::Image>()->screenPosition();
  EXPECT_EQ(te::UiSystem::buttonAt(s.world(), at), s.world().find("AdOffer/tela/oferta/botao")->get<te::Button>());
  s.world().find("AdOffer/tela/oferta/botao")->get<te::Button>()->press();
  EXPECT_TRUE(te::isActive(s.world().find("AdOffer/tela/oferta/foi")));
  ASSERT_GT(s.until(5, [&] { return s.world().scenes().loadsPerformed() > 2; }), 0);
  for (int f = 0; f < 12; ++f) {
    s.frame();
    ASSERT_FALSE(offer->activeInHierarchy()) << "alive again, frame " << f;
  }
  EXPECT_EQ(named(s.world(), "AdOffer"), 1);
  EXPECT_EQ(named(s.world(), "Anuncios"), 1);
  // The truck scene: the player counts as dead there, yet no offer shows.
  Jogador::vivo = false;
  s.world().scenes().load("2");
  s.seconds(0.5);
  ASSERT_EQ(s.world().scenes().currentName(), "2");
  EXPECT_EQ(Pausa::sorteio, 6);
  EXPECT_FALSE(offer->activeInHierarchy());
}
