// Dusk turning to night, music started by markers, set pieces started by
// the player's approach.
#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/core/world.h"
#include "engine/render/parts.h"
#include "game/scenes/ambiente.h"
#include "support.h"

namespace {

using tressidor::Animador;
using tressidor::Iluminacao;
using tressidor::Musica;

// Moves a player past markers and checks what Iluminacao, Musica and Animador do to a light, three
// sound objects and an animator. Each fixture builds a small world, and its SetUp wires the
// component's pointers before the first frame starts the component. The tests then call at(),
// which places the player and runs a frame, so the result of one call is the starting state of the
// next. Checks come in pairs on either side of a radius or a limit, since whether the limit itself
// counts is part of the behaviour.
constexpr float kDt = 0.1f;
const te::Vec4 kDusk{0.5f, 0.4f, 0.45f, 1};
const te::Vec4 kNight{0.02f, 0.03f, 0.08f, 1};

// Members initialise in the order they are declared, so the SceneLook system is added before look
// is bound to the world's render settings, and each object exists before a component is added to
// it. Keep that order when adding members.
struct Lighting : testutil::PlayerWorld {
  te::SceneLook& sceneLook = w->addSystem(std::make_unique<te::SceneLook>());
  te::Object& moon = w->create("Lua");
  te::Object& eye = w->create("Camera");
  te::Object& nightEye = w->create("CameraNoite");
  te::Object& day1 = w->create("Dia1");
  te::Object& day2 = w->create("Dia2");
  te::Light& light = moon.add<te::Light>();
  te::Camera& camera = eye.add<te::Camera>();
  te::Camera& night = nightEye.add<te::Camera>();
  Iluminacao& il = player.add<Iluminacao>();
  te::RenderSettings& look = *te::renderSettingsOf(*w);

  // The day markers stand 1000 apart with a reach of 200 each, so any x strictly between 200 and
  // 800 is night; the tests use 500. Dusk and night get different colours so that a change of
  // background can be seen.
  void SetUp() override {
    dt = kDt;
    camera.background = kDusk;
    night.background = kNight;
    nightEye.setActive(false);  // only its colour is used
    look.fogDensity = 0.01f;
    day1.setPosition({0, 0, 0});
    day2.setPosition({1000, 0, 0});
    il.luz = &light;
    il.objcamera = &camera;
    il.objcameranoite = &night;
    il.objdia = &day1;
    il.objdia2 = &day2;
    il.dist = 200;
  }
};

// Both axes count: (0, 200.4) is night through y alone, while (1100, 50) is about 111.8 from the
// second marker and so still day.
TEST_F(Lighting, DayIsNearEitherMarkerWithTheRadiusInclusive) {
  struct Case {
    float x, y;
    bool dia;
  } cases[] = {
      {0, 0, true},
      {200, 0, true},      // exactly the radius of the first marker
      {0, 200.4f, false},  // an integer radius is compared as a float
      {500, 0, false},
      {800, 0, true},      // exactly the radius of the second marker
      {1100, 50, true},
  };
  for (const Case& c : cases) {
    at(c.x, c.y);
    EXPECT_EQ(il.dia, c.dia) << c.x << "," << c.y;
  }
}

TEST_F(Lighting, NightDimsTheLightAndSetsTheNightBackgroundAndFog) {
  light.intensity = 1.0f;
  at(500);  // out of both reaches from the first frame
  // The light loses 0.1 per second, so one frame of 0.1 s takes it from 1.0 to 0.99.
  EXPECT_FLOAT_EQ(light.intensity, 1.0f - 0.1f * kDt);
  EXPECT_EQ(camera.background, kNight);
  EXPECT_FLOAT_EQ(look.fogDensity, 0.07f);
  EXPECT_TRUE(nightEye.activeSelf() == false) << "the night camera only lends its colour";
}

TEST_F(Lighting, NightStopsDimmingAtItsFloorAndThenTouchesNothing) {
  light.intensity = 0.3f;
  at(500);
  EXPECT_FLOAT_EQ(light.intensity, 0.3f);
  EXPECT_EQ(camera.background, kDusk) << "not set at or below 0.3";
  EXPECT_FLOAT_EQ(look.fogDensity, 0.01f);

  // From above, the last step may pass the floor by less than one step.
  light.intensity = 0.305f;
  // 0.305 is still above the floor, so one whole step of 0.01 is taken and lands on 0.295; the
  // twenty frames after it find the light below 0.3 and leave it there.
  at(500);
  EXPECT_FLOAT_EQ(light.intensity, 0.295f);
  for (int i = 0; i < 20; ++i) at(500);
  EXPECT_FLOAT_EQ(light.intensity, 0.295f);
}

TEST_F(Lighting, DayBrightensToItsCeilingAndNeverRestoresTheDusk) {
  light.intensity = 0.5f;
  for (int i = 0; i < 30; ++i) at(500);  // night: down to about 0.3
  ASSERT_LE(light.intensity, 0.3f);
  // Both are set by hand so that the checks below notice if brightening writes to either of them.
  camera.background = kNight;
  look.fogDensity = 0.07f;

  float before = light.intensity;
  at(0);
  EXPECT_FLOAT_EQ(light.intensity, before + 0.1f * kDt);
  for (int i = 0; i < 40; ++i) at(0);
  EXPECT_GT(light.intensity, 0.4f);
  EXPECT_LE(light.intensity, 0.4f + 0.1f * kDt + 1e-6f) << "stops within one step past 0.4";
  EXPECT_EQ(camera.background, kNight);
  EXPECT_FLOAT_EQ(look.fogDensity, 0.07f);

  light.intensity = 0.4f;  // exactly the ceiling still brightens
  at(0);
  EXPECT_FLOAT_EQ(light.intensity, 0.4f + 0.1f * kDt);
}

TEST_F(Lighting, PausedTimeHoldsTheLight) {
  light.intensity = 0.8f;
  player.setPosition({500, 0, 0});
  // The frame still runs in full with the player in the night zone; only the scaled time step is
  // zero, so the dimming amounts to nothing.
  w->time().timeScale = 0;
  w->frame(kDt);
  EXPECT_FLOAT_EQ(light.intensity, 0.8f);
}

TEST_F(Lighting, StartUpClearsTheDayFlag) {
  il.dia = true;
  il.luz = nullptr;
  player.setPosition({500, 0, 0});
  // Runs start-up alone. A full frame would work out the flag again, and at x 500 that gives false
  // too, which would hide a start-up that forgot to clear it.
  w->runPendingStarts();
  EXPECT_FALSE(il.dia);
}

struct Music : testutil::PlayerWorld {
  te::Object *m1 = &w->create("m1"), *m2 = &w->create("m2"), *m3 = &w->create("m3");
  te::Object *s1 = &w->create("s1"), *s2 = &w->create("s2"), *s3 = &w->create("s3");
  Musica& m = player.add<Musica>();

  void SetUp() override {
    m1->setPosition({0, 0, 0});
    m2->setPosition({0, 0, 0});
    m3->setPosition({0, 0, 0});
    m.obj1 = m1, m.som1 = s1, m.obj2 = m2, m.som2 = s2, m.obj3 = m3, m.som3 = s3;
  }
  // One character per sound in the order 1, 2, 3: its digit while its object is active, a dash
  // otherwise, as in "-23".
  std::string playing() const { return testutil::activeDigits({s1, s2, s3}); }
};

TEST_F(Music, StartUpSilencesAllThree) {
  at(100);
  EXPECT_EQ(playing(), "---");
}

// The rows share one world and must run in this order: sounds accumulate as the player closes in
// through 15, 8 and 4, and the last row shows that walking away to 100 keeps them.
TEST_F(Music, EachSoundStartsWithinItsOwnFixedRadiusAndPlaysOn) {
  struct Step {
    float x;
    const char* playing;
  } steps[] = {
      {15.01f, "---"},
      {15, "--3"},   // exactly 15
      {8.5f, "--3"}, // between 8 and 15: sound 3 only
      {8, "-23"},
      {4.01f, "-23"},
      {4, "123"},
      {100, "123"},  // nothing stops them again
  };
  for (const Step& s : steps) {
    at(s.x);
    EXPECT_EQ(playing(), s.playing) << "at " << s.x;
  }
}

TEST_F(Music, MarkersAreMeasuredFromTheComponentsObjectEachOnItsOwn) {
  m2->setPosition({50, 0, 0});
  at(45);  // 45 from markers 1 and 3, 5 from marker 2
  EXPECT_EQ(playing(), "-2-");
}

// The component sits on the spot at x 10 and drives an animator on another object, so distance is
// measured from the spot and not from the door.
struct SetPiece : testutil::PlayerWorld {
  te::Object& spot = w->create("Placa");
  te::Object& door = w->create("Porta");
  te::Animator& anim = door.add<te::Animator>();
  Animador& a = spot.add<Animador>();

  void SetUp() override {
    spot.setPosition({10, 0, 0});
    a.jogador = &player;
    a.anim = &anim;
  }
};

TEST_F(SetPiece, StartUpSwitchesTheAnimationOffAndTheApproachOnForGood) {
  // A reach of 2.5 around x 10 begins at 7.5; at 7.49 the player is still 2.51 away.
  a.dist = 2.5f;
  at(0);
  EXPECT_FALSE(anim.enabled());
  at(7.49f);
  EXPECT_FALSE(anim.enabled());
  at(7.5f);  // exactly the radius
  EXPECT_TRUE(anim.enabled());
  at(0);
  EXPECT_TRUE(anim.enabled()) << "never switched off again";
}

// No radius is set here, so the test relies on the component's default.
TEST_F(SetPiece, ARadiusOfZeroStartsOnlyOnTheSpot) {
  at(10.001f);
  EXPECT_FALSE(anim.enabled());
  at(10);
  EXPECT_TRUE(anim.enabled());
}

}  // namespace
