// Animators: keyframed set pieces switched on and off by the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "support.h"

namespace {

using te::Animator;
using te::Vec3;

// Step of one frame at 60 Hz. Play times are sums of such steps, hence the small tolerances in the
// checks.
constexpr float kDt = 1.0f / 60.0f;

// A garage gate that rises 3 m over 2 s, with a grille that tips over and
// then disappears, and a lamp that comes on.
const char* kGarage = R"({"objects": [
  {"name": "Garagem", "position": [20, 0, 0], "children": [
    {"name": "portao", "position": [0, 1, 0], "components": [
      {"type": "Animator", "enabled": false, "tracks": [
        {"path": ".", "relative": true, "position": [[0, [0, 0, 0]], [2, [0, 3, 0]]]},
        {"path": "grade", "rotation": [[0, [0, 0, 0]], [1, [0, 0, -90]]]},
        {"path": "grade", "active": [[0, true], [1.5, false]]},
        {"path": "luz", "active": [[0.5, true]]}
      ]}],
     "children": [
       {"name": "grade", "position": [1, 0, 0]},
       {"name": "luz", "active": false}
     ]}
  ]}
]})";

// Gives each test a fresh garage whose animator is still switched off, with direct pointers to the
// gate, the grille and the lamp.
class AnimatorTest : public ::testing::Test {
 protected:
  // One test also calls this by hand to start each of its cases afresh. Replacing the world frees
  // the old objects, so all the pointers must be looked up again.
  void SetUp() override {
    world = testutil::makeWorld();
    testutil::loadText(*world, kGarage);
    gate = world->find("Garagem/portao");
    ASSERT_NE(gate, nullptr);
    anim = gate->get<Animator>();
    grille = world->find("Garagem/portao/grade");
    lamp = world->find("Garagem/portao/luz");
    // Two frames pass with the animator off, so a test can check that the gate has stayed at rest.
    testutil::run(*world, 2);
  }
  void runFor(float s) { testutil::runFor(*world, s, kDt); }

  std::unique_ptr<te::World> world;
  te::Object* gate = nullptr;
  te::Object* grille = nullptr;
  te::Object* lamp = nullptr;
  Animator* anim = nullptr;
};

TEST_F(AnimatorTest, TracksReachTheirKeyframesAtTheirTimes) {
  EXPECT_EQ(gate->localPosition(), Vec3(0, 1, 0)) << "off: nothing moves";
  anim->setEnabled(true);
  struct Case {
    float at;
    float gateY;      // local y: 1 at rest plus the key offset
    float grilleRoll; // degrees about z
    bool grilleOn, lampOn;
  };
  // The gate rises 3 m in 2 s, so at 0.5 s it stands at 1 + 0.75 = 1.75. The grille turns 90
  // degrees in its first second, so it is at -45 by then and stays at -90 after 1 s.
  const std::vector<Case> cases = {
      {0.5f, 1.75f, -45.f, true, true},
      {1.0f, 2.5f, -90.f, true, true},
      {1.5f, 3.25f, -90.f, false, true},
      {2.0f, 4.0f, -90.f, false, true},
      {3.0f, 4.0f, -90.f, false, true},  // a once-animator holds its end
  };
  float elapsed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    // The cases share one playback, so just the time since the previous case is run; the list must
    // stay in ascending order.
    runFor(c.at - elapsed);
    elapsed = c.at;
    // Play time stops at the last key, 2 s, even when the world has run for 3 s.
    EXPECT_NEAR(anim->playTime(), std::min(c.at, 2.0f), 1e-3f);
    EXPECT_NEAR(gate->localPosition().y, c.gateY, 1e-3f);
    EXPECT_NEAR(te::toEulerDegrees(grille->localRotation()).z, c.grilleRoll, 0.05f);
    EXPECT_EQ(grille->activeSelf(), c.grilleOn);
    EXPECT_EQ(lamp->activeSelf(), c.lampOn);
  }
  EXPECT_TRUE(anim->finished());
  // World x is the 20 of the parent plus a local 0, since the keys move the gate along y alone.
  EXPECT_NEAR(gate->position().x, 20.f, 1e-5f) << "relative keys keep the gate where the level put it";
}

TEST_F(AnimatorTest, SwitchedOffItFreezesAndSwitchedOnAgainItStartsOver) {
  anim->setEnabled(true);
  runFor(1.0f);
  anim->setEnabled(false);
  Vec3 frozen = gate->localPosition();
  runFor(1.0f);
  // Compared exactly: an animator that is off must not write the pose at all.
  EXPECT_EQ(gate->localPosition(), frozen);
  EXPECT_NEAR(anim->playTime(), 1.0f, 1e-3f);
  anim->setEnabled(true);
  runFor(kDt);
  EXPECT_NEAR(anim->playTime(), kDt, 1e-5f) << "plays from its start";
  // One frame at 1.5 m/s above the rest height of 1. Had it resumed from 1 s, the gate would be
  // near 2.5.
  EXPECT_NEAR(gate->localPosition().y, 1.f + 1.5f * kDt, 1e-3f);
  // Deactivating the object switches it off too; activating it starts over.
  runFor(0.5f);
  gate->setActive(false);
  runFor(0.5f);
  gate->setActive(true);
  runFor(0.25f);
  // About 0.52 s had been played before the object went off, so resuming would read about 0.77
  // here.
  EXPECT_NEAR(anim->playTime(), 0.25f, 1e-3f);
}

// Activation as the animation step sees it: switched off and on again within
// a frame (the animator or its object, once or more) it runs on; off for one
// animation step it starts over.
TEST_F(AnimatorTest, OffAndOnAgainWithinAFrameRunsOn) {
  // The lambdas capture nothing, which lets them convert to plain function pointers.
  struct Case {
    const char* name;
    void (*toggle)(te::Object& gate, Animator& a);
  } cases[] = {
      {"animator", [](te::Object&, Animator& a) { a.setEnabled(false); a.setEnabled(true); }},
      {"object", [](te::Object& g, Animator&) { g.setActive(false); g.setActive(true); }},
      {"object, twice", [](te::Object& g, Animator&) {
         for (int i = 0; i < 2; ++i) { g.setActive(false); g.setActive(true); }
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    anim->setEnabled(true);
    runFor(0.5f);
    c.toggle(*gate, *anim);
    runFor(0.5f);
    // 0.5 s before the toggle and 0.5 s after it add up to 1; a restart would read 0.5.
    EXPECT_NEAR(anim->playTime(), 1.0f, 1e-3f) << c.name;
    EXPECT_NEAR(gate->localPosition().y, 2.5f, 1e-3f) << c.name;
  }
  // Off through one frame's animation step, on in the next: from its start.
  anim->setEnabled(false);
  // A single frame spent switched off is enough to lose the place.
  runFor(kDt);
  anim->setEnabled(true);
  runFor(kDt);
  EXPECT_NEAR(anim->playTime(), kDt, 1e-5f);
}

// The world is stepped for 2.5 s in all, but play time gains 0.5 at full scale, nothing at scale 0
// and 0.5 x 1 = 0.5 at half scale, which makes 1.
TEST_F(AnimatorTest, RunsOnTheScaledFrameTime) {
  anim->setEnabled(true);
  runFor(0.5f);
  world->time().timeScale = 0;
  runFor(1.0f);
  EXPECT_NEAR(anim->playTime(), 0.5f, 1e-3f);
  world->time().timeScale = 0.5f;
  runFor(1.0f);
  EXPECT_NEAR(anim->playTime(), 1.0f, 1e-3f);
}

// The length of 2 s is longer than the last key at 1 s, which gives the loop a pause before it
// wraps.
TEST(AnimatorLoop, ALoopWrapsAndEasesBetweenKeys) {
  auto world = testutil::makeWorld();
  testutil::loadText(*world, R"({"objects": [
    {"name": "Menu", "components": [{"type": "Animator", "loop": true, "length": 2, "tracks": [
      {"path": "", "ease": "smooth", "position": [[0, [0, 0, 0]], [1, [-10, 0, 0]]]}]}]}
  ]})");
  te::Object* menu = world->find("Menu");
  testutil::runFor(*world, 0.5f);
  EXPECT_NEAR(menu->localPosition().x, -5.f, 0.05f) << "half way along a smooth step";
  testutil::runFor(*world, 0.25f);
  // Linear motion would be at exactly -7.5 at 0.75 s, so being past it shows the easing.
  EXPECT_LT(menu->localPosition().x, -7.5f) << "eased: faster in the middle";
  testutil::runFor(*world, 1.0f);  // 1.75 s: waiting at the last key until the 2 s length
  EXPECT_NEAR(menu->localPosition().x, -10.f, 1e-4f);
  testutil::runFor(*world, 0.5f);  // 2.25 s: round again
  EXPECT_NEAR(menu->get<Animator>()->playTime(), 0.25f, 1e-3f);
  // A quarter of a second into the second round, linear motion would give -2.5; the slow start of
  // the eased step keeps it above -2.
  EXPECT_GT(menu->localPosition().x, -2.f);
}

TEST(AnimatorData, BadTracksAreRefusedWithTheirPlace) {
  struct Case {
    const char* tracks;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {R"([{"path": "nada", "position": [[0, [0, 0, 0]]]}])",
       "field 'tracks': track 0: object 'Portao' has no child 'nada'"},
      {R"([{"position": [[1, [0, 0, 0]], [0.5, [0, 1, 0]]]}])", "keys must be in order of time"},
      {R"([{"rotation": [[0, [0, 0]]]}])", "bad value"},
      {R"([{"active": [[0, 1]]}])", "bad value"},
      {R"([{"path": "."}])", "a track needs \"position\", \"rotation\" or \"active\" keys"},
      {R"([{"ease": "bouncy", "position": [[0, [0, 0, 0]]]}])", "\"ease\" must be"},
      {R"({"position": []})", "expected a list of tracks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tracks);
    // The tracks text is spliced in unparsed, so a case can also hold something that is not a
    // list.
    std::string text =
        std::string(R"({"objects": [{"name": "Portao", "components": [{"type": "Animator", "tracks": )") + c.tracks +
        "}]}]}";
    te::SceneBuild build;
    std::string error;
    EXPECT_FALSE(te::buildSceneText(text, "garagem.json", te::Registry::global(), build, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // `rfind` with position 0 matches at the start alone, so this checks that the message opens
    // with the file, line, object, component and field.
    EXPECT_EQ(error.rfind("garagem.json:1: object 'Portao': component 'Animator': field 'tracks':", 0), 0u) << error;
  }
}

// The track of the child comes first in the list, so the test also shows that losing its target
// does not stop the tracks after it.
TEST(AnimatorData, ADestroyedTargetIsLeftAlone) {
  auto world = testutil::makeWorld();
  testutil::loadText(*world, R"({"objects": [
    {"name": "Caminhao", "components": [{"type": "Animator", "tracks": [
      {"path": "sombra", "position": [[0, [0, 0, 0]], [5, [30, 0, 0]]]},
      {"path": ".", "position": [[0, [0, 0, 0]], [5, [30, 0, 0]]]}]}],
     "children": [{"name": "sombra"}]}
  ]})");
  testutil::runFor(*world, 1.0f);
  world->destroy(world->find("Caminhao/sombra"));
  testutil::runFor(*world, 1.0f);
  // 30 m in 5 s is 6 m/s, so 2 s of play give 12 m, with no time lost when the child went.
  EXPECT_NEAR(world->find("Caminhao")->localPosition().x, 12.f, 0.01f);
}

}  // namespace
