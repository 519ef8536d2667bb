// Contact and proximity triggers: AtivaAlgo, AtivaAlgo1, AtivaAlgo2,
// ObjMorte, AumentaDist.
#include <gtest/gtest.h>

#include "game/mechanisms/ativa_algo.h"
#include "game/mechanisms/obj_morte.h"
#include "game/player/jogador.h"
#include "game/ui/pausa.h"
#include "mechanisms_support.h"

namespace {

using tressidor::AtivaAlgo;
using tressidor::AtivaAlgo1;
using tressidor::AtivaAlgo2;
using tressidor::AumentaDist;
using tressidor::Jogador;
using tressidor::ObjMorte;
using tressidor::Pausa;

// The contact handlers are called directly, without physics, so the test fixes which callback and
// which tag count.
TEST(AtivaAlgoTrigger, OnlyThePlayersFirstTouchShowsTheObject) {
  mechtest::MechWorld m;
  te::Object& shown = m.make("algo");
  te::Object& trigger = m.make("gatilho");
  AtivaAlgo& a = trigger.add<AtivaAlgo>();
  a.algo = &shown;
  m.start();
  // The object was made active, so the check above shows that start-up is what hides it.
  EXPECT_FALSE(shown.activeSelf());
  te::Object& box = m.make("caixa");
  box.tag = "caixa";
  te::Object& player = m.make("Player");
  player.tag = "jogador";
  // Each of these two calls meets half the condition: the box starts a contact but has the wrong
  // tag, and the player has the right tag but only stays.
  a.onContactStart(box);
  a.onContactStay(player);
  EXPECT_FALSE(shown.activeSelf());
  a.onContactStart(player);
  EXPECT_TRUE(shown.activeSelf());
  a.onContactEnd(player);
  EXPECT_TRUE(shown.activeSelf());
}

TEST(AtivaAlgoTrigger, TheRealPlayerWalkingIntoATriggerShowsIt) {
  mechtest::MechWorld m;
  te::Object& ground = m.block("chao", te::Vec3(0, -0.5f, 0), "chao", te::Vec3(20, 1, 4));
  (void)ground;
  te::Object& trigger = m.make("gatilho", te::Vec3(0, 1, 0));
  trigger.add<te::BoxCollider>().isTrigger = true;
  te::Object& shown = m.make("algo");
  trigger.add<AtivaAlgo>().algo = &shown;
  te::Object& player = m.make("Player", te::Vec3(-3, 1, 0));
  player.tag = "jogador";
  // Without gravity the player travels level at y = 1 straight into the trigger, so the ground
  // plays no part in the result.
  player.add<te::RigidBody>().useGravity = false;
  player.add<te::CapsuleCollider>().radius = 0.3f;
  // These frames run the start-up that hides the object while the player is still 3 units away.
  testutil::run(*m.w, 2);
  EXPECT_FALSE(shown.activeSelf());
  player.get<te::RigidBody>()->setVelocity(te::Vec3(5, 0, 0));
  testutil::run(*m.w, 60);
  EXPECT_TRUE(shown.activeSelf());
}

// MechWorld is a base, so its world exists before the member initialisers below call make(). The
// keeper must stay declared ahead of the two children that name it as parent.
struct Survivor : mechtest::MechWorld, ::testing::Test {
  te::Object& keeper = make("Sempre");
  te::Object& ad = make("anuncio", te::Vec3(0.f), &keeper);
  te::Object& audio = make("audio", te::Vec3(0.f), &keeper);
  AtivaAlgo1& a = keeper.add<AtivaAlgo1>();
  void SetUp() override {
    a.objanuncio = &ad;
    a.objaudio = &audio;
  }
};

TEST_F(Survivor, StartUpAsksForThreeHundredFramesAndTheObjectLivesOn) {
  w->app().targetFrameRate = 60;
  start();
  EXPECT_EQ(w->app().targetFrameRate, 300);
  // Start-up alone does not mark the object as surviving; its first update does.
  EXPECT_FALSE(keeper.survivesLoads());
  tick(a, 0.02f);
  EXPECT_TRUE(keeper.survivesLoads());
}

TEST_F(Survivor, TheAdvertisementShowsOnlyOnTheCueSix) {
  start();
  // The rows share one object and depend on their order. The fourth expects it shown only because
  // the third showed it, and the last expects it hidden because the fifth hid it, even though the
  // cue is six.
  struct Case {
    bool mais;
    int sorteio;
    bool shown;
  } cases[] = {{true, 0, false}, {true, 5, false}, {true, 6, true},
               {false, 0, true}, {true, 7, false}, {false, 6, false}};
  // Without `mais` the object is left as the last frame put it.
  for (const Case& c : cases) {
    a.mais = c.mais;
    Pausa::sorteio = c.sorteio;
    tick(a, 0.02f);
    EXPECT_EQ(ad.activeSelf(), c.shown) << "mais " << c.mais << ", sorteio " << c.sorteio;
  }
}

TEST_F(Survivor, TheAudioObjectIsOffInSceneZeroAndOnInEveryOther) {
  start();
  // Order matters here too: with fps off, index 0 leaves the audio on as the row before put it.
  // Index -1 counts as a scene other than zero.
  struct Case {
    bool fps;
    int index;
    bool on;
  } cases[] = {{true, 1, true}, {true, 0, false}, {true, 3, true}, {true, -1, true}, {false, 0, true}};
  for (const Case& c : cases) {
    a.fps = c.fps;
    a.onLevelLoaded(c.index);
    EXPECT_EQ(audio.activeSelf(), c.on) << "fps " << c.fps << ", index " << c.index;
  }
}

TEST(SurvivorReload, AReloadedSceneDoesNotDoubleTheObjectThatLivesOn) {
  mechtest::MechWorld m;
  const std::string scene = R"({"objects": [
    {"name": "Sempre", "components": [{"type": "AtivaAlgo1", "fps": true, "objaudio": "@Sempre/audio"}],
     "children": [{"name": "audio"}]},
    {"name": "Anuncios", "components": [{"type": "AtivaAlgo1", "mais": true}]},
    {"name": "Chao"}]})";
  testutil::loadText(*m.w, scene, "Cena");
  // Updates have to run before the next load, because the survival mark is set in update.
  testutil::run(*m.w, 2);
  te::Object* first = m.w->find("Sempre");
  ASSERT_NE(first, nullptr);
  // Each pass brings in another Sempre and another Anuncios, so without the removal of copies
  // there would be four of each.
  for (int load = 0; load < 3; ++load) {
    testutil::loadText(*m.w, scene, "Cena");
    testutil::run(*m.w, 2);
  }
  int copies = 0, others = 0;
  for (auto& o : m.w->objects()) {
    copies += o->name == "Sempre";
    others += o->name == "Anuncios";
  }
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(others, 1);  // another survivor of another name is no copy
  // Comparing the pointer shows that the newcomer goes and the first object stays.
  EXPECT_EQ(m.w->find("Sempre"), first);
  // A scene with one of its own keeps it.
  testutil::loadText(*m.w, R"({"objects": [{"name": "Novo", "components": [{"type": "AtivaAlgo1"}]}]})", "Outra");
  testutil::run(*m.w, 2);
  EXPECT_NE(m.w->find("Novo"), nullptr);
  // The one that lives on still hears every load.
  testutil::loadText(*m.w, scene, "Intro");
  // The hook is called by hand with index 0. The scene text sets fps on this object, without which
  // the call would leave the audio alone.
  m.w->find("Sempre")->get<AtivaAlgo1>()->onLevelLoaded(0);
  EXPECT_FALSE(m.w->find("Sempre/audio")->activeSelf());
}

TEST(PauseTrigger, StartUpPausesTheGame) {
  mechtest::MechWorld m;
  m.make("pausa").add<AtivaAlgo2>();
  // Cleared first, since the flag is static and could already be set.
  Pausa::pausado = false;
  m.start();
  EXPECT_TRUE(Pausa::pausado);
}

TEST(ProximityTriggers, ReachIsInclusive) {
  struct Case {
    float distance;
    bool kills, inflates;  // ObjMorte with dist 2, AumentaDist with dist 1.5
  } cases[] = {{0, true, true}, {1.5f, true, true}, {1.51f, true, false}, {2.0f, true, false}, {2.01f, false, false}};
  // The distances 1.5 and 2 are exact in floating point, so those rows really test equality.
  // ObjMorte keeps its default reach of 2.
  for (const Case& c : cases) {
    mechtest::MechWorld m;
    te::Object& player = m.make("Player", te::Vec3(0, 1, 0));
    // The cable is offset along z and the spot along x, so depth has to count in the lethal
    // distance.
    te::Object& cable = m.make("cabo", te::Vec3(0, 1, c.distance));
    te::Object& spot = m.make("local", te::Vec3(c.distance, 1, 0));
    ObjMorte& death = cable.add<ObjMorte>();
    death.jogador = &player;
    AumentaDist& fall = spot.add<AumentaDist>();
    fall.jogador = &player;
    fall.dist = 1.5f;
    m.start();
    // These statics outlive each row's world and must be set again. One update in reach then takes
    // the air time from 0.25 to 1.25.
    Jogador::vivo = true;
    Jogador::tnochao = 0.25f;
    m.tick(death, 0.02f);
    m.tick(fall, 0.02f);
    EXPECT_EQ(!Jogador::vivo, c.kills) << c.distance;
    EXPECT_FLOAT_EQ(Jogador::tnochao, c.inflates ? 1.25f : 0.25f) << c.distance;
  }
}

TEST(ProximityTriggers, TheAirTimeGrowsByAWholeSecondEachFrameWhateverTheFrameTime) {
  mechtest::MechWorld m;
  te::Object& player = m.make("Player");
  AumentaDist& fall = m.make("local").add<AumentaDist>();
  fall.jogador = &player;
  m.start();
  // Each update adds 1, giving 2, where scaling by frame time would give 0.501. The total assumes
  // that the shared air time is zero when the test begins.
  m.tick(fall, 0.5f);
  m.tick(fall, 0.001f);
  EXPECT_FLOAT_EQ(Jogador::tnochao, 2.f);
  // The lethal reach is a whole number: 1 kills at 1.0 but not at 1.2.
  ObjMorte& death = m.make("cabo", te::Vec3(1.2f, 0, 0)).add<ObjMorte>();
  death.jogador = &player;
  death.dist = 1;
  Jogador::vivo = true;
  m.tick(death, 0.02f);
  EXPECT_TRUE(Jogador::vivo);
}

}  // namespace
