// Boxes and traversal with the real player in the sandbox, driven by scripts:
// the whole grab, the suction transport, the ladder, the ledge climb, the
// slide and the elevator.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/session.h"
#include "scenario.h"
#include "engine/animation/animation.h"
#include "engine/physics/physics.h"
#include "game/objects/caixa.h"
#include "game/objects/deslize.h"
#include "game/objects/escada.h"
#include "game/objects/pega_caixa.h"
#include "game/objects/suporte_subir.h"
#include "game/player/jogador.h"

using namespace tressidor;

namespace {

// A headless session on one of the boxes sandbox scenes, playing a script
// (a file in the test data, or script text).
struct Play : testutil::ScenarioRun {
  Play(const std::string& name, const std::string& scene, const std::string& script, bool scriptIsFile = true)
      : ScenarioRun("boxes_" + name, testutil::dataScene(scene, scriptIsFile ? script : ""), scriptIsFile ? "" : script) {
    dismissTitleMenu();
  }
  Jogador& jog() { return *player()->get<Jogador>(); }
  // Runs frames until `until` holds or `seconds` pass; true when it held.
  bool runUntil(double seconds, const std::function<bool()>& until) {
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
      frame();
      if (until()) return true;
    }
    return false;
  }
  void run(double seconds) {
    runUntil(seconds, [] { return false; });
  }
};

TEST(BoxesPlay, TheWholeGrabFromTheButtonToTheDropAndRegrowth) {
  Play p("grab", "boxes_sandbox.json",
         "0.0 hold D\n0.5 release D\n1.0 hold RightShift\n2.2 hold D\n3.6 release D\n", false);
  te::Object& box = p.obj("BoxArea/Caixa");
  Caixa& c = *box.get<Caixa>();
  te::Object& button = p.obj("StageUi/objetos/BotaoPega");
  te::Object& carried = p.obj("PlayerArea/Player/boneco/colisorcaixa");
  const float startX = box.position().x;

  // In front of the box the grab button shows.
  ASSERT_TRUE(p.runUntil(0.95, [&] { return button.activeSelf(); }));
  EXPECT_TRUE(PegaCaixa::raio);
  EXPECT_FALSE(PegaCaixa::pega);
  ASSERT_TRUE(p.runUntil(1.2, [] { return PegaCaixa::pega; }));  // the press at 1.0 s

  // The grab clip, the attach at 0.3 s of it, the carried-box collider at 0.4 s.
  EXPECT_TRUE(p.runUntil(0.1, [&] { return p.jog().animador->isPlaying("Pega_Caixa"); }));
  ASSERT_TRUE(p.runUntil(0.5, [&] { return c.ir; }));
  EXPECT_GE(Jogador::tanimcaixa, 0.3f);
  EXPECT_LT(Jogador::tanimcaixa, 0.3f + 2.f / 60);
  EXPECT_EQ(PegaCaixa::ncaixa, 1);
  EXPECT_FALSE(carried.activeSelf());
  ASSERT_TRUE(p.runUntil(0.5, [&] { return carried.activeSelf(); }));
  EXPECT_GE(p.obj("PlayerArea/Player/pegacaixa").get<PegaCaixa>()->tempo, 0.4f);
  p.run(0.4);
  EXPECT_EQ(box.parent(), &p.obj("PlayerArea/Player/boneco/mao"));

  // Carried along while walking right.
  p.run(1.6);
  EXPECT_GT(box.position().x, startX + 1.5f);
  EXPECT_GT(box.position().y, 0.6f);
  EXPECT_TRUE(PegaCaixa::pega);

  // No finger and no Shift: let go only while the release test passes.
  te::Object& lado = p.obj("PlayerArea/Player/boneco/lado");
  te::Vec3 carryPlace = lado.localPosition();
  lado.setLocalPosition(carryPlace + te::Vec3(0, 0, 2));
  te::ScriptEvent up;
  up.verb = te::ScriptEvent::Verb::Release;
  up.key = te::Key::RightShift;
  up.time = 0;
  p.session().script()->setEvents({up});
  p.run(0.3);
  EXPECT_FALSE(PegaCaixa::ok);
  EXPECT_TRUE(PegaCaixa::pega);
  lado.setLocalPosition(carryPlace);
  p.frame();
  p.frame();
  EXPECT_FALSE(PegaCaixa::pega);

  // Dropped where the hand held it; it falls and its collider grows back.
  EXPECT_EQ(box.parent(), nullptr);
  EXPECT_FALSE(box.get<te::RigidBody>()->isKinematic);
  EXPECT_FALSE(carried.activeSelf());
  EXPECT_LT(c.colisor->size.x, 0.2f);
  ASSERT_TRUE(p.runUntil(1.0, [&] { return c.colisor->size.x >= 1.f; }));
  EXPECT_EQ(PegaCaixa::ncaixa, 0);
}

TEST(BoxesPlay, TheLaunchedBoxIsDrawnInPassedThroughAndBlownOut) {
  Play p("suction", "boxes_sandbox_suction.json", "boxes_suction.script");
  te::Object& box = p.obj("BoxArea/CaixaLancada");
  te::Object& in = p.obj("BoxArea/Sugador/sugada1");
  te::Object& out = p.obj("BoxArea/Sugador/sugada2");
  te::Vec3 outlet = p.obj("BoxArea/Sugador/segue2").position();
  ASSERT_TRUE(p.runUntil(3.0, [&] { return in.activeSelf(); }));  // drawn in
  EXPECT_FALSE(out.activeSelf());
  ASSERT_TRUE(p.runUntil(1.0, [] { return Caixa::ok; }));
  int blownFrames = 0;
  float leftAt = 0;
  while (Caixa::ok && blownFrames < 120) {
    EXPECT_TRUE(out.activeSelf());
    EXPECT_GE(box.position().x, outlet.x - 1e-3f);
    p.frame();
    ++blownFrames;
    leftAt = box.position().x;
  }
  EXPECT_NEAR(blownFrames / 60.0, 0.3, 0.04);
  EXPECT_GT(leftAt, outlet.x + 4.5f);
  EXPECT_FALSE(in.activeSelf());
  EXPECT_NEAR(box.position().z, 0.f, 1e-4f);
  // It lands farther on and stays put.
  p.run(1.5);
  EXPECT_GT(box.position().x, outlet.x + 4.5f);
  EXPECT_LT(box.position().y, 1.0f);
  EXPECT_FALSE(Caixa::ok);
}

TEST(BoxesPlay, LadderBoardedAtTheFootClimbedToTheTopAndLeftOnTheGround) {
  Play p("ladder", "boxes_sandbox_ladder.json", "boxes_ladder.script");
  Escada& e = *p.obj("BoxArea/Escada/escada").get<Escada>();
  te::Object& controls = p.obj("StageUi/objetos/ControlesEscada");  // the sandbox's climb controls
  ASSERT_TRUE(p.runUntil(0.3, [&] { return controls.activeInHierarchy(); }));
  EXPECT_FALSE(Jogador::naescada);
  ASSERT_TRUE(p.runUntil(0.5, [] { return Jogador::naescada; }));
  EXPECT_TRUE(p.jog().animador->isPlaying("SubirEscada") || p.runUntil(0.1, [&] {
    return p.jog().animador->isPlaying("SubirEscada");
  }));
  // Up to the top stop.
  ASSERT_TRUE(p.runUntil(3.0, [] { return Jogador::para; }));
  EXPECT_LT(te::distance(p.player()->position(), e.posfim->position()), 0.1f);
  EXPECT_TRUE(Jogador::naescada);
  float top = p.player()->position().y;
  p.run(0.5);
  EXPECT_NEAR(p.player()->position().y, top, 1e-3f);  // holds there, up still held
  EXPECT_TRUE(p.jog().animador->isPlaying("ParadoEscada"));
  // Down until the ground ends the ladder.
  ASSERT_TRUE(p.runUntil(5.0, [] { return !Jogador::naescada; }));  // down is held from 4.0 s
  EXPECT_EQ(Jogador::contador, 1);
  EXPECT_LT(p.player()->position().y, 0.5f);
  p.run(0.3);
  EXPECT_FALSE(Jogador::naescada);
  EXPECT_FALSE(p.player()->get<te::RigidBody>()->isKinematic);
}

TEST(BoxesPlay, TheLedgeIsClimbedInTwoGlides) {
  Play p("ledge", "boxes_sandbox_ledge.json", "boxes_ledge.script");
  SuporteSubir& s = *p.obj("BoxArea/Suporte").get<SuporteSubir>();
  ASSERT_TRUE(p.runUntil(1.5, [] { return Jogador::sobe; }));
  EXPECT_TRUE(s.parte1);
  float x0 = p.player()->position().x;
  ASSERT_TRUE(p.runUntil(3.0, [&] { return s.parte2; }));
  // The first glide went up the face, the second goes over the top.
  EXPECT_NEAR(p.player()->position().x, x0, 0.1f);
  EXPECT_GT(p.player()->position().y, 1.0f);
  ASSERT_TRUE(p.runUntil(3.0, [] { return !Jogador::sobe; }));
  p.run(0.8);
  te::Vec3 at = p.player()->position();
  EXPECT_GT(at.x, 45 + 36.5f + 0.3f);
  EXPECT_NEAR(at.y, 1.52f + 0.1f, 0.1f);
  EXPECT_EQ(Jogador::contador, 1);
  EXPECT_FALSE(p.player()->get<te::RigidBody>()->isKinematic);
}

TEST(BoxesPlay, TheSlopeSlidesThePlayerIntoAHardLanding) {
  Play p("slide", "boxes_sandbox_ledge.json", "0.5 hold D\n1.0 release D\n", false);
  p.player()->setPosition(te::Vec3(45 + 37.4f, 1.7f, 0));
  ASSERT_TRUE(p.runUntil(1.5, [] { return Deslize::desliza; }));
  float x0 = p.player()->position().x;
  EXPECT_TRUE(p.runUntil(0.2, [&] { return p.jog().animador->isPlaying("Deslize"); }));
  ASSERT_TRUE(p.runUntil(2.0, [] { return !Deslize::desliza; }));
  EXPECT_NEAR(p.player()->position().x - x0, 5 * 1.2f, 0.6f);
  ASSERT_TRUE(p.runUntil(1.0, [&] { return p.jog().animador->isPlaying("Colide_Longo"); }));
  EXPECT_TRUE(Jogador::animaqueda);
}

TEST(BoxesPlay, ThePlayerRidesTheElevatorFloorAndStepsOffOnTheExit) {
  Play p("elevator", "boxes_sandbox_ladder.json", "0.6 hold D\n2.0 release D\n", false);
  te::Object& floor = p.obj("BoxArea/Elevador/piso");
  p.player()->setPosition(floor.position() + te::Vec3(-0.5f, 0.25f, 0));
  ASSERT_TRUE(p.runUntil(0.5, [&] { return p.player()->parent() == &floor; }));
  // Walking right, off the floor onto the exit ground: free again.
  ASSERT_TRUE(p.runUntil(2.0, [&] { return p.player()->parent() == nullptr; }));
  EXPECT_GT(p.player()->position().x, floor.position().x + 0.9f);
}

TEST(BoxesPlay, TheElevatorCarriesItsRiderUpToTheLanding) {
  Play p("lift", "boxes_sandbox_ladder.json", "6.2 hold A\n7.4 release A\n", false);
  te::Object& floor = p.obj("BoxArea/Elevador/piso");
  p.player()->setPosition(floor.position() + te::Vec3(0, 0.25f, 0));
  ASSERT_TRUE(p.runUntil(0.5, [&] { return p.player()->parent() == &floor; }));
  // Up with the floor, still its child.
  p.run(6.0 - 0.5);  // the floor is up from 5.5 s to 8.5 s
  EXPECT_EQ(p.player()->parent(), &floor);
  EXPECT_NEAR(p.player()->position().y, 3.02f + 0.1f, 0.1f);
  // Walking left onto the landing ("sai") sets him free up there.
  ASSERT_TRUE(p.runUntil(1.5, [&] { return p.player()->parent() == nullptr; }));
  p.run(0.5);
  EXPECT_NEAR(p.player()->position().y, 3.02f + 0.1f, 0.1f);
  EXPECT_LT(p.player()->position().x, floor.position().x - 0.9f);
}

TEST(BoxesPlay, TheElevatorComingDownShovesThePlayerOutOfItsPitNeverThroughTheGround) {
  // The floor (x 98.05..99.95) is up; the player stands in the open pit
  // under it, or at its edge, and it comes down on him.
  const struct {
    float x;
    float endsX;  // beside the floor on the nearer side
  } cases[] = {{98.4f, 97.74f}, {99.0f, 97.74f}, {99.5f, 100.26f}, {100.1f, 100.26f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    Play p("crush", "boxes_sandbox_ladder.json", "", false);
    te::Object& floor = p.obj("BoxArea/Elevador/piso");
    ASSERT_TRUE(p.runUntil(8.0, [&] { return floor.position().y > 2.9f; }));
    p.player()->setPosition(te::Vec3(c.x, 0.12f, 0));
    float lowest = 1;
    ASSERT_FALSE(p.runUntil(7.0, [&] {
      lowest = std::min(lowest, p.player()->position().y);
      return false;
    }));
    EXPECT_NEAR(floor.position().y, -0.08f, 1e-3f) << "the floor is down";
    EXPECT_GT(lowest, 0.05f);
    EXPECT_NEAR(p.player()->position().y, 0.12f, 0.03f);
    EXPECT_NEAR(p.player()->position().x, c.endsX, 0.1f);
  }
}

TEST(BoxesPlay, ARiderWhoDropsOffTheRaisedFloorIntoThePitIsFreedThereNotDraggedDown) {
  Play p("pitdrop", "boxes_sandbox_ladder.json", "", false);
  te::Object& floor = p.obj("BoxArea/Elevador/piso");
  ASSERT_TRUE(p.runUntil(8.0, [&] { return floor.position().y > 2.9f; }));
  p.player()->setPosition(floor.position() + te::Vec3(0, 0.25f, 0));
  ASSERT_TRUE(p.runUntil(0.5, [&] { return p.player()->parent() == &floor; }));
  // Off the edge and down into the open pit, as a jump off it ends.
  p.player()->setPosition(te::Vec3(floor.position().x, 0.5f, 0));
  ASSERT_TRUE(p.runUntil(1.0, [&] { return p.player()->parent() == nullptr; }));
  float lowest = 1;
  p.runUntil(7.0, [&] {
    lowest = std::min(lowest, p.player()->position().y);
    return false;
  });
  EXPECT_NEAR(floor.position().y, -0.08f, 1e-3f) << "the floor is down";
  EXPECT_GT(lowest, 0.05f);
  EXPECT_NEAR(p.player()->position().y, 0.12f, 0.03f);
}

// The scripts the scene format documents, run through the game binary with a
// trace and watched objects, as a designer would run them.
double traceNumber(const std::string& line, const std::string& key, int index = -1) {
  size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return NAN;
  at += key.size() + 3;
  if (line.compare(at, 4, "true") == 0) return 1;
  if (line.compare(at, 5, "false") == 0) return 0;
  if (index >= 0) {
    if (line[at] == '{') at = line.find("\"position\":", at) + 11;  // a watched object
    ++at;                                                           // '['
    for (int i = 0; i < index; ++i) at = line.find(',', at) + 1;
  }
  return std::strtod(line.c_str() + at, nullptr);
}

std::vector<std::string> runTraced(const std::string& scene, const std::string& script, const std::string& watch) {
  auto dir = testutil::scratchDir("boxes_cli_" + script);
  std::string trace = (dir / "trace.jsonl").string();
  std::string cmd = std::string(TRESSIDOR_BINARY) + " --headless --scene-file " + testutil::testData(scene) +
                    " --script " + testutil::testData(script) + " --trace " + trace + " --data-dir " +
                    (dir / "data").string() + " --watch " + watch + " >/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(trace);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::filesystem::remove_all(dir);
  return lines;
}

TEST(BoxesScripts, ShowTheCarryTheLadderTheLedgeAndTheBlowInTheirTraces) {
  {  // A box carried from the floor onto the shelf.
    // A loose box leaves its parent, so it is watched by its name.
    auto lines = runTraced("boxes_sandbox.json", "boxes_carry.script", "Caixa");
    ASSERT_GT(lines.size(), 200u);
    double x0 = traceNumber(lines.front(), "Caixa", 0);
    double x1 = traceNumber(lines.back(), "Caixa", 0);
    double y1 = traceNumber(lines.back(), "Caixa", 1);
    bool carried = false;
    for (const auto& l : lines) carried = carried || traceNumber(l, "PegaCaixa.ncaixa") == 1;
    EXPECT_TRUE(carried);
    EXPECT_GT(x1, 45 + 5.25);  // over the shelf
    EXPECT_GT(x1 - x0, 3.0);
    EXPECT_NEAR(y1, 0.62 + 0.3, 0.1);  // resting on it
  }
  {  // A ladder climbed to its top.
    auto lines = runTraced("boxes_sandbox_ladder.json", "boxes_ladder.script", "BoxArea/Escada/escada/posfim");
    bool top = false;
    for (const auto& l : lines)
      top = top || (traceNumber(l, "Jogador.para") == 1 && traceNumber(l, "Jogador.naescada") == 1 &&
                    std::abs(traceNumber(l, "player", 1) - traceNumber(l, "BoxArea/Escada/escada/posfim", 1)) < 0.1);
    EXPECT_TRUE(top);
  }
  {  // A ledge climbed.
    auto lines = runTraced("boxes_sandbox_ledge.json", "boxes_ledge.script", "BoxArea/Suporte");
    bool climbing = false;
    for (const auto& l : lines) climbing = climbing || traceNumber(l, "Jogador.sobe") == 1;
    EXPECT_TRUE(climbing);
    EXPECT_EQ(traceNumber(lines.back(), "Jogador.sobe"), 0);
    EXPECT_NEAR(traceNumber(lines.back(), "player", 1), 1.62, 0.1);
  }
  {  // A box blown out of the suction transport, Caixa.ok true for about 0.3 s.
    auto lines = runTraced("boxes_sandbox_suction.json", "boxes_suction.script", "CaixaLancada");
    double first = -1, last = -1;
    for (const auto& l : lines)
      if (traceNumber(l, "Caixa.ok") == 1) {
        if (first < 0) first = traceNumber(l, "time");
        last = traceNumber(l, "time");
      }
    ASSERT_GE(first, 0);
    EXPECT_NEAR(last - first + 1.0 / 60, 0.3, 0.04);
    EXPECT_GT(traceNumber(lines.back(), "CaixaLancada", 0), 45 + 13.5 + 4.5);
  }
}

}  // namespace

// Every ladder of the game's scenes, climbed from its foot a while and then
// down again: the player never goes below the height of its foot marker, and
// the ground there ends the ladder and takes him back, dynamic again.
TEST(BoxesPlay, EveryLadderOfTheScenesLetsThePlayerDownOntoTheGroundAtItsFoot) {
  const char* script = "0.4 hold W\n1.4 release W\n1.4 hold S\n6 release S\n";
  for (const char* scene : {"Sandbox", "1", "3"}) {
    // The ladders of the scene, by their place in it.
    std::vector<std::string> ladders;
    {
      testutil::ScenarioRun look(std::string("ladders_") + scene, "", scene);
      ASSERT_TRUE(look.started()) << scene;
      for (te::Component* c : look.world().ofType<Escada>()) ladders.push_back(c->object().path());
    }
    EXPECT_FALSE(ladders.empty()) << scene;
    for (const std::string& path : ladders) {
      const std::string name = std::string(scene) + " " + path;
      te::resetSharedState();
      testutil::ScenarioRun run(std::string("ladder_") + scene, script, scene);
      ASSERT_TRUE(run.started()) << name;
      run.dismissTitleMenu();
      Escada& e = *run.world().find(path)->get<Escada>();
      ASSERT_TRUE(e.base && e.jogador) << name;
      const float foot = e.base->position().y;
      e.jogador->setPosition(e.base->position());
      float lowest = foot, highest = foot;
      for (int i = 0; i < 60 * 6; ++i) {
        run.frame();
        lowest = std::min(lowest, e.jogador->position().y);
        highest = std::max(highest, e.jogador->position().y);
      }
      EXPECT_GT(highest, foot + 1.5f) << name << ": climbed";
      EXPECT_GE(lowest, foot - 0.12f) << name << ": through the ground at its foot";
      EXPECT_FALSE(Jogador::naescada) << name;
      EXPECT_NEAR(e.jogador->position().y, foot, 0.12f) << name << ": standing at its foot";
      EXPECT_FALSE(e.jogador->get<te::RigidBody>()->isKinematic) << name;
    }
  }
}
