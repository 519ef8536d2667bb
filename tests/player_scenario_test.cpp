// The player in the sandbox, driven by scripts through a whole session.
#include <gtest/gtest.h>

#include "engine/render/particles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/session.h"
#include "engine/physics/physics.h"
#include "game/objects/cond_move.h"
#include "game/player/touch_script.h"
#include "player_fixture.h"
#include "scenario.h"

using namespace tressidor;

namespace {

// A headless sandbox session running `script`.
struct Sandbox : testutil::ScenarioRun {
  Sandbox(const std::string& name, const std::string& script) : ScenarioRun("player_" + name, script) {
    dismissTitleMenu();  // as after start was pressed earlier in the launch
  }
  Jogador* jog() { return player()->get<Jogador>(); }
  float x() { return player()->position().x; }
};

using testutil::traceValue;

}  // namespace

// Whether the watched object `name` is active in a trace line.
bool watchedActive(const std::string& line, const std::string& name) {
  size_t at = line.find("\"" + name + "\"");
  if (at == std::string::npos) return false;
  return line.find("\"active\":true", at) == line.find("\"active\"", at);
}

TEST(PlayerSandbox, WalksThenRunsThenJumpsFromTheCommandLine) {
  REQUIRE_PHYSICS();
  // The sandbox's own gravity and the player's take-off speed.
  float g = 0, v0 = 0;
  {
    Sandbox probe("cli_probe", "");
    g = -probe.world().system<te::PhysicsWorld>()->gravity().y;
    v0 = probe.jog()->CalculateJumpVerticalSpeed();
  }
  ASSERT_GT(g, 0.f);
  auto dir = testutil::scratchDir("player_cli");
  std::string trace = (dir / "trace.jsonl").string();
  // By name: the player leaves the area's hierarchy once the elevator rider
  // sees concrete underfoot, and these names are his alone.
  const std::string sons = "";
  std::string cmd = std::string(TRESSIDOR_BINARY) + " --headless --scene Sandbox --script " + TRESSIDOR_TEST_DATA +
                    "/player_walk_jump.script --trace " + trace + " --data-dir " + (dir / "data").string() +
                    " --watch " + sons + "scolide," + sons + "scolide2," + sons + "scolideconcreto," + sons +
                    "scolide2concreto";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(trace);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GT(lines.size(), 300u);
  auto at = [&](double t) -> const std::string& {
    for (const auto& l : lines)
      if (traceValue(l, "time") >= t) return l;
    return lines.back();
  };
  auto speed = [&](double t0, double t1) {
    return (traceValue(at(t1), "player", 0) - traceValue(at(t0), "player", 0)) / (t1 - t0);
  };
  EXPECT_NEAR(speed(0.5, 1.3), 4.0, 0.3);  // walking
  EXPECT_NEAR(speed(2.0, 2.9), 5.0, 0.3);  // running
  double rest = traceValue(at(2.9), "player", 1);
  bool jumped = false;
  double apex = rest, touchDown = -1;
  bool hard = false, light = false;
  double prevContador = 1;
  for (const auto& l : lines) {
    if (traceValue(l, "time") < 3.0) continue;
    jumped = jumped || traceValue(l, "Jogador.pulo") == 1;
    apex = std::max(apex, traceValue(l, "player", 1));
    double c = traceValue(l, "Jogador.contador");
    if (jumped && prevContador == 0 && c == 1 && touchDown < 0) {
      touchDown = traceValue(l, "Jogador.tnochao");
      hard = watchedActive(l, sons + "scolide2") || watchedActive(l, sons + "scolide2concreto");
      light = watchedActive(l, sons + "scolide") || watchedActive(l, sons + "scolideconcreto");
    }
    prevContador = c;
  }
  EXPECT_TRUE(jumped);
  // Free flight from the take-off speed, plus what the 0.1 s hold adds.
  const double free = v0 * v0 / (2 * g);
  EXPECT_GT(apex - rest, free - 0.2);
  EXPECT_LT(apex - rest, free + 0.1 * v0 + 0.1);
  // Up and down at the take-off speed; on the sandbox's flat ground that is a light landing.
  EXPECT_GT(touchDown, 2 * v0 / g - 0.1);
  EXPECT_LT(touchDown, 2 * v0 / g + 0.15);
  EXPECT_LE(touchDown, 1.0);
  ASSERT_GT(touchDown, 0.2);
  EXPECT_EQ(hard, touchDown > 1.0) << touchDown;
  EXPECT_EQ(light, touchDown <= 1.0) << touchDown;
  std::filesystem::remove_all(dir);
}

TEST(PlayerSandbox, WallSneakingAndStumbling) {
  REQUIRE_PHYSICS();
  Sandbox s("walls", "0.5 hold A\n");
  s.seconds(4);
  EXPECT_GT(s.x(), -4.0f + 0.3f);  // the wall's face is at x -4
  EXPECT_LT(s.x(), -2.5f);
  EXPECT_FALSE(CondMove::condEsquerda);

  Sandbox f("sneak", "1.0 hold D\n");
  f.place(19.5f, 0.2f);
  EXPECT_TRUE(Jogador::furtivo);
  f.seconds(0.6);
  EXPECT_TRUE(f.jog()->animador->isPlaying("Furtivo_Corre"));
  EXPECT_EQ(f.jog()->vel, 4.f);

  // Left Control switches stealth on where the ground does not switch it off
  // again at once: in the water, not on earth or concrete.
  Sandbox c("control", "0.6 press LeftControl\n0.7 hold D\n");
  c.place(16.5f, 0.2f);
  EXPECT_FALSE(Jogador::furtivo);
  c.seconds(0.4);
  EXPECT_TRUE(Jogador::furtivo);
  EXPECT_TRUE(c.jog()->naagua);
  EXPECT_TRUE(c.jog()->animador->isPlaying("Furtivo_Corre"));
  EXPECT_EQ(c.jog()->vel, 4.f);
  Sandbox e("control_earth", "0.6 press LeftControl\n");
  e.seconds(0.7);
  EXPECT_FALSE(Jogador::furtivo);

  Sandbox t("stumble", "0.5 hold D\n");
  t.place(21.8f, 0.2f);
  bool stumbled = false;
  for (int i = 0; i < 60; ++i) {
    t.seconds(1.0 / 60);
    stumbled = stumbled || (Jogador::tropica && t.jog()->animador->isPlaying("Tropeco"));
  }
  EXPECT_TRUE(stumbled);
}

TEST(PlayerSandbox, LedgesGiveALightAndAHardLanding) {
  REQUIRE_PHYSICS();
  struct Case {
    float x, top;  // where the player starts, and the ledge's top
    const char* clip;
  };
  // The low ledge's right edge is at x 29.5, the high one's at 42.2; the ground below tops at 0.02.
  for (const Case& c : {Case{29.0f, 1.12f, "Colide_Leve"}, Case{41.5f, 12.12f, "Colide_Longo"}}) {
    te::resetSharedState();
    Sandbox s(c.clip, "0.6 hold D\n");
    s.world().app().drawn = true;  // the dust is there to be drawn
    s.place(c.x, c.top + 0.15f);
    ASSERT_NEAR(s.player()->position().y, c.top + 0.1f, 0.01f) << c.clip;
    const float g = -s.world().system<te::PhysicsWorld>()->gravity().y;
    bool landed = false, left = false;
    for (int i = 0; i < 240 && !landed; ++i) {
      s.seconds(1.0 / 60);
      left = left || Jogador::contador == 0;
      landed = left && Jogador::animaqueda;
    }
    ASSERT_TRUE(landed) << c.clip;
    // The probe loses the ground over the edge and finds it 0.26 below the
    // root, so the air time is the fall from the ledge less that reach.
    const float drop = c.top - 0.02f - 0.16f;
    EXPECT_NEAR(Jogador::tnochao, std::sqrt(2 * drop / g), 0.06f) << c.clip;
    EXPECT_EQ(Jogador::tnochao > 1.0f, std::string(c.clip) == "Colide_Longo") << Jogador::tnochao;
    EXPECT_TRUE(s.jog()->animador->isPlaying(c.clip)) << c.clip << " after " << Jogador::tnochao;
    EXPECT_LT(s.player()->position().y, 0.02f + 0.26f) << c.clip;
    // A hard landing throws up dust at his feet; a light one does not.
    s.seconds(0.1);
    size_t dust = 0;
    for (auto& o : s.world().objects())
      if (o->name == "poeira" && o->activeInHierarchy())
        if (auto* p = o->get<te::Particles>()) dust += p->particles().size();
    EXPECT_EQ(dust > 0, std::string(c.clip) == "Colide_Longo") << c.clip << ": " << dust << " dust particles";
  }
}

TEST(PlayerSandbox, JumpsUpTheStepsToTheHighLedge) {
  REQUIRE_PHYSICS();
  // Right held, a jump every 1.25 s: each jump lands on the next step.
  std::string script = "0.5 hold D\n";
  for (int i = 0; i < 12; ++i) script += std::to_string(0.7 + 1.25 * i) + " press Space\n";
  Sandbox s("steps", script);
  s.place(30.0f, 0.17f);
  float highest = 0;
  for (int i = 0; i < 60 * 16 && s.x() < 41.5f; ++i) {
    s.seconds(1.0 / 60);
    highest = std::max(highest, s.player()->position().y);
  }
  EXPECT_GE(s.x(), 41.5f);
  EXPECT_NEAR(s.player()->position().y, 12.22f, 0.02f);
  EXPECT_LT(highest, 12.22f + 1.5f);
}

TEST(PlayerSandbox, ALedgeFaceStopsThePlayerWithoutClimbingOrShaking) {
  REQUIRE_PHYSICS();
  // The low ledge's left face is at x 28 and tagged "chao": no wall probe
  // stops the player, only the face itself.
  Sandbox s("face", "0.5 hold D\n");
  s.place(26.0f, 0.17f);
  s.seconds(1.5);
  const te::Vec3 at = s.player()->position();
  EXPECT_NEAR(at.x, 28.0f - 0.3f, 0.01f);
  EXPECT_NEAR(at.y, 0.12f, 0.005f);
  float lo = at.x, hi = at.x, top = at.y;
  for (int i = 0; i < 60; ++i) {
    s.seconds(1.0 / 60);
    lo = std::min(lo, s.x());
    hi = std::max(hi, s.x());
    top = std::max(top, s.player()->position().y);
  }
  EXPECT_LT(hi - lo, 1e-3f);
  EXPECT_LT(top - at.y, 1e-3f);
  // Held input against a face still counts as running.
  EXPECT_EQ(Jogador::contador, 1);
  EXPECT_TRUE(s.jog()->animador->isPlaying("Correndo20"));
}

TEST(PlayerSandbox, JumpsOntoTheLowLedge) {
  REQUIRE_PHYSICS();
  Sandbox s("onto", "0.5 hold D\n0.6 press Space\n1.3 release D\n");
  s.place(27.0f, 0.17f);
  s.seconds(1.5);
  EXPECT_GT(s.x(), 28.0f);
  EXPECT_NEAR(s.player()->position().y, 1.22f, 0.02f);
  EXPECT_EQ(Jogador::contador, 1);
}

TEST(PlayerSandbox, ButtonPressAndRopePullOnTheirSpots) {
  REQUIRE_PHYSICS();
  Sandbox s("button", "1.0 call Player Jogador Apertabotao\n");
  s.place(24.0f, 0.2f);
  EXPECT_TRUE(te::isActive(s.jog()->botao));
  s.seconds(0.6);
  EXPECT_TRUE(Jogador::apertabotao);
  s.seconds(2.0);
  EXPECT_FALSE(Jogador::apertabotao);

  Sandbox r("rope", "1.0 call Player Jogador ApertabotaCorda\n");
  r.place(26.0f, 0.2f);
  EXPECT_TRUE(te::isActive(r.jog()->botaocorda));
  float y0 = r.jog()->cordaobj->localPosition().y;
  r.seconds(4.5);
  EXPECT_TRUE(r.jog()->puxacorda);
  EXPECT_NEAR(r.jog()->cordaobj->localPosition().y, y0 + 0.8f, 0.05f);
  r.seconds(4.0);
  EXPECT_FALSE(r.jog()->puxacorda);
  EXPECT_FALSE(te::isActive(r.jog()->botaocorda));  // the rope is up: no prompt
}

TEST(PlayerSandbox, TouchButtonsDriveTheSameMoves) {
  REQUIRE_PHYSICS();
  Sandbox probe("buttons", "");
  auto* ts = probe.world().find("StageUi/Controles")->get<TouchScript>();
  ASSERT_NE(ts, nullptr);
  probe.seconds(0.1);
  te::Vec2 right = ts->posbotao2, jump = ts->posbotao3;
  char script[256];
  std::snprintf(script, sizeof script, "0.5 touch 1 down %g %g\n2.5 touch 1 up\n3.0 touch 2 down %g %g\n3.1 touch 2 up\n",
                right.x, right.y, jump.x, jump.y);
  Sandbox s("touch", script);
  s.seconds(1.0);
  EXPECT_TRUE(TouchScript::direita);
  float x0 = s.x();
  s.seconds(0.5);
  EXPECT_NEAR((s.x() - x0) / 0.5, 4.0, 0.4);
  s.seconds(1.6);
  EXPECT_FALSE(TouchScript::direita);
  bool jumped = false;
  for (int i = 0; i < 30; ++i) {
    s.seconds(1.0 / 60);
    jumped = jumped || Jogador::pulo;
  }
  EXPECT_TRUE(jumped);
}

TEST(PlayerSandbox, TheDogKillsAndTheStageRestarts) {
  REQUIRE_PHYSICS();
  Sandbox s("dog", "0.5 hold D\n");
  te::Object& dog = s.world().create("Cachorro");
  dog.tag = "cachorro";
  dog.setPosition(te::Vec3(3, 0.8f, 0));
  dog.add<te::BoxCollider>().size = te::Vec3(0.6f, 1.2f, 1);
  double died = -1;
  for (int i = 0; i < 600 && died < 0; ++i) {
    s.seconds(1.0 / 60);
    if (!Jogador::vivo) died = s.session().secondsRun();
  }
  ASSERT_GT(died, 0);
  EXPECT_TRUE(te::isActive(s.jog()->fundomorte));
  int loads = s.world().scenes().loadsPerformed();
  s.seconds(3.4);
  EXPECT_EQ(s.world().scenes().loadsPerformed(), loads);
  s.seconds(0.2);
  EXPECT_EQ(s.world().scenes().loadsPerformed(), loads + 1);
  EXPECT_EQ(s.world().scenes().currentName(), "1");
  EXPECT_EQ(s.session().prefs().getInt("fazeatual1"), 0);
  s.seconds(0.1);
  EXPECT_TRUE(Jogador::vivo);
}
