// On-screen buttons: centres and radii from the images, touches, late
// release, the grab through the pointer and right Shift.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/ui.h"
#include "game/objects/pega_caixa.h"
#include "game/player/jogador.h"
#include "game/player/touch_script.h"
#include "player_fixture.h"
#include "scenario.h"

using namespace tressidor;

namespace {

// The buttons are spaced so that no two circles meet: on a screen 1280 wide a radius is about
// 81.3, and the closest centres are 180 apart. B6 has scale 3 to show that size alone does not
// change a radius. B4 and Pega start hidden, so tests that need them switch them on.
const char* kButtons = R"({"objects": [
  {"name": "B1", "components": [{"type": "Image", "position": [100, 100]}]},
  {"name": "B2", "components": [{"type": "Image", "position": [300, 100]}]},
  {"name": "B3", "components": [{"type": "Image", "position": [1180, 100]}]},
  {"name": "B4", "active": false, "components": [{"type": "Image", "position": [1180, 300]}]},
  {"name": "B5", "components": [{"type": "Image", "position": [1000, 300]}]},
  {"name": "B6", "scale": 3, "components": [{"type": "Image", "position": [1000, 100]}]},
  {"name": "Pega", "active": false},
  {"name": "Controles", "components": [{"type": "TouchScript", "botao": "@B1", "botao2": "@B2", "botao3": "@B3",
    "botao4": "@B4", "botao5": "@B5", "botao6": "@B6", "objpega": "@Pega"}]}
]})";

struct Buttons {
  std::unique_ptr<te::World> world = testutil::makeWorld();
  playertest::ManualInput in;
  TouchScript* ts = nullptr;
  explicit Buttons(const char* scene = kButtons) {
    world->setInputBackend(&in);
    testutil::loadText(*world, scene, "buttons");
    ts = world->find("Controles")->get<TouchScript>();
  }
  // Replaces the whole set of fingers, which then stays down until the next call. The phase is
  // Stationary throughout, so these tests depend on where the fingers are and not on begin or end
  // events.
  void touch(std::vector<te::Vec2> points) {
    in.touches.clear();
    int id = 1;
    for (te::Vec2 p : points) in.touches.push_back({id++, p, te::Touch::Phase::Stationary});
  }
  void frame() { world->frame(1.0f / 60); }
};

// A radius is 11 % of the screen width times the x share of the image's unit scale.
float expectedRadius(te::Vec3 scale, float width) {
  // For scale (1, 1, 1) and width 1280 this is 0.577 * 128 = 73.9, plus a tenth, 81.3. For (2, 1,
  // 1) and width 1920 it is 0.816 * 192 = 156.8, plus a tenth, 172.4.
  float r = glm::normalize(scale).x * width / 10;
  return r + r / 10;
}

}  // namespace

TEST(PlayerTouch, CentresAndRadiiComeFromTheImages) {
  Buttons b;
  b.frame();
  EXPECT_EQ(b.ts->posbotao, te::Vec2(100, 100));
  EXPECT_EQ(b.ts->posbotao6, te::Vec2(1000, 100));
  // A uniform scale gives 0.11 / sqrt(3) of the width whatever its size.
  EXPECT_NEAR(b.ts->raio, 0.11f / std::sqrt(3.f) * 1280, 0.01f);
  EXPECT_NEAR(b.ts->raio6, b.ts->raio, 0.01f);

  // Moved and stretched at run time: measured anew the next frame.
  te::Object* b2 = b.world->find("B2");
  b2->get<te::Image>()->position = te::Vec2(400, 150);
  b2->setLocalScale(te::Vec3(2, 1, 1));
  // B1 itself is left alone, yet its radius must follow the new width too, from 81.3 to 121.9.
  b.in.screenWidth = 1920;
  b.frame();
  EXPECT_EQ(b.ts->posbotao2, te::Vec2(400, 150));
  EXPECT_NEAR(b.ts->raio2, expectedRadius(te::Vec3(2, 1, 1), 1920), 0.01f);
  EXPECT_NEAR(b.ts->raio, expectedRadius(te::Vec3(1), 1920), 0.01f);
}

// Some points lie off the centres but inside the circles; (1150, 310), for instance, is 31.6 from
// B4. A touch may set its own flag only, and lifting the finger clears it in the very next frame,
// unlike sliding off.
TEST(PlayerTouch, TouchesSetTheFlagsAndNoTouchClearsThem) {
  Buttons b;
  b.world->find("B4")->setActive(true);
  struct Case {
    te::Vec2 at;
    bool* flag;
  };
  const Case cases[] = {{{110, 95}, &TouchScript::esquerda}, {{300, 120}, &TouchScript::direita},
                        {{1180, 100}, &TouchScript::bpulo},  {{1150, 310}, &TouchScript::bsobe},
                        {{1000, 300}, &TouchScript::bdesce}};
  for (const Case& c : cases) {
    b.touch({c.at});
    b.frame();
    for (const Case& other : cases) EXPECT_EQ(*other.flag, other.flag == c.flag) << c.at.x << "," << c.at.y;
    b.touch({});
    b.frame();
    for (const Case& other : cases) EXPECT_FALSE(*other.flag);
  }
}

// Each finger is outside the other one's circle, 200 away against a radius of 81.3. The second
// frame matters because releases are judged a frame late: the finger on one button must not
// release the other.
TEST(PlayerTouch, TwoFingersHoldLeftAndRight) {
  Buttons b;
  b.touch({{100, 100}, {300, 100}});
  b.frame();
  EXPECT_TRUE(TouchScript::esquerda);
  EXPECT_TRUE(TouchScript::direita);
  b.frame();
  EXPECT_TRUE(TouchScript::esquerda);
  EXPECT_TRUE(TouchScript::direita);
}

TEST(PlayerTouch, SlidingOffAButtonReleasesItOneFrameLater) {
  Buttons b;
  b.touch({{100, 100}});
  b.frame();
  ASSERT_TRUE(TouchScript::esquerda);
  b.touch({{640, 400}});
  b.frame();  // the release looks at the last frame's point, which was inside
  EXPECT_TRUE(TouchScript::esquerda);
  b.frame();
  EXPECT_FALSE(TouchScript::esquerda);
}

TEST(PlayerTouch, ATouchExactlyOnTheCircleNeitherSetsNorClears) {
  Buttons b;
  // With the centre at x 0 the distance to (r, 100) is r itself, with no rounding from adding and
  // subtracting a centre, so the touch lands exactly on the rim.
  b.world->find("B1")->get<te::Image>()->position = te::Vec2(0, 100);
  b.frame();
  const float r = b.ts->raio;
  b.touch({{r, 100}});
  b.frame();
  ASSERT_EQ(b.ts->distancia, b.ts->raio);
  EXPECT_FALSE(TouchScript::esquerda);
  // Held from inside, then onto the rim: kept.
  b.touch({{0, 100}});
  b.frame();
  b.touch({{r, 100}});
  b.frame();
  // A second frame on the rim, since the first still judges the release by the point inside.
  b.frame();
  EXPECT_TRUE(TouchScript::esquerda);
}

TEST(PlayerTouch, UpAndDownNeedTheUpButtonShown) {
  Buttons b;  // B4 hidden, B5 shown
  b.touch({{1180, 300}, {1000, 300}});
  b.frame();
  EXPECT_FALSE(TouchScript::bsobe);
  EXPECT_FALSE(TouchScript::bdesce);
  b.world->find("B4")->setActive(true);
  b.world->find("B5")->setActive(false);  // the down button's own state does not matter
  b.frame();
  EXPECT_TRUE(TouchScript::bsobe);
  EXPECT_TRUE(TouchScript::bdesce);
}

TEST(PlayerTouch, GrabNeedsTheGrabButtonShownAndTheGround) {
  struct Case {
    const char* how;
    bool pegaShown;
    int contador;
    bool expected;
  };
  const Case cases[] = {
      {"pointer", true, 1, true},  {"pointer", false, 1, false}, {"pointer", true, 0, false},
      {"shift", true, 1, true},    {"shift", false, 1, false},   {"shift", true, 0, false},
  };
  for (const Case& c : cases) {
    // PegaCaixa::pega and Jogador::contador are class-wide and outlive the last case's Buttons, so
    // a successful grab would otherwise still be held in the next case.
    te::resetSharedState();
    Buttons b;
    b.world->find("Pega")->setActive(c.pegaShown);
    Jogador::contador = c.contador;
    b.frame();  // measure the buttons first
    if (std::string(c.how) == "pointer") b.in.pointer = te::Vec2(1010, 110);
    else b.in.held.insert(te::Key::RightShift);
    b.touch({{1010, 110}});
    b.frame();
    EXPECT_EQ(PegaCaixa::pega, c.expected) << c.how << " shown=" << c.pegaShown << " contador=" << c.contador;
  }
}

TEST(PlayerTouch, TheGrabIsLetGoOnlyWithNoFingerAndWhenItMayBe) {
  Buttons b;
  b.world->find("Pega")->setActive(true);
  Jogador::contador = 1;
  b.in.pointer = te::Vec2(1000, 100);
  b.touch({{1000, 100}});
  b.frame();
  ASSERT_TRUE(PegaCaixa::pega);
  // Off the grab button, so from here a true pega means the grab was kept and not taken afresh.
  b.in.pointer = te::Vec2(640, 400);
  PegaCaixa::ok = true;
  // Another finger on another button keeps it.
  b.touch({{300, 100}});
  b.frame();
  EXPECT_TRUE(PegaCaixa::pega);
  // No finger, but the release test says no.
  PegaCaixa::ok = false;
  b.touch({});
  b.frame();
  EXPECT_TRUE(PegaCaixa::pega);
  // Right Shift held keeps it too.
  PegaCaixa::ok = true;
  b.in.held.insert(te::Key::RightShift);
  // Right Shift can also start a grab while Pega is shown. With Pega hidden, pega can stay true
  // only because the old grab is kept.
  b.world->find("Pega")->setActive(false);
  b.frame();
  EXPECT_TRUE(PegaCaixa::pega);
  b.in.held.clear();
  b.frame();
  EXPECT_FALSE(PegaCaixa::pega);
}

TEST(PlayerTouch, EmptyButtonReferencesDoNothing) {
  Buttons b(R"({"objects": [{"name": "Controles", "components": [{"type": "TouchScript"}]}]})");
  Jogador::contador = 1;
  b.touch({{0, 0}, {100, 100}});
  b.in.pointer = te::Vec2(0, 0);
  b.in.held.insert(te::Key::RightShift);
  // Fingers, pointer, Shift and contador 1 are all in place, so the empty references alone keep
  // the flags off. The second frame covers what is judged from the last frame's points.
  b.frame();
  b.frame();
  EXPECT_FALSE(TouchScript::esquerda || TouchScript::direita || TouchScript::bpulo || TouchScript::bsobe ||
               TouchScript::bdesce || PegaCaixa::pega);
}

// The stage screen's touch controls are drawn for a touch player only: none
// while keys alone are used, shown from a touch (the mouse held on the screen
// counts) until a key is pressed again, and none while he lies dead. The
// pause button is always drawn.
TEST(TouchControlsShown, OnlyToATouchPlayerWhileHePlays) {
  testutil::ScenarioRun run("touch_shown",
                            "0.3 hold D\n0.5 release D\n"
                            "1.0 touch 1 down 640 500\n1.2 touch 1 up\n"
                            "2.0 press Space\n"
                            "2.5 click 640 500\n");
  ASSERT_TRUE(run.started());
  run.dismissTitleMenu();
  auto drawn = [&](const char* path) { return run.obj(path).get<te::Image>()->enabled(); };
  struct Moment {
    double at;
    bool shown;
    const char* when;
  } moments[] = {
      {0.8, false, "keys only"},
      {1.1, true, "a finger on the screen"},
      {1.8, true, "the finger lifted"},
      {2.3, false, "a key pressed"},
      {2.8, true, "the mouse pressed on the screen"},
  };
  double t = 0;
  for (const Moment& m : moments) {
    run.seconds(m.at - t);
    t = m.at;
    for (const char* b : {"StageUi/objetos/BotaoEsquerda", "StageUi/objetos/BotaoDireita", "StageUi/objetos/BotaoPulo",
                          "StageUi/objetos/ControlesEscada/BotaoSobe"})
      EXPECT_EQ(drawn(b), m.shown) << m.when << ": " << b;
    EXPECT_TRUE(drawn("StageUi/objetos/BotaoPausa")) << m.when;
  }
  Jogador::vivo = false;
  run.seconds(0.2);
  EXPECT_FALSE(drawn("StageUi/objetos/BotaoPulo")) << "dead";
  EXPECT_TRUE(drawn("StageUi/objetos/BotaoPausa")) << "dead";
}
