// Death: the frozen state behind the backdrop, the restart 3.5 s later with
// the stage written to the preferences, and the rope pull that runs on.
#include <gtest/gtest.h>

#include "game/scenes/naoapaga.h"
#include "player_fixture.h"

using namespace tressidor;
using playertest::PlayerWorld;

// Drives the real player prefab by writing its shared flags and fields directly, running frames,
// and then looking at the scene, the preferences, the sounds and the rope. Jogador's static flags
// outlive a world, so tests that build several worlds reset the shared state before each. A scene
// load replaces the player, so bind() must run before the fixture's pointers are used again.
TEST(PlayerDeath, FrozenSilentAndBehindTheBackdrop) {
  PlayerWorld p;
  // The player's start sets vivo to true, so it has to run before the test clears the flag.
  p.frames(2);
  // Switched on by hand, so that finding them off later shows that death silenced them.
  p.part("sons/spassos")->setActive(true);
  p.part("sons/spulo")->setActive(true);
  p.part("sons/srespiracao")->setActive(true);
  Jogador::vivo = false;
  p.frames(1);
  EXPECT_FALSE(p.anim->enabled());
  EXPECT_TRUE(p.body->kinematic());
  EXPECT_TRUE(te::isActive(p.jog->fundomorte));
  for (const char* s : {"spassos", "spulo", "srespiracao"}) EXPECT_FALSE(p.sound(s)) << s;
  EXPECT_NEAR(p.jog->tmorto, 1.0f / 60, 1e-6f);
}

TEST(PlayerDeath, RestartLoadsTheStageAfterThreeAndAHalfSeconds) {
  struct Case {
    const char* name;
    int32_t fazeatual;
    bool final1;
    const char* scene;  // "" for none
    int32_t stored;     // -1: "fazeatual1" not written
  };
  // Stage 1 is stored as 0, not 1. With final1 set, the same stage leads to scene "2" and nothing
  // is stored.
  const Case cases[] = {
      {"stage 1", 1, false, "1", 0},
      {"stage 3", 3, false, "3", 3},
      {"end of stage 1", 1, true, "2", -1},
      {"unknown stage", 2, false, "", -1},
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    PlayerWorld p;
    for (const char* s : {"1", "2", "3"}) p.world->scenes().registerText(s, playertest::groundScene());
    p.frames(2);
    Jogador::fazeatual = c.fazeatual;
    // No case expects 7, so finding 0 or 3 later proves that the restart wrote it.
    Naoapaga::fazeatual = 7;
    p.jog->final1 = c.final1;
    Jogador::vivo = false;
    // The two runs bracket the delay: nothing is loaded at 3.4 s, and the new scene is there by
    // 3.6 s.
    p.seconds(3.4f);
    EXPECT_EQ(p.world->scenes().currentName(), "fixture") << c.name;
    p.seconds(0.2f);
    EXPECT_EQ(p.world->scenes().currentName(), c.scene[0] ? c.scene : "fixture") << c.name;
    // Looks for the key itself, since a stored 0 must be told apart from no entry.
    auto it = p.prefs.values().find("fazeatual1");
    if (c.stored < 0) {
      EXPECT_EQ(it, p.prefs.values().end()) << c.name;
    } else {
      ASSERT_NE(it, p.prefs.values().end()) << c.name;
      EXPECT_EQ(it->second, c.stored) << c.name;
      EXPECT_EQ(Naoapaga::fazeatual, c.stored) << c.name;
    }
    if (c.scene[0]) {
      // The new scene's player is alive again; the stage is still the one played.
      p.bind();
      p.frames(1);
      EXPECT_TRUE(Jogador::vivo) << c.name;
      EXPECT_EQ(Jogador::fazeatual, c.fazeatual) << c.name;
      EXPECT_EQ(p.jog->tmorto, 0.f) << c.name;
    }
  }
}

TEST(PlayerDeath, SharedFlagsSurviveTheRestart) {
  PlayerWorld p;
  p.world->scenes().registerText("1", playertest::groundScene());
  p.frames(2);
  Jogador::vivo = false;
  Jogador::furtivo = true;
  Jogador::pulo = true;
  Jogador::parado = true;
  // Goes frame by frame and stops as soon as the new scene is current, so its player gets no extra
  // updates that could change the flags. The limit of 300 frames is 5 s, well past the delay.
  for (int i = 0; i < 300 && p.world->scenes().currentName() != "1"; ++i) p.frames(1);
  ASSERT_EQ(p.world->scenes().currentName(), "1");
  p.bind();
  p.world->runPendingStarts();
  EXPECT_TRUE(Jogador::vivo);
  EXPECT_TRUE(Jogador::furtivo);
  EXPECT_TRUE(Jogador::pulo);
  EXPECT_TRUE(Jogador::parado);
}

namespace {
std::string ropeScene(float ropeY) {
  return playertest::groundScene("chao", R"(, {"name": "Corda", "position": [3, )" + std::to_string(ropeY) + R"(, 0]})");
}
}  // namespace

// The rope rises 0.2 per second, so from 1.0 it passes 2.0 after about 5 s. One frame adds about
// 0.003, which keeps the overshoot under 2.01. The checks at 7.5 s and 8.1 s lie on either side of
// the pull's end.
TEST(PlayerRope, PullRaisesTheRopeForEightSecondsAliveOrDead) {
  for (int dead = 0; dead < 2; ++dead) {
    te::resetSharedState();
    PlayerWorld p(ropeScene(1.0f));
    te::Object* rope = p.world->find("Corda");
    p.jog->cordaobj = rope;
    p.frames(1);
    p.jog->botaocorda->setActive(true);
    p.jog->ApertabotaCorda();
    if (dead) {
      Jogador::vivo = false;
      Jogador::fazeatual = 2;  // no stage to reload: the scene stays
    }
    p.seconds(1.0f);
    EXPECT_TRUE(p.playing("PuxaCorda")) << dead;
    EXPECT_TRUE(p.sound("scorda")) << dead;
    EXPECT_NEAR(rope->localPosition().y, 1.2f, 0.01f) << dead;
    p.seconds(6.5f);
    // The rope stops once it is above 2.0.
    EXPECT_GT(rope->localPosition().y, 2.0f);
    EXPECT_LT(rope->localPosition().y, 2.01f);
    EXPECT_TRUE(p.jog->puxacorda);
    p.seconds(0.6f);
    EXPECT_FALSE(p.jog->puxacorda) << dead;
    EXPECT_EQ(p.jog->tpuxacorda, 0.f);
    EXPECT_FALSE(p.sound("scorda"));
    EXPECT_FALSE(te::isActive(p.jog->botaocorda));
  }
}

// Starts above the height where lifting stops: the clip and sound still run, but the rope must not
// move.
TEST(PlayerRope, ARaisedRopeStaysWhereItIs) {
  PlayerWorld p(ropeScene(2.5f));
  te::Object* rope = p.world->find("Corda");
  p.jog->cordaobj = rope;
  p.frames(1);
  p.jog->ApertabotaCorda();
  p.seconds(3);
  EXPECT_TRUE(p.playing("PuxaCorda"));
  EXPECT_TRUE(p.sound("scorda"));
  EXPECT_FLOAT_EQ(rope->localPosition().y, 2.5f);
}

TEST(PlayerRope, EmptyRopeReferenceDoesNothingButTheClip) {
  PlayerWorld p;
  p.frames(1);
  p.jog->cordaobj = nullptr;
  p.jog->ApertabotaCorda();
  // Long enough for the whole pull, so its timer must run out normally with no rope to lift.
  p.seconds(8.1f);
  EXPECT_FALSE(p.jog->puxacorda);
}
