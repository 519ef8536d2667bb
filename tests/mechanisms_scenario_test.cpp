// The level mechanisms with the real player in the sandbox's mechanisms
// area, driven by scripts and by keys and taps given as he goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/animation/animation.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics.h"
#include "game/mechanisms/andaime.h"
#include "game/mechanisms/ativar_botao.h"
#include "game/mechanisms/ativador.h"
#include "game/mechanisms/muralha.h"
#include "game/objects/caixa.h"
#include "game/player/jogador.h"
#include "scenario.h"

using namespace tressidor;

namespace {

constexpr float kArea = 185;  // where the sandbox puts the mechanisms area

struct Play : testutil::ScenarioRun {
  Play(const std::string& name, const std::string& scene = "mechanisms_sandbox.json", const std::string& script = "")
      : ScenarioRun("mech_" + name, testutil::dataScene(scene, script), script.empty() ? "# by hand\n" : "") {
    dismissTitleMenu();
  }
  te::Object& area(const std::string& path) { return obj("MechanismArea/" + path); }
  Jogador& jog() { return *player()->get<Jogador>(); }
  float x() { return player()->position().x; }
  bool runUntil(double seconds, const std::function<bool()>& done) { return until(seconds, done) >= 0; }
  // Keys and taps from now on, in order, each in its own frame.
  void input(const std::vector<te::ScriptEvent>& events) {
    for (const te::ScriptEvent& e : events) {
      session().script()->setEvents({e});
      frame();
    }
  }
  static te::ScriptEvent key(bool down, te::Key k) {
    te::ScriptEvent e;
    e.verb = down ? te::ScriptEvent::Verb::Hold : te::ScriptEvent::Verb::Release;
    e.key = k;
    return e;
  }
  static te::ScriptEvent click(float px, float py) {
    te::ScriptEvent e;
    e.verb = te::ScriptEvent::Verb::Click;
    e.point = te::Vec2(px, py);
    return e;
  }
  // Walks while `done` does not hold (at most `limit` seconds).
  bool walk(te::Key k, double limit, const std::function<bool()>& done) {
    input({key(true, k)});
    bool ok = runUntil(limit, done);
    input({key(false, k)});
    return ok;
  }
};

float gateLocal(te::Object& gate) { return gate.localPosition().y; }

TEST(MechanismsPlay, ABoxCarriedOntoThePlateOpensTheGateWhichDropsShutWhenItIsTakenAway) {
  Play p("plate", "mechanisms_sandbox.json", "mechanisms_plate.script");
  te::Object& gate = p.area("Placa/trilho/portao");
  te::Object& sound = p.area("Placa/trilho/portao/som");
  Ativador& plate = *p.area("Placa/base/placa").get<Ativador>();
  te::Object& box = p.obj("CaixaPlaca");
  ASSERT_TRUE(p.runUntil(5, [&] { return plate.ok; }));  // the player carrying it steps on it first
  ASSERT_TRUE(p.runUntil(1, [&] { return box.parent() == nullptr; }));
  // It rises past its open height, its motor on exactly while it moves.
  int moving = 0;
  while (gateLocal(gate) <= 0.4f && moving < 600) {
    const float y = gate.position().y;
    p.frame();
    EXPECT_TRUE(sound.activeSelf());
    EXPECT_NEAR(gate.position().y - y, 1.f / 60, 1e-4f);  // 1 per second in the world
    ++moving;
  }
  EXPECT_GT(moving, 30);
  p.frame();
  EXPECT_FALSE(sound.activeSelf());
  EXPECT_LT(gateLocal(gate), 0.4f + 1.f / 60 / 3 + 1e-4f);
  EXPECT_NEAR(box.position().x, p.area("Placa/base/placa").position().x, 0.6f) << "the box lies on the plate";
  // The box is taken away: the plate springs back and the gate drops shut.
  ASSERT_TRUE(p.runUntil(5, [&] { return !plate.ok; }));
  ASSERT_TRUE(p.runUntil(1.5, [&] { return gateLocal(gate) < -0.437f; }));
  p.frame();
  EXPECT_FALSE(sound.activeSelf());
  EXPECT_GT(p.area("Placa/base/placa").localPosition().y, 0.2f);
}

TEST(MechanismsPlay, TheTallGateOpensOnlyWithBothPlatesLoaded) {
  Play p("pair");
  Ativador2& pair = *p.area("PlacaDupla/base1/placa").get<Ativador2>();
  te::Object& gate = p.area("PlacaDupla/trilho/portao");
  const float closed = gateLocal(gate);
  // The player alone on the first plate: it sinks, the gate stays shut.
  p.place(kArea + 16, 0.3f);
  p.seconds(2);
  EXPECT_TRUE(pair.ok);
  EXPECT_FALSE(pair.ok2);
  EXPECT_LE(gateLocal(gate), closed + 1e-4f);
  // A box on the second: it opens, all the way.
  p.obj("CaixaPar1").setPosition(te::Vec3(kArea + 18.5f, 0.8f, 0));
  ASSERT_TRUE(p.runUntil(1, [&] { return pair.ok2; }));
  ASSERT_TRUE(p.runUntil(4, [&] { return gateLocal(gate) > 6.04f; }));
  // The player steps off: it closes again.
  p.walk(te::Key::A, 2, [&] { return p.x() < kArea + 14; });
  ASSERT_TRUE(p.runUntil(0.5, [&] { return !pair.ok; }));
  EXPECT_TRUE(p.runUntil(4, [&] { return gateLocal(gate) < 3.12f; }));
}

TEST(MechanismsPlay, ThePlatePairIsSolvedByPushingBothBoxesAndCarryingTheBackOneBack) {
  Play p("pair_play");
  Ativador2& pair = *p.area("PlacaDupla/base1/placa").get<Ativador2>();
  te::Object& gate = p.area("PlacaDupla/trilho/portao");
  te::Object& back = p.obj("CaixaPar1");
  te::Object& front = p.obj("CaixaPar2");
  const float plate1 = p.area("PlacaDupla/base1/placa").position().x;
  const float plate2 = p.area("PlacaDupla/base2/placa").position().x;
  p.place(kArea + 10, 0.3f);
  ASSERT_TRUE(p.walk(te::Key::D, 6, [&] { return front.position().x > plate2 - 0.1f; }));
  p.seconds(0.3);
  EXPECT_TRUE(pair.ok2);
  EXPECT_FALSE(pair.ok) << "the back box is past the first plate";
  p.input({Play::key(true, te::Key::RightShift)});
  ASSERT_TRUE(p.runUntil(2, [&] { return back.parent() != nullptr; }));
  p.seconds(0.5);
  ASSERT_TRUE(p.walk(te::Key::A, 3, [&] { return back.position().x < plate1 + 0.1f; }));
  p.input({Play::key(false, te::Key::RightShift)});
  ASSERT_TRUE(p.runUntil(2, [&] { return pair.ok && pair.ok2; }));
  EXPECT_TRUE(p.runUntil(4, [&] { return gateLocal(gate) > 6.04f; }));
}

TEST(MechanismsPlay, TheWallButtonPressedWithTheActionButtonOpensItsGarage) {
  Play p("garage");
  AtivarBotao& b = *p.area("Garagem/botao").get<AtivarBotao>();
  te::Object& gate = p.area("Garagem/trilho/portao");
  te::Object& prompt = p.obj("PlayerArea/Player/botao");
  p.place(kArea + 26.3f, 0.3f);
  ASSERT_TRUE(prompt.activeSelf()) << "the action prompt shows on the button's floor";
  EXPECT_FALSE(b.foi);
  p.input({Play::click(1040, 300)});
  ASSERT_TRUE(p.runUntil(0.5, [] { return Jogador::apertabotao; }));
  ASSERT_TRUE(p.runUntil(1, [&] { return b.foi; }));
  EXPECT_TRUE(p.runUntil(3, [&] { return gateLocal(gate) > 0.4f; }));
  // The press is over, the gate stays open and the way is free.
  p.seconds(1);
  EXPECT_FALSE(Jogador::apertabotao);
  EXPECT_GT(gateLocal(gate), 0.4f);
  EXPECT_TRUE(p.walk(te::Key::D, 3, [&] { return p.x() > gate.position().x + 1; }));
}

TEST(MechanismsPlay, TheGrilleAndTheAnimatorButtonsOpenTheirWays) {
  Play p("grille");
  te::Object& grille = p.area("Grade/grade");
  te::Animator& barrier = *p.area("Barreira").get<te::Animator>();
  for (float at : {32.7f, 37.f}) {
    p.place(kArea + at - 0.4f, 0.3f);
    p.input({Play::click(1040, 300)});
    p.seconds(2.5);
  }
  EXPECT_FALSE(grille.activeSelf());
  EXPECT_TRUE(p.area("Grade/botao/sgrade").activeSelf());
  EXPECT_TRUE(barrier.enabled());
  EXPECT_TRUE(p.walk(te::Key::D, 3, [&] { return p.x() > kArea + 42.5f; })) << "under the lifted barrier";
}

TEST(MechanismsPlay, TheScaffoldDrivenByItsPlatesBreaksTheConcrete) {
  Play p("scaffold", "mechanisms_sandbox_scaffold.json", "mechanisms_scaffold.script");
  te::Animator& anim = *p.area("Andaime").get<te::Animator>();
  te::Object& concrete = p.area("Andaime/concreto");
  ASSERT_TRUE(p.runUntil(2, [] { return Andaime::posz; }));
  EXPECT_TRUE(p.area("Andaime/guia/andaime/luz3").activeSelf());
  ASSERT_TRUE(p.runUntil(1, [] { return Andaime::cima; }));
  ASSERT_TRUE(p.runUntil(1, [] { return Andaime::posx; }));
  EXPECT_FALSE(anim.enabled());
  ASSERT_TRUE(p.runUntil(6, [&] { return anim.enabled(); }));
  te::Object& ball = p.area("Andaime/guia/andaime/esfera");
  EXPECT_LE(te::distance(ball.position(), concrete.position()), 6.f);
  ASSERT_TRUE(p.runUntil(1, [&] { return !concrete.activeSelf(); }));
  EXPECT_TRUE(p.area("Andaime/squebra").activeSelf());
  EXPECT_TRUE(p.area("Andaime/escombros").activeSelf());
  // It burst where the ball struck it: the ball's surface on the wall's box.
  const te::BoxCollider& box = *concrete.get<te::BoxCollider>();
  te::Vec3 local = concrete.inverseTransformPoint(ball.position()) - box.center;
  te::Vec3 out = glm::max(glm::abs(local) - box.size * 0.5f, te::Vec3(0.f));
  // (The scaffold may still be driving in under it, a little nearer.)
  EXPECT_LE(glm::length(out), 0.6f) << "the ball's centre from the wall: it burst before the ball came";
  // Off the plates the scaffold goes back to rest, and the way through is open.
  EXPECT_TRUE(p.walk(te::Key::D, 4, [&] { return p.x() > concrete.position().x + 1.5f; }));
}

TEST(MechanismsPlay, TheWallFallsOnceTheLaunchedBoxHasBeenBlownSevenTenthsOfASecondInAll) {
  // Every launched box of the scene is blown while one is (the boxes' area of
  // the sandbox has one too), and a blow can end early on the other box's
  // timer: so the blows are counted, not assumed to be 0.3 s each.
  Play p("wall");
  te::Object& intake = p.area("Sugador/segue1");
  te::Object& piece = p.area("Muralha/concreto5");
  te::Object& box = p.obj("CaixaLancada1");
  const Muralha& wall = *p.area("Muralha").get<Muralha>();
  double blowing = 0;
  int blows = 0;
  while (piece.get<te::RigidBody>()->isKinematic && blows < 8) {
    EXPECT_LT(blowing, 0.7) << "it should have fallen by now";
    // Up to the box from the left, grab it, carry it back, let go at the intake.
    const float front = box.position().x - 0.62f;
    p.place(front - 0.6f, 0.3f);
    ASSERT_TRUE(p.walk(te::Key::D, 1, [&] { return p.x() > front; })) << blows;
    p.input({Play::key(true, te::Key::RightShift)});
    ASSERT_TRUE(p.runUntil(2, [&] { return box.parent() != nullptr; })) << blows;
    p.seconds(0.5);
    ASSERT_TRUE(p.walk(te::Key::A, 5, [&] { return p.x() < intake.position().x + 0.6f; })) << blows;
    p.input({Play::key(false, te::Key::RightShift)});
    ASSERT_TRUE(p.runUntil(2, [] { return Caixa::ok; })) << blows;
    while (Caixa::ok) {
      blowing += 1.0 / 60;
      p.frame();
    }
    ++blows;
    EXPECT_NEAR(wall.tempo, std::min(blowing, 0.8 + 1.0 / 60), 1.5 / 60) << "the wall counts every blow";
    p.seconds(1.5);  // it lands before the wall
    EXPECT_LT(box.position().x, piece.position().x) << blows;
  }
  EXPECT_GE(blowing, 0.7 - 1e-6);
  EXPECT_GE(blows, 3);
  EXPECT_FALSE(piece.get<te::RigidBody>()->isKinematic);
  EXPECT_TRUE(p.area("Muralha/squebra").activeSelf());
  // The wall comes down: its top pieces end up low, and the way on is open.
  EXPECT_LT(piece.position().y, 1.5f);
  p.place(kArea + 61.5f, 0.3f);
  te::ScriptEvent jump;
  jump.verb = te::ScriptEvent::Verb::Press;
  jump.key = te::Key::Space;
  p.input({Play::key(true, te::Key::D)});
  for (int i = 0; i < 8 && p.x() < kArea + 67; ++i) {
    p.input({jump});
    p.seconds(0.7);
  }
  EXPECT_GT(p.x(), kArea + 67) << "over the rubble";
}

TEST(MechanismsPlay, TouchingTheLiveCableKillsAndTheStageRestartsThreeAndAHalfSecondsLater) {
  Play p("cable");
  p.place(kArea + 48.6f, 0.3f);
  ASSERT_TRUE(p.walk(te::Key::D, 2, [] { return !Jogador::vivo; }));
  EXPECT_LE(te::distance(p.player()->position(), p.area("Cabo").position()), 1.f);
  const int loads = p.world().scenes().loadsPerformed();
  p.seconds(3.4);
  EXPECT_EQ(p.world().scenes().loadsPerformed(), loads);
  p.seconds(0.2);
  EXPECT_EQ(p.world().scenes().loadsPerformed(), loads + 1);
  p.frame();
  EXPECT_TRUE(Jogador::vivo);
}

TEST(MechanismsPlay, TheBrokenGlassKillsByTouchAndTheBodyFallsDown) {
  Play p("glass");
  te::Object& spine = p.obj("PlayerArea/Player/coluna");
  p.place(kArea + 42.2f, 0.3f);
  ASSERT_TRUE(p.walk(te::Key::D, 2, [] { return !Jogador::vivo; }));
  // At the glass (44), not at the live cable further on (50.5, reach 2).
  EXPECT_NEAR(p.x(), kArea + 44, 1.0f) << "he died where the glass lies";
  const float standing = spine.position().y;
  p.seconds(2);
  EXPECT_LT(spine.position().y, standing - 0.5f) << "the body lies down";
  EXPECT_EQ(p.jog().boneco->parent(), &spine);
}

TEST(MechanismsPlay, CuttingThePowerMakesTheCableSafe) {
  Play p("power");
  p.place(kArea + 46.6f, 0.3f);
  p.input({Play::click(1040, 300)});
  ASSERT_TRUE(p.runUntil(1, [&] { return !p.area("Cabo").activeSelf(); }));
  p.seconds(2);
  EXPECT_TRUE(p.walk(te::Key::D, 3, [&] { return p.x() > kArea + 52; }));
  EXPECT_TRUE(Jogador::vivo);
}

TEST(MechanismsPlay, TheVanEndsTheStageOnlyAfterTheLastGarage) {
  Play p("van");
  // Before the last garage the van is only a floor.
  p.place(kArea + 105, 0.8f);
  p.seconds(1);
  EXPECT_TRUE(Jogador::vivo);
  EXPECT_FALSE(p.jog().final1);
  p.place(kArea + 97.3f, 0.3f);
  p.input({Play::click(1040, 300)});
  ASSERT_TRUE(p.runUntil(1, [] { return AtivarBotao::fimdecena; }));
  te::Object& gate = p.area("UltimaGaragem/trilho/portao");
  ASSERT_TRUE(p.runUntil(4, [&] { return gateLocal(gate) > 0.4f; }));
  EXPECT_TRUE(p.area("UltimaGaragem/trilho/portao/som").activeSelf()) << "the last garage's motor hums on";
  p.seconds(0.5);
  ASSERT_TRUE(p.walk(te::Key::D, 5, [&] { return p.jog().final1; }));
  EXPECT_FALSE(Jogador::vivo);
  EXPECT_GT(p.x(), kArea + 102.5f);
}

}  // namespace
