// Ladders: controls at the foot and top, getting on, snapping, climbing,
// the top stop; the ladder manager's activation radius.
#include <gtest/gtest.h>

#include "engine/core/input_state.h"
#include "engine/core/world.h"
#include "game/objects/escada.h"
#include "game/player/jogador.h"
#include "game/player/touch_script.h"
#include "objects_support.h"

namespace {

using tressidor::Escada;
using tressidor::EscadaGerente;
using tressidor::Jogador;
using tressidor::TouchScript;

// Runs the ladder component and its manager one frame at a time in a bare world, without a loaded
// scene or the game's own player logic. Each test places the player, holds a key or sets a touch
// flag, runs frames, then reads positions, active flags and the static flags of Jogador. Those
// statics outlive a frame and a loop pass, so loops that repeat a scenario reset the shared state
// first. Getting on takes two steps: one frame shows the controls, and a later frame with up or
// down held boards the ladder. Tests of climbing alone skip this by setting naescada directly.
constexpr float kDt = 0.02f;

// Members initialise in declaration order, so w must stay first: the object references below are
// made from it. SetUp wires the markers before the test body runs a frame.
struct Ladder : ::testing::Test {
  std::unique_ptr<te::World> w = testutil::makeWorld();
  te::Object& player = w->create("jogador");
  te::Object& olhar = w->create("olhar", &player);
  te::Object& ladder = w->create("escada");
  te::Object& base = w->create("base", &ladder);
  te::Object& posmeio = w->create("posmeio", &ladder);
  te::Object& posfim = w->create("posfim", &ladder);
  te::Object& posretorno = w->create("posretorno", &ladder);
  te::Object& posdese = w->create("posdese", &ladder);
  te::Object& controls = w->create("controles");
  Escada& e = ladder.add<Escada>();

  void SetUp() override {
    base.setPosition(te::Vec3(0, 0, 0));
    posmeio.setPosition(te::Vec3(0, 0.4f, 0));
    posfim.setPosition(te::Vec3(0, 3, 0));
    posretorno.setPosition(te::Vec3(1.5f, 3.2f, 0));
    posdese.setPosition(te::Vec3(0.3f, 2.9f, 0));  // apart from posmeio in x, so the snaps tell them apart
    // Starts away from (0.15, 0, 2), so the boarding test can see it being moved.
    olhar.setLocalPosition(te::Vec3(2, 0, 0));
    e.escadacima = true;
    e.jogador = &player;
    e.olhar = &olhar;
    e.base = &base;
    e.posmeio = &posmeio;
    e.posfim = &posfim;
    e.posretorno = &posretorno;
    e.posdese = &posdese;
    e.bsobe = &controls;
    // Far outside both radii, so the controls show only once a test moves him closer.
    player.setPosition(te::Vec3(5, 0, 0));
  }
  // A held key stays held over later frames until it is released here.
  void hold(te::Key k, bool on) { w->input().held[int(k)] = on; }
};

TEST_F(Ladder, ControlsShowWithinTheFootAndTopRadiiInclusive) {
  // The foot radius is 0.5 around base, the top radius 1 around posretorno: from (1.5, 2.2) to
  // (1.5, 3.2) is exactly 1, while 2.19 is 1.01 away. Row order matters, because emcima carries
  // over: the third row sets it, the fourth keeps it out of range, and the fifth clears it at the
  // foot.
  struct Case {
    te::Vec3 at;
    bool shown;
    bool emcima;
  } cases[] = {
      {{0.5f, 0, 0}, true, false},             // exactly the foot radius
      {{0.51f, 0, 0}, false, false},
      {{1.5f, 2.2f, 0}, true, true},           // exactly the top radius
      {{1.5f, 2.19f, 0}, false, true},         // emcima keeps its last value
      {{0.2f, 0.1f, 0}, true, false},
  };
  w->runPendingStarts();
  EXPECT_FALSE(controls.activeSelf());
  for (const Case& c : cases) {
    player.setPosition(c.at);
    w->frame(kDt);
    EXPECT_EQ(controls.activeSelf(), c.shown) << c.at.x << "," << c.at.y;
    EXPECT_EQ(e.emcima, c.emcima) << c.at.x << "," << c.at.y;
    EXPECT_FALSE(Jogador::naescada);
  }
}

TEST_F(Ladder, ALadderNotClimbedUpwardDoesNothing) {
  e.escadacima = false;
  controls.setActive(false);
  w->runPendingStarts();
  // Well inside the foot radius with up held, so only escadacima being false keeps the ladder
  // idle.
  player.setPosition(te::Vec3(0.1f, 0, 0));
  hold(te::Key::W, true);
  testutil::run(*w, 10, kDt);
  EXPECT_FALSE(controls.activeSelf());
  EXPECT_FALSE(Jogador::naescada);
  EXPECT_EQ(player.position(), te::Vec3(0.1f, 0, 0));
}

TEST_F(Ladder, UpAtTheFootGetsOnFacesTheLadderAndSnapsTowardTheMiddleMarker) {
  for (bool touch : {false, true}) {
    te::resetSharedState();
    Jogador::naescada = false;
    player.setPosition(te::Vec3(0.4f, 0, 0));
    // normaliza belongs to the component, not the shared state, so each pass restarts the snap
    // timer by hand.
    e.normaliza = 0;
    w->frame(kDt);
    ASSERT_TRUE(controls.activeSelf());
    if (touch) TouchScript::bsobe = true;
    else hold(te::Key::W, true);
    w->frame(kDt);
    EXPECT_TRUE(Jogador::naescada);
    EXPECT_EQ(olhar.localPosition(), te::Vec3(0.15f, 0, 2));
    // 0.3 s of snapping toward posmeio while climbing at 2.2 per second.
    testutil::run(*w, 14, kDt);
    EXPECT_LT(std::abs(player.position().x), 0.05f);
    float x = player.position().x;
    float y = player.position().y;
    testutil::run(*w, 5, kDt);
    // Exact equality holds because sideways movement ends with the snap; only the climb goes on, 5
    // * 2.2 * 0.02 = 0.22 in five frames.
    EXPECT_EQ(player.position().x, x);  // no more snapping
    EXPECT_NEAR(player.position().y - y, 5 * 2.2f * kDt, 1e-4f);
    EXPECT_FALSE(Jogador::para);
    hold(te::Key::W, false);
    TouchScript::bsobe = false;
  }
}

TEST_F(Ladder, AtTheTopDownOrUpGetsOnAndSnapsTowardTheDescentMarker) {
  for (te::Key k : {te::Key::S, te::Key::W}) {
    te::resetSharedState();
    e.normaliza = 0;
    // 0.9 from posretorno, so inside the top radius.
    player.setPosition(te::Vec3(0.6f, 3.2f, 0));
    w->frame(kDt);
    ASSERT_TRUE(controls.activeSelf());
    EXPECT_TRUE(e.emcima);
    hold(k, true);
    w->frame(kDt);
    EXPECT_TRUE(Jogador::naescada) << te::keyName(k);
    testutil::run(*w, 14, kDt);
    te::Vec3 p = player.position();
    // Allows x from 0.24 to 0.36, which rules out a snap to posmeio at x 0.
    EXPECT_LT(std::abs(p.x - posdese.position().x), 0.06f) << te::keyName(k);
    hold(k, false);
  }
}

TEST_F(Ladder, UpStopsAtTheTopMarkerWithThePauseFlag) {
  w->frame(kDt);
  Jogador::naescada = true;
  // Past the 0.3 s of snapping, so x must stay exactly where each case puts it.
  e.normaliza = 1;
  hold(te::Key::W, true);
  posfim.setPosition(te::Vec3(0, 2, 0));
  // para rises only on a frame that begins at the top, either within 0.1 of posfim or at its
  // height or above. A frame that arrives there is cut off at the marker with para still false:
  // 1.5 + 0.3 * 2.2 would be 2.16, but ends at 2.
  struct Case {
    const char* name;
    te::Vec3 from;
    float dt;
    float y;  // afterwards
    bool para;
  } cases[] = {
      {"exactly 0.1 below still climbs", {0, 1.9f, 0}, kDt, 1.9f + 2.2f * kDt, false},
      {"within 0.1 stops", {0.01f, 2, 0}, kDt, 2, true},
      {"beside the line, at the top's height", {0.3f, 2, 0}, kDt, 2, true},
      {"beside the line, above it", {0.3f, 2.5f, 0}, kDt, 2.5f, true},
      {"a long frame ends at the top", {0.3f, 1.5f, 0}, 0.3f, 2, false},
      {"beside the line, below: climbs up to it", {0.3f, 1.99f, 0}, kDt, 2, false},
  };
  for (const Case& c : cases) {
    player.setPosition(c.from);
    w->frame(c.dt);
    EXPECT_NEAR(player.position().y, c.y, 1e-5f) << c.name;
    EXPECT_EQ(player.position().x, c.from.x) << c.name;
    EXPECT_EQ(Jogador::para, c.para) << c.name;
  }
  // Up and down together: no movement, para cleared.
  player.setPosition(te::Vec3(0, 1, 0));
  // Up is still held from before the cases, so both directions are now down.
  hold(te::Key::S, true);
  w->frame(kDt);
  EXPECT_NEAR(player.position().y, 1, 1e-5f);
  EXPECT_FALSE(Jogador::para);
}

TEST_F(Ladder, DownStopsAtTheFootsHeightAndLeavingTheLadderResetsItsTimer) {
  w->frame(kDt);
  Jogador::naescada = true;
  e.normaliza = 1;
  // Raised off zero so that stopping at the marker differs from stopping at world height 0.
  base.setPosition(te::Vec3(0, 0.12f, 0));
  player.setPosition(te::Vec3(0.2f, 0.6f, 0));
  TouchScript::bdesce = true;
  w->frame(kDt);
  EXPECT_NEAR(player.position().y, 0.6f - 2.2f * kDt, 1e-5f);
  // About ten frames of 0.044 cover the way from 0.556 to 0.12; the rest check that he stays
  // there.
  testutil::run(*w, 30, kDt);
  EXPECT_EQ(player.position().y, 0.12f);
  w->frame(0.3f);  // a long frame does not pass it either
  EXPECT_EQ(player.position().y, 0.12f);
  player.setPosition(te::Vec3(0.2f, 0.05f, 0));  // already lower: down does not lift him
  w->frame(kDt);
  EXPECT_EQ(player.position().y, 0.05f);
  Jogador::para = true;
  Jogador::naescada = false;  // the player's logic on ground contact
  w->frame(kDt);
  EXPECT_EQ(e.normaliza, 0.f);
  EXPECT_FALSE(Jogador::para);
}

TEST_F(Ladder, OnTheLadderThePlayerRidesNothingElse) {
  // He walked off an elevator floor onto other ground and is still its child.
  te::Object& floor = w->create("piso");
  floor.setPosition(te::Vec3(3, 0, 0));
  player.setPosition(te::Vec3(0.2f, 0.12f, 0));
  player.setParent(&floor);
  w->frame(kDt);
  ASSERT_EQ(player.parent(), &floor) << "off the ladder a ride is not the ladder's business";
  hold(te::Key::W, true);
  w->frame(kDt);
  ASSERT_TRUE(Jogador::naescada);
  EXPECT_EQ(player.parent(), nullptr);
  const te::Vec3 at = player.position();
  // No frame runs after this, so only a remaining parent link could move him.
  floor.setPosition(te::Vec3(3, -2, 0));  // the floor goes on down without him
  EXPECT_EQ(player.position(), at);
}

TEST_F(Ladder, AJumpOrALedgeClimbAtTheTopHidesTheControls) {
  for (bool* flag : {&Jogador::pulo, &Jogador::sobe}) {
    te::resetSharedState();
    // Only 0.3 from posretorno, so distance cannot be what hides the controls.
    player.setPosition(te::Vec3(1.2f, 3.2f, 0));
    w->frame(kDt);
    ASSERT_TRUE(controls.activeSelf());
    *flag = true;
    w->frame(kDt);
    EXPECT_FALSE(controls.activeSelf());
    hold(te::Key::W, true);
    w->frame(kDt);
    EXPECT_FALSE(Jogador::naescada);  // the hidden controls take no up
    hold(te::Key::W, false);
  }
}

TEST_F(Ladder, EmptyMarkersSkipTheirSteps) {
  e.base = nullptr;
  e.posmeio = nullptr;
  e.posfim = nullptr;
  e.olhar = nullptr;
  e.bsobe = nullptr;
  w->frame(kDt);
  Jogador::naescada = true;
  hold(te::Key::W, true);
  player.setPosition(te::Vec3(0, 1, 0));
  testutil::run(*w, 5, kDt);
  // Without posfim, even held up does not climb.
  EXPECT_EQ(player.position(), te::Vec3(0, 1, 0));
  e.jogador = nullptr;
  // Passes if the frames run through without a player; there is no result to compare.
  testutil::run(*w, 5, kDt);
}

TEST(LadderManager, KeepsTheLadderOnOnlyWithinItsRadius) {
  auto w = testutil::makeWorld();
  te::Object& player = w->create("jogador");
  te::Object& root = w->create("Ladder");
  te::Object& child = w->create("escada", &root);
  // The manager sits on the root, not on the child it switches, so it can turn that child back on.
  auto& g = root.add<EscadaGerente>();
  g.jogador = &player;
  g.escadafilho = &child;
  player.setPosition(te::Vec3(30, 0, 0));
  w->runPendingStarts();
  EXPECT_FALSE(child.activeSelf());
  struct Case {
    float x;
    bool on;
  } cases[] = {{8.0f, true}, {8.01f, false}, {-7.9f, true}, {30, false}, {0, true}};
  for (const Case& c : cases) {
    player.setPosition(te::Vec3(c.x, 0, 0));
    w->frame(kDt);
    EXPECT_EQ(child.activeSelf(), c.on) << c.x;
  }
  // 5 is inside the default radius of 8 but outside 3, and the last case left the child on, so a
  // changed dist must take effect on the next frame.
  g.dist = 3;
  player.setPosition(te::Vec3(5, 0, 0));
  w->frame(kDt);
  EXPECT_FALSE(child.activeSelf());
}

}  // namespace
