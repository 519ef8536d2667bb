// The big box's side probes and impact sound; the slide zone's timer.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/objects/caixa_grande.h"
#include "game/objects/deslize.h"
#include "game/player/jogador.h"
#include "objects_support.h"

namespace {

using tressidor::CaixaGrande;
using tressidor::Deslize;
using tressidor::Jogador;

struct BigBox : ::testing::Test {
  std::unique_ptr<te::World> w = testutil::makeWorld();
  te::Object& sound = w->create("som");
  te::Object& box = w->create("big");
  CaixaGrande& big = box.add<CaixaGrande>();
  void SetUp() override {
    sound.setActive(false);
    big.som = &sound;
    box.add<te::BoxCollider>().size = te::Vec3(1.6f);
  }
};

TEST_F(BigBox, StartUpFreesTheBox) {
  CaixaGrande::ok = false;
  big.s = true;
  big.t = 0.5f;
  w->runPendingStarts();
  EXPECT_TRUE(CaixaGrande::ok);
  EXPECT_FALSE(big.s);
  EXPECT_EQ(big.t, 0.f);
}

TEST_F(BigBox, GroundAndWallContactsPlayTheImpactForNineTenths) {
  w->frame(0.02f);
  struct Case {
    const char* tag;
    bool plays;
  } cases[] = {{"chaoconcreto", true}, {"parede", true}, {"chao", true},
               {"jogador", false},     {"caixa", false}, {"localbotao", false}};
  for (const Case& c : cases) {
    te::Object& other = w->create(std::string("o-") + c.tag);
    other.tag = c.tag;
    big.onContactStart(other);
    w->frame(0.1f);
    EXPECT_EQ(sound.activeSelf(), c.plays) << c.tag;
    testutil::run(*w, 10, 0.1f);
    EXPECT_FALSE(sound.activeSelf()) << c.tag;
  }
}

TEST_F(BigBox, AContactDuringTheImpactDoesNotRestartIt) {
  te::Object& floor = w->create("floor");
  floor.tag = "chao";
  w->frame(0.02f);
  big.onContactStart(floor);
  testutil::run(*w, 6, 0.1f);
  big.onContactStart(floor);
  testutil::run(*w, 2, 0.1f);  // 0.8 s from the first contact
  EXPECT_TRUE(sound.activeSelf());
  testutil::run(*w, 2, 0.1f);  // 1.0 s
  EXPECT_FALSE(sound.activeSelf());
}

TEST_F(BigBox, SideProbesLookRightFirstAndLeftOnlyWhenTheRightIsEmpty) {
  struct Case {
    const char* right;  // tag of what stands 1.2 to the right, "" for nothing
    const char* left;
    bool ok;
  } cases[] = {
      {"", "", true},
      {"parede", "", false},
      {"chaoconcreto", "", false},
      {"chao", "", false},
      {"localbotao", "", false},
      {"", "parede", false},
      {"jogador", "parede", true},  // the right hit decides; the left is not looked at
      {"caixa", "", true},
      {"", "caixamov", true},
  };
  te::Object& r = objtest::block(*w, "right", te::Vec3(1.2f, 0, 0), te::Vec3(0.2f));
  te::Object& l = objtest::block(*w, "left", te::Vec3(-1.2f, 0, 0), te::Vec3(0.2f));
  for (const Case& c : cases) {
    r.setActive(*c.right != 0);
    r.tag = c.right;
    l.setActive(*c.left != 0);
    l.tag = c.left;
    w->frame(0.02f);
    EXPECT_EQ(CaixaGrande::ok, c.ok) << "right '" << c.right << "', left '" << c.left << "'";
  }
  // Beyond 1.5 nothing counts; the box's own collider never does.
  r.tag = "parede";
  r.setActive(true);
  r.setPosition(te::Vec3(1.7f, 0, 0));
  l.setActive(false);
  w->frame(0.02f);
  EXPECT_TRUE(CaixaGrande::ok);
}

struct Slide : ::testing::Test {
  std::unique_ptr<te::World> w = testutil::makeWorld();
  te::Object& zone = w->create("zone");
  Deslize& d = zone.add<Deslize>();
};

TEST_F(Slide, StartUpEndsAnySlide) {
  Deslize::desliza = true;
  d.tdesliza = 2;
  w->runPendingStarts();
  EXPECT_FALSE(Deslize::desliza);
  EXPECT_EQ(d.tdesliza, 0.f);
}

TEST_F(Slide, ASlideLastsMaxSecondsAndKeepsThePlayerFromStopping) {
  w->frame(0.02f);
  d.max = 1.0f;
  Deslize::desliza = true;
  for (int i = 0; i < 3; ++i) {
    Jogador::parado = false;
    w->frame(0.25f);
    EXPECT_TRUE(Deslize::desliza);
  }
  Jogador::parado = true;  // standing still restarts the timer
  w->frame(0.25f);
  EXPECT_FALSE(Jogador::parado);
  EXPECT_TRUE(Deslize::desliza);
  EXPECT_EQ(d.tdesliza, 0.25f);
  testutil::run(*w, 2, 0.25f);
  EXPECT_TRUE(Deslize::desliza);
  w->frame(0.25f);  // exactly max
  EXPECT_FALSE(Deslize::desliza);
  EXPECT_EQ(d.tdesliza, 0.f);
}

TEST_F(Slide, ZonesShareTheFlagButEachKeepsItsOwnTimer) {
  te::Object& other = w->create("other");
  Deslize& d2 = other.add<Deslize>();
  w->frame(0.02f);
  d.max = 1.0f;
  d2.max = 3.0f;
  Deslize::desliza = true;
  testutil::run(*w, 4, 0.25f);
  EXPECT_FALSE(Deslize::desliza);  // the first zone ended it for both
  EXPECT_EQ(d.tdesliza, 0.f);
  EXPECT_EQ(d2.tdesliza, 0.75f);   // it runs after the first zone: its fourth quarter never came
  // Without a stop in between, the second zone's timer goes on at the next slide.
  Deslize::desliza = true;
  w->frame(0.25f);
  EXPECT_EQ(d2.tdesliza, 1.0f);
  // A miss never clears the flag.
  EXPECT_TRUE(Deslize::desliza);
}

TEST_F(Slide, TheRayOverTheZoneStartsASlideOnlyForThePlayer) {
  w->frame(0.02f);
  te::Object& thing = objtest::block(*w, "thing", te::Vec3(0, 1.2f, 0), te::Vec3(0.4f), "caixa");
  w->frame(0.02f);
  EXPECT_FALSE(Deslize::desliza);
  thing.tag = "jogador";
  w->frame(0.02f);
  EXPECT_TRUE(Deslize::desliza);
  // The ray follows the zone's up axis and its length.
  Deslize::desliza = false;
  zone.setRotation(te::eulerDegrees(te::Vec3(0, 0, 180)));
  w->frame(0.02f);
  EXPECT_FALSE(Deslize::desliza);
  zone.setRotation(te::Quat(1, 0, 0, 0));
  thing.setPosition(te::Vec3(0, 1.8f, 0));
  w->frame(0.02f);
  EXPECT_FALSE(Deslize::desliza);
}

}  // namespace
