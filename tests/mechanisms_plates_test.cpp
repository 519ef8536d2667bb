// Pressure plates and their gates; wall buttons and the scene end.
#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "game/mechanisms/ativador.h"
#include "game/mechanisms/ativar_botao.h"
#include "game/player/jogador.h"
#include "mechanisms_support.h"

namespace {

using mechtest::localY;
using tressidor::Ativador;
using tressidor::Ativador2;
using tressidor::AtivarBotao;
using tressidor::Jogador;

// A single plate at the origin with its two further probe points, a gate
// under a rail 3 high (so local and world heights differ) and its sound.
struct Single : mechtest::MechWorld, ::testing::Test {
  // Members are built in declaration order after the MechWorld base, so the plate must stand
  // before the probe points that hang from it, and the rail before the gate.
  te::Object& plate = make("placa");
  te::Object& add1 = make("add1", te::Vec3(-0.45f, 0, 0), &plate);
  te::Object& add2 = make("add2", te::Vec3(0.45f, 0, 0), &plate);
  te::Object& rail = make("trilho", te::Vec3(5, 2, 0));
  // Rest height of the gate: already past the closing limit near local -0.437, so an unloaded
  // plate leaves it still and silent. In the world it sits at 2 + 3 x -0.45 = 0.65.
  te::Object& gate = make("portao", te::Vec3(0, -0.45f, 0), &rail);
  te::Object& s = make("som", te::Vec3(0.f), &gate);
  Ativador& a = plate.add<Ativador>();
  void SetUp() override {
    rail.setLocalScale(te::Vec3(1, 3, 1));
    a.portao = &gate;
    a.s = &s;
    a.add1 = &add1;
    a.add2 = &add2;
    start();
  }
};

// Two plates 3 apart and a tall gate.
struct Pair : mechtest::MechWorld, ::testing::Test {
  // With probe points 0.45 to each side, the first plate covers x -0.45 to 0.45 and the second
  // 2.55 to 3.45, so the small blocks used below load one plate without touching the other's rays.
  te::Object& plate = make("placa1");
  te::Object& plate2 = make("placa2", te::Vec3(3, 0, 0));
  // No parent here, so local and world heights agree. At 3.0 the gate is already below its closing
  // limit of about 3.12; tests that need it to move lift it first.
  te::Object& gate = make("portao", te::Vec3(6, 3.0f, 0));
  te::Object& s = make("som", te::Vec3(0.f), &gate);
  Ativador2& a = plate.add<Ativador2>();
  void SetUp() override {
    a.caixa2 = &plate2;
    a.portao = &gate;
    a.s = &s;
    a.add1 = &make("add1", te::Vec3(-0.45f, 0, 0), &plate);
    a.add2 = &make("add2", te::Vec3(0.45f, 0, 0), &plate);
    a.add3 = &make("add3", te::Vec3(-0.45f, 0, 0), &plate2);
    a.add4 = &make("add4", te::Vec3(0.45f, 0, 0), &plate2);
    start();
  }
};

TEST_F(Single, StartUpReleasesThePlateAndSilencesTheGate) {
  Single& f = *this;
  f.a.ok = true;
  f.s.setActive(true);
  // SetUp has already run the start-up once, so the state is spoilt by hand and the component's
  // own start is called again to show that it does the clearing.
  f.a.start();
  EXPECT_FALSE(f.a.ok);
  EXPECT_FALSE(f.s.activeSelf());
}

// The dog presses only a plate made for its weight; on such a plate
// everything else counts as on any single plate.
TEST(Plates, WhatPressesEachKindOfPlate) {
  struct Case {
    const char* tag;
    bool single, pair, dogPlate;
  } cases[] = {{"caixa", true, true, true},        {"jogador", true, true, true}, {"caixamov", true, false, true},
               {"cachorro", false, false, true},   {"chao", false, false, false}, {"parede", false, false, false},
               {"Untagged", false, false, false}};
  for (const Case& c : cases) {
    mechtest::MechWorld m;
    te::Object& p1 = m.make("p1");
    te::Object& p2 = m.make("p2", te::Vec3(10, 0, 0));
    Ativador& single = p1.add<Ativador>();
    Ativador2& pair = p2.add<Ativador2>();
    te::Object& p3 = m.make("p3", te::Vec3(20, 0, 0));
    pair.caixa2 = &p3;
    Ativador& dog = m.make("p4", te::Vec3(30, 0, 0)).add<Ativador>();
    dog.cachorro = true;
    m.block("on1", te::Vec3(0, 0.4f, 0), c.tag);
    m.block("on2", te::Vec3(10, 0.4f, 0), c.tag);
    m.block("on3", te::Vec3(20, 0.4f, 0), c.tag);
    m.block("on4", te::Vec3(30, 0.4f, 0), c.tag);
    m.start();
    m.tick(single, 0.02f);
    m.tick(pair, 0.02f);
    m.tick(dog, 0.02f);
    EXPECT_EQ(single.ok, c.single) << c.tag;
    EXPECT_EQ(pair.ok, c.pair) << c.tag;
    EXPECT_EQ(pair.ok2, c.pair) << c.tag << " on the second plate";
    EXPECT_EQ(dog.ok, c.dogPlate) << c.tag << " on the dog's plate";
  }
}

TEST(Plates, EveryGateStartsReleasedAndSilentWhateverTheSceneLeft) {
  mechtest::MechWorld m;
  te::Object& s1 = m.make("som1");
  te::Object& s2 = m.make("som2");
  te::Object& s3 = m.make("som3");
  Ativador& single = m.make("placa").add<Ativador>();
  Ativador2& pair = m.make("placas").add<Ativador2>();
  AtivarBotao& button = m.make("botao").add<AtivarBotao>();
  single.s = &s1;
  single.ok = true;
  pair.s = &s2;
  // Both flags are set because each plate of the pair holds its own state, and start-up has to
  // clear the two separately.
  pair.ok = pair.ok2 = true;
  button.s = &s3;
  m.start();
  EXPECT_FALSE(single.ok);
  EXPECT_FALSE(pair.ok);
  EXPECT_FALSE(pair.ok2);
  EXPECT_FALSE(s1.activeSelf());
  EXPECT_FALSE(s2.activeSelf());
  EXPECT_FALSE(s3.activeSelf());
}

TEST_F(Single, TheFirstRayThatHitsDecidesAndAnOtherTagKeepsTheState) {
  // Something untagged over the plate itself hides a box over a further point.
  te::Object& junk = block("lixo", te::Vec3(0, 0.35f, 0), "Untagged", te::Vec3(0.2f));
  block("caixa", te::Vec3(-0.45f, 0.35f, 0), "caixa", te::Vec3(0.2f));
  tick(a, 0.02f);
  EXPECT_FALSE(a.ok);
  // The same frame is repeated from the pressed state: false stayed false above and true must stay
  // true here, which tells "keeps the state" apart from "releases".
  a.ok = true;
  tick(a, 0.02f);
  EXPECT_TRUE(a.ok);
  // Without the junk the box over `add1` presses it; a ray beyond reach sees nothing.
  junk.setActive(false);
  // Cleared by hand so that the press seen next can only come from the ray over `add1`, not from
  // the value set earlier.
  a.ok = false;
  tick(a, 0.02f);
  EXPECT_TRUE(a.ok);
  // The box's underside is at 0.35 - 0.1 = 0.25. The plate has moved only a few hundredths, so a
  // ray of 0.2 ends short of it, and hitting nothing at all is what releases a plate.
  a.dist = 0.2f;
  tick(a, 0.02f);
  EXPECT_FALSE(a.ok);
}

TEST_F(Single, ThePlateProbesAlongItsOwnUpAxis) {
  // The box spans x 0.2 to 0.4 at the plate's own height, so it lies between the upward rays at x
  // 0 and 0.45 and neither meets it. The empty first frame lifts the plate by 2.5 x 0.02 = 0.05,
  // still within the box's 0.1 above centre, so the turned ray from the middle can hit it.
  block("caixa", te::Vec3(0.3f, 0, 0), "caixa", te::Vec3(0.2f));
  tick(a, 0.02f);
  EXPECT_FALSE(a.ok);
  plate.setRotation(te::eulerDegrees(te::Vec3(0, 0, -90)));  // up now points along +x
  tick(a, 0.02f);
  EXPECT_TRUE(a.ok);
  EXPECT_NEAR(a.fwd.x, 1.f, 1e-5f);
}

TEST_F(Single, PlateTravelStopsOncePastItsLimits) {
  struct Case {
    bool loaded;
    float from, to;  // local heights before and after a 0.1 s frame
  } cases[] = {
      {true, 0.03f, 0.03f - 0.06f},   // sinks at 0.6
      {true, 0.02f, 0.02f - 0.06f},   // 0.02 itself still sinks
      {true, 0.019f, 0.019f},
      {false, 0.19f, 0.19f + 0.25f},  // springs back at 2.5
      {false, 0.2f, 0.2f + 0.25f},
      {false, 0.21f, 0.21f},
  };
  te::Object& load = block("caixa", te::Vec3(0, 0.3f, 0), "caixa", te::Vec3(0.2f));
  for (const Case& c : cases) {
    load.setActive(c.loaded);
    plate.setLocalPosition(te::Vec3(0, c.from, 0));
    // The load follows the plate's start height, keeping its underside 0.15 above it in each row;
    // otherwise the reach of the ray, not the travel limit, could decide the result. The limit is
    // compared before the move, so a plate at 0.02 still takes its whole step and ends at -0.04.
    load.setPosition(te::Vec3(0, c.from + 0.25f, 0));
    tick(a, 0.1f);
    EXPECT_NEAR(localY(plate), c.to, 1e-5f) << (c.loaded ? "loaded " : "empty ") << c.from;
  }
}

TEST(Plates, APlateUnderAScaledParentMovesByItsSpeedInTheWorld) {
  // The limits are local heights, the speeds world ones: under a parent
  // scaled 2 high, 0.1 s moves the plate 0.06 / 0.25 in the world, half that locally.
  for (bool loaded : {true, false}) {
    mechtest::MechWorld m;
    te::Object& base = m.make("base", te::Vec3(0, 1, 0));
    base.setLocalScale(te::Vec3(1, 2, 1));
    // World height 1 + 2 x 0.1 = 1.2. Loaded it ends at 1.14, local 0.07; empty at 1.45, local
    // 0.225.
    te::Object& plate = m.make("placa", te::Vec3(0, 0.1f, 0), &base);
    Ativador& a = plate.add<Ativador>();
    if (loaded) m.block("caixa", te::Vec3(0, 1.5f, 0), "caixa", te::Vec3(0.2f));
    m.start();
    m.tick(a, 0.1f);
    const float worldDy = loaded ? -0.06f : 0.25f;
    EXPECT_NEAR(plate.position().y, 1.2f + worldDy, 1e-5f) << (loaded ? "loaded" : "empty");
    EXPECT_NEAR(localY(plate), 0.1f + worldDy / 2, 1e-5f) << (loaded ? "loaded" : "empty");
  }
}

TEST(Gates, EachGateMovesUntilPastItsLimitWithItsSoundOnlyWhileMoving) {
  // Local heights under a rail scaled 2 high: a move of speed x 0.1 s in the
  // world is half that in local units.
  struct Case {
    bool pair, open;
    float from, worldDy;
  } cases[] = {
      {false, true, 0.39f, 0.1f},    {false, true, 0.4f, 0.1f},     {false, true, 0.41f, 0},
      {false, false, -0.43f, -0.4f}, {false, false, -0.437f, -0.4f}, {false, false, -0.44f, 0},
      {true, true, 6.0f, 0.1f},      {true, true, 6.04f, 0.1f},     {true, true, 6.05f, 0},
      {true, false, 3.2f, -0.09f},   {true, false, 3.12f, -0.09f},  {true, false, 3.11f, 0},
  };
  for (const Case& c : cases) {
    mechtest::MechWorld m;
    te::Object& plate = m.make("placa");
    te::Object& plate2 = m.make("placa2", te::Vec3(3, 0, 0));
    te::Object& rail = m.make("trilho", te::Vec3(8, 1, 0));
    rail.setLocalScale(te::Vec3(1, 2, 1));
    te::Object& gate = m.make("portao", te::Vec3(0, c.from, 0), &rail);
    te::Object& s = m.sound("som");
    if (c.open) {
      m.block("caixa1", te::Vec3(0, 0.3f, 0), "caixa", te::Vec3(0.2f));
      // The second box matters only to the pair, which opens its gate when both plates are loaded;
      // the single plate at the origin does not reach it.
      m.block("caixa2", te::Vec3(3, 0.3f, 0), "caixa", te::Vec3(0.2f));
    }
    if (c.pair) {
      Ativador2& a = plate.add<Ativador2>();
      a.caixa2 = &plate2;
      a.portao = &gate;
      a.s = &s;
      m.start();
      m.tick(a, 0.1f);
    } else {
      Ativador& a = plate.add<Ativador>();
      a.portao = &gate;
      a.s = &s;
      m.start();
      m.tick(a, 0.1f);
    }
    const char* what = c.pair ? "tall gate" : "gate";
    // 1 + 2 x from is the gate's world height before the frame. From 0.39 that is 1.78, and
    // opening takes it to 1.88.
    EXPECT_NEAR(gate.position().y - (1 + 2 * c.from), c.worldDy, 1e-5f) << what << " from " << c.from;
    EXPECT_EQ(s.activeSelf(), c.worldDy != 0) << what << " from " << c.from;
  }
}

TEST_F(Single, AGatePlacedOpenDropsShutAtStartUpWithItsSoundUntilPastTheBottom) {
  gate.setLocalPosition(te::Vec3(0, 0.2f, 0));
  int frames = 0;
  // Start-up left the sound off, so one frame has to run first or the loop would end before it
  // began.
  tick(a, 0.05f);
  // Closing at 4 in the world covers 4 x 0.05 / 3 = 0.067 local a frame, so 0.2 down to past
  // -0.437 takes ten moves, ending near -0.467. The cap of 100 ends the loop if the sound never
  // stops.
  while (s.activeSelf() && frames < 100) {
    tick(a, 0.05f);
    ++frames;
  }
  EXPECT_LT(localY(gate), -0.437f);
  EXPECT_GT(localY(gate), -0.437f - 4 * 0.05f / 3);  // at most one frame's travel past
  EXPECT_GT(frames, 5);
}

TEST_F(Pair, OnePlateAloneSinksButTheGateKeepsClosing) {
  block("caixa", te::Vec3(3, 0.3f, 0), "caixa", te::Vec3(0.2f));
  plate2.setLocalPosition(te::Vec3(3, 0.1f, 0));
  // Lifted well above the closing limit so that there is a closing move to see while only one
  // plate is loaded.
  gate.setLocalPosition(te::Vec3(6, 4.0f, 0));
  tick(a, 0.1f);
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.ok2);
  EXPECT_NEAR(localY(plate2), 0.1f - 0.06f, 1e-5f);
  EXPECT_NEAR(localY(gate), 4.0f - 0.09f, 1e-5f);
  EXPECT_TRUE(s.activeSelf());
  // With both loaded it opens.
  block("jogador", te::Vec3(0, 0.6f, 0), "jogador", te::Vec3(0.2f));  // over the risen first plate
  tick(a, 0.1f);
  EXPECT_TRUE(a.ok && a.ok2);
  EXPECT_NEAR(localY(gate), 3.91f + 0.1f, 1e-5f);
}

TEST_F(Pair, TheSecondPlateKeepsItsStateUnderAnOtherTagAndIsReleasedOnlyByNothing) {
  // Untagged junk over the second plate hides a box over its further point.
  te::Object& junk = block("lixo", te::Vec3(3, 0.35f, 0), "Untagged", te::Vec3(0.2f));
  block("caixa", te::Vec3(3.45f, 0.35f, 0), "caixa", te::Vec3(0.2f));
  // Both starting values are tried, since a plate that was simply released by the junk would also
  // pass with false alone.
  for (bool was : {false, true}) {
    a.ok2 = was;
    tick(a, 0.02f);
    EXPECT_EQ(a.ok2, was);
  }
  junk.setActive(false);
  tick(a, 0.02f);
  EXPECT_TRUE(a.ok2) << "the box over add4";
  a.dist = 0.2f;
  tick(a, 0.02f);
  EXPECT_FALSE(a.ok2) << "nothing within reach";
}

TEST_F(Pair, TheSecondPlateProbesFromItsOwnPointsAlongTheFirstPlatesUp) {
  // The turn has to come before `add4` is read below, as it swings that point from x 3.45 to 2.55.
  // A ray along this plate's own up would go down and miss the box, so a press shows that the
  // first plate's up is used.
  plate2.setRotation(te::eulerDegrees(te::Vec3(0, 0, 180)));  // its own up points down
  te::Vec3 over = a.add4->position();  // turned with its plate: now at x 2.55
  block("caixa", over + te::Vec3(0, 0.3f, 0), "caixa", te::Vec3(0.2f));
  tick(a, 0.02f);
  EXPECT_TRUE(a.ok2);
}

// ---------------------------------------------------------------- buttons

struct Button : mechtest::MechWorld, ::testing::Test {
  te::Object& player = make("Player", te::Vec3(0, 0, 0));
  te::Object& button = make("botao", te::Vec3(0.3f, 0.4f, 0));
  te::Object& rail = make("trilho", te::Vec3(3, 1, 0));
  te::Object& gate = make("portao", te::Vec3(0, -0.45f, 0), &rail);
  te::Object& s = sound("som");
  te::Object& grille = make("grade", te::Vec3(3, 1, 0));
  te::Object& sgrille = sound("sgrade");
  te::Object& piece = make("peca");
  te::Animator& anim = piece.add<te::Animator>();
  AtivarBotao& b = button.add<AtivarBotao>();
  void SetUp() override {
    rail.setLocalScale(te::Vec3(1, 3, 1));
    anim.setEnabled(false);
    b.jogador = &player;
    b.portao = &gate;
    b.s = &s;
    b.anim = &anim;
    b.objgrade = &grille;
    b.sgrade = &sgrille;
    start();
  }
};

TEST_F(Button, APressCountsWithinReachOnlyAndLastsForGood) {
  b.dist = 0.5f;  // the button is exactly 0.5 from the player
  // The rows form one sequence and `foi` is not cleared between them. At x -0.01 the distance is
  // about 0.506, just out of reach; at 0 it is exactly 0.5 and counts; the last row shows the
  // press outliving both the key and the distance.
  struct Case {
    float playerX;
    bool pressing, pressed;
  } cases[] = {{0, false, false}, {-0.01f, true, false}, {0, true, true}, {5, false, true}};
  for (const Case& c : cases) {
    player.setPosition(te::Vec3(c.playerX, 0, 0));
    Jogador::apertabotao = c.pressing;
    tick(b, 0.02f);
    EXPECT_EQ(b.foi, c.pressed) << "player at " << c.playerX << (c.pressing ? ", pressing" : "");
  }
}

TEST_F(Button, TheModesAreIndependent) {
  struct Case {
    bool garagem, ultima, grade;
    bool gateRises, grilleGone, animOn, sceneEnds;
  } cases[] = {
      {true, false, false, true, false, false, false},
      {false, false, true, false, true, false, false},
      {true, false, true, true, true, false, false},   // a grille button left in garage mode opens its gate too
      {false, false, false, false, false, true, false},
      {true, true, false, true, false, false, true},
      {false, true, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    // This flag is static and the shared reset runs once per test, not per row, so a scene end
    // from one row would otherwise show up in the next.
    AtivarBotao::fimdecena = false;
    // Set directly, so the rows depend on the mode flags alone and not on where the player stands.
    b.foi = true;
    b.garagem = c.garagem;
    b.ultimagaragem = c.ultima;
    b.grade = c.grade;
    gate.setLocalPosition(te::Vec3(0, 0, 0));
    grille.setActive(true);
    sgrille.setActive(false);
    anim.setEnabled(false);
    tick(b, 0.1f);
    std::string what = std::string(c.garagem ? "garage " : "") + (c.ultima ? "last " : "") + (c.grade ? "grille" : "");
    // The gate starts at world height 1, so 1.05 tells a real rise from a gate that stays put or
    // closes.
    EXPECT_EQ(gate.position().y > 1.05f, c.gateRises) << what;
    EXPECT_EQ(!grille.activeSelf() && sgrille.activeSelf(), c.grilleGone) << what;
    EXPECT_EQ(anim.enabled(), c.animOn) << what;
    EXPECT_EQ(AtivarBotao::fimdecena, c.sceneEnds) << what;
  }
}

// An animator-mode button rings its (1 s) animator once per press. With
// `repete` it takes a new press once the run is over, and only one begun after
// it (the 2 s press that rang it does not ring it twice); without, it stays
// spent. The bell is what the animator switches on for its run.
TEST_F(Button, ARepeatingButtonRingsOncePerPressBegunAfterItsLastRing) {
  te::Object& bell = make("bell", te::Vec3(0.f), &piece);
  anim.setTracks({te::AnimatorTrack{"bell", false, te::Ease::Linear, {}, {}, {{0.f, true}, {1.f, false}}}});
  b.garagem = false;
  b.dist = 2;
  struct Step {
    float until;  // seconds
    bool pressing;
    bool ringing;  // the bell, at the end of the stretch
  };
  struct Case {
    bool repete;
    std::vector<Step> steps;
  } cases[] = {
      {true, {{0.5f, true, true}, {1.9f, true, false}, {2.5f, false, false}, {3.0f, true, true}, {4.5f, false, false}}},
      {false, {{0.5f, true, true}, {1.9f, true, false}, {2.5f, false, false}, {3.0f, true, false}}},
  };
  for (const Case& c : cases) {
    b.repete = c.repete;
    b.foi = false;
    anim.setEnabled(false);
    bell.setActive(false);
    w->frame(0.05f);
    float t = 0;
    for (const Step& st : c.steps) {
      Jogador::apertabotao = st.pressing;
      for (; t < st.until; t += 0.05f) w->frame(0.05f);
      EXPECT_EQ(bell.activeSelf(), st.ringing) << (c.repete ? "repeating" : "once") << ", at " << t << " s";
    }
  }
  Jogador::apertabotao = false;
}

TEST_F(Button, AnUnpressedGarageKeepsItsGateClosingAndAPressedOneRisesPastTheTop) {
  gate.setLocalPosition(te::Vec3(0, 0.1f, 0));
  tick(b, 0.1f);
  EXPECT_NEAR(gate.position().y, 1 + 0.3f - 0.4f, 1e-5f);
  EXPECT_TRUE(s.activeSelf());
  // Just past the closing limit, so the next frame neither moves the gate nor keeps its sound.
  gate.setLocalPosition(te::Vec3(0, -0.44f, 0));
  tick(b, 0.1f);
  EXPECT_FALSE(s.activeSelf());
  b.foi = true;
  int frames = 0;
  while (localY(gate) <= 0.4f && frames++ < 100) {
    tick(b, 0.1f);
    // Holds in the crossing frame too: the limit is tested before the move, so the sound stops
    // only in the following frame, run after the loop.
    EXPECT_TRUE(s.activeSelf());
  }
  EXPECT_GT(localY(gate), 0.4f);
  tick(b, 0.1f);
  EXPECT_FALSE(s.activeSelf());
  // One frame's overshoot at most: a world step of 0.1 is 0.033 local under the rail scaled 3
  // high.
  EXPECT_LT(localY(gate), 0.4f + 0.1f / 3 + 1e-5f);
}

TEST_F(Button, TheLastGarageKeepsItsSoundOnAtTheTop) {
  b.foi = true;
  b.ultimagaragem = true;
  // Already past the top, so the gate has no move left. An ordinary garage gate would fall silent
  // here; the last one keeps sounding through all three frames while the scene end is raised.
  gate.setLocalPosition(te::Vec3(0, 0.5f, 0));
  tick(b, 0.1f, 3);
  EXPECT_TRUE(s.activeSelf());
  EXPECT_TRUE(AtivarBotao::fimdecena);
  EXPECT_NEAR(localY(gate), 0.5f, 1e-6f);
}

}  // namespace
