// The human enemy on small worlds: waiting, walking to his spot, chase,
// strike point, strike and seizure, holding a seized player.
#include <gtest/gtest.h>

#include "game/player/jogador.h"
#include "game/pursuers/ia_humano.h"
#include "pursuers_fixture.h"

using namespace pursuers_test;
using tressidor::IaHumano;
using tressidor::Jogador;

namespace {

// Owns the world; the raw pointers lead into objects that live in it, so they are good only while
// `w` is. Returning the struct by value moves the unique_ptr and leaves the objects where they
// are.
struct HumanWorld {
  std::unique_ptr<te::World> w;
  te::Object* man = nullptr;
  IaHumano* ia = nullptr;
  te::Object* player = nullptr;
  te::ClipAnimation* clips = nullptr;
  te::RigidBody* body = nullptr;
  // Reads the child's own active flag, not playback. `man` must be set and the child must exist.
  bool soundOn(const char* name) const { return man->child(name)->activeSelf(); }
};

// By default the player and the markers stand 40 or more units away along z while he faces +x, so
// nothing wakes him, nothing is in reach and nothing lies in his ray. A test brings near only what
// it is about. The setters return the setup itself, so calls chain on a temporary passed straight
// to makeHuman.
struct HumanSetup {
  te::Vec3 rotation{0, 90, 0};  // degrees; facing +x
  te::Vec3 playerAt{0, 0, -40};
  te::Vec3 ativaAt{0, 0, 40};
  te::Vec3 acertoAt{0, 0, 60};
  te::Vec3 segueAt{0, 0, 80};
  bool kinematic = true;
  std::string fields;  // extra IaHumano fields, each followed by a comma
  std::string extra;   // extra objects, each followed by a comma

  HumanSetup& turned(te::Vec3 d) { rotation = d; return *this; }
  HumanSetup& player(te::Vec3 p) { playerAt = p; return *this; }
  HumanSetup& ativa(te::Vec3 p) { ativaAt = p; return *this; }
  HumanSetup& acerto(te::Vec3 p) { acertoAt = p; return *this; }
  HumanSetup& segue(te::Vec3 p) { segueAt = p; return *this; }
  HumanSetup& dynamic() { kinematic = false; return *this; }
  // Appends, so several calls add up. The trailing comma matters because the text is spliced in
  // right before `"jogador"`; with no fields at all the scene is still well formed.
  HumanSetup& with(std::string f) { fields += f; return *this; }
  HumanSetup& plus(std::string o) { extra += o; return *this; }
};

// Writes the setup as scene text, loads it and looks up the parts the tests watch. No position is
// written for him: the tests count on him starting at the origin, so a marker's coordinates are
// also its offset from him. Starts have not run yet on return, which lets a test choose between
// runPendingStarts and stepping.
HumanWorld makeHuman(const HumanSetup& s) {
  HumanWorld h;
  h.w = testutil::makeWorld();
  // The names here, the `@` references and the lookups below must agree. The three sounds are
  // written active so that start-up has something to silence.
  std::string man = R"({"name": "Human", "rotation": )" + vec(s.rotation) + R"(,
    "components": [
      {"type": "RigidBody", "useGravity": false, "isKinematic": )" + (s.kinematic ? "true" : "false") + R"(,
       "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
      {"type": "CapsuleCollider", "center": [0, 0.75, 0], "radius": 0.28, "height": 1.7},
      {"type": "IaHumano", )" + s.fields + R"(
       "jogador": "@Player", "ativa": "@Ativa", "posacerto": "@Acerto", "segue": "@Segue",
       "filho": "@Human/filho", "scorre": "@Human/scorre", "sataque": "@Human/sataque", "scabeca": "@Human/scabeca"}
    ],
    "children": [
      {"name": "filho", "components": [{"type": "ClipAnimation", "rig": "vilao", "library": "vilao"}]},
      )" + sound("scorre", true) + "," + sound("sataque", true) + "," + sound("scabeca", true) + "]}";
  // The extra objects go first because each brings its own trailing comma; at the end of the list
  // that comma would break the text.
  testutil::loadText(*h.w, scene(s.extra + man + "," + marker("Ativa", s.ativaAt) + "," + marker("Acerto", s.acertoAt) +
                                 "," + marker("Segue", s.segueAt) + "," + playerStandIn(s.playerAt)));
  h.man = h.w->find("Human");
  h.player = h.w->find("Player");
  // If he was not found, `ia`, `body` and `clips` stay null, so a test can assert on `ia` before
  // using the rest.
  if (h.man) {
    h.ia = h.man->get<IaHumano>();
    h.body = h.man->get<te::RigidBody>();
    h.clips = h.man->child("filho")->get<te::ClipAnimation>();
  }
  return h;
}

// The kinematic flag is the scene's; start-up silences him and makes him wait.
class PursuersHumanStartUp : public ::testing::TestWithParam<bool> {};

// The scene sets `passivo` and `ataque` to the opposite of what is expected, so the checks pass
// only if start-up overwrites them. The ten steps also show that nothing wakes him with the player
// far off. The guard dog differs here: its start-up makes the body kinematic.
TEST_P(PursuersHumanStartUp, SilencesHimAndLeavesHisBodyAlone) {
  // `vivo` is static and outlives a world, so a value left by one test would reach the next. Each
  // test here sets it before its world runs.
  Jogador::vivo = true;
  HumanSetup s;
  s.with(R"("passivo": false, "ataque": true,)");
  if (!GetParam()) s.dynamic();
  HumanWorld h = makeHuman(s);
  ASSERT_TRUE(h.ia);
  steps(*h.w, 10);
  EXPECT_TRUE(h.ia->passivo);
  EXPECT_FALSE(h.ia->ataque);
  for (const char* n : {"scorre", "sataque", "scabeca"}) EXPECT_FALSE(h.soundOn(n)) << n;
  EXPECT_EQ(h.body->kinematic(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kinematic, PursuersHumanStartUp, ::testing::Bool());

class PursuersHumanWaiting : public ::testing::TestWithParam<bool> {};

// He starts tilted about x and z as well as turned about y. A quaternion whose x and z are zero is
// a pure turn about y, which is what upright means here. The 25 steps give the clip time to show
// over the other one.
TEST_P(PursuersHumanWaiting, LiesOrStandsUpright) {
  bool lying = GetParam();
  Jogador::vivo = true;
  HumanWorld h = makeHuman(HumanSetup().turned({20, 70, -30}).with(std::string(R"("deitado": )") +
                                                                     (lying ? "true" : "false") + ","));
  steps(*h.w, 25);
  EXPECT_TRUE(shows(h.clips, lying ? "VilaoDeitado" : "VilaoParado", lying ? "VilaoParado" : "VilaoDeitado"));
  te::Quat q = h.man->rotation();
  EXPECT_NEAR(q.x, 0.f, 1e-6f);
  EXPECT_NEAR(q.z, 0.f, 1e-6f);
  EXPECT_TRUE(near(h.man->position(), te::Vec3(0.f)));
}

INSTANTIATE_TEST_SUITE_P(Deitado, PursuersHumanWaiting, ::testing::Bool());

// A walking human stops only strictly inside 0.4 of his spot.
class PursuersHumanWalk : public ::testing::TestWithParam<std::pair<float, bool>> {};

TEST_P(PursuersHumanWalk, WalksToHisSpotAtTwoUnitsASecond) {
  auto [gap, walks] = GetParam();
  Jogador::vivo = true;
  HumanWorld h = makeHuman(HumanSetup().segue({gap, 0, 0}).with(R"("transitavel": true,)"));
  steps(*h.w, 1);
  float moved = h.man->position().x;
  if (walks) {
    EXPECT_NEAR(moved, 2.f * kStep, 1e-5f);
    EXPECT_TRUE(shows(h.clips, "VilaoCaminha", "VilaoParado"));
  } else {
    EXPECT_NEAR(moved, 0.f, 1e-6f);
    EXPECT_TRUE(shows(h.clips, "VilaoParado", "VilaoCaminha"));
  }
  EXPECT_TRUE(h.ia->passivo);
}

INSTANTIATE_TEST_SUITE_P(Arrival, PursuersHumanWalk,
                         ::testing::Values(std::pair{3.f, true}, std::pair{0.4f, true}, std::pair{0.39f, false}));

TEST(PursuersHuman, WalksAroundToReachHisSpot) {
  Jogador::vivo = true;
  // The spot lies behind him: he turns on the way and ends within 0.4 of it.
  HumanWorld h = makeHuman(HumanSetup().segue({-3, 0, 0}).with(R"("transitavel": true,)"));
  // 300 steps are 6 s, or up to 12 units of walking for a spot 3 units away, which leaves ample
  // room for the arc of his turn.
  steps(*h.w, 300);
  EXPECT_LT(te::distance(h.man->position(), te::Vec3(-3, 0, 0)), 0.4f);
  EXPECT_TRUE(shows(h.clips, "VilaoParado", "VilaoCaminha"));
}

// The spot and the player lie on opposite sides, so the sign of x tells which one he went for. He
// starts facing the spot and has to turn round first: 0.6 s at 4.5 units a second is 2.7 units at
// most, hence the modest bound of -1.
TEST(PursuersHuman, WokenWalkerChasesInsteadOfWalking) {
  Jogador::vivo = true;
  HumanWorld h = makeHuman(
      HumanSetup().segue({10, 0, 0}).player({-10, 0, 0}).ativa({-10, 0, 0}).with(R"("transitavel": true,)"));
  steps(*h.w, 30);
  EXPECT_FALSE(h.ia->passivo);
  EXPECT_LT(h.man->position().x, -1.f);  // ran toward the player, not to his spot
  EXPECT_TRUE(shows(h.clips, "VilaoCorre", "VilaoCaminha"));
  EXPECT_TRUE(h.soundOn("scorre"));
}

// While chasing only the x component of his orientation is cleared: a walker
// keeps a tilt in z that a non-walker loses to his every-step keep-upright.
class PursuersHumanChaseTilt : public ::testing::TestWithParam<bool> {};

// A turn of 90 degrees with a roll of 25 starts him with about 0.15 in both x and z of the
// quaternion. So x has something to lose in either case, and a z above 0.05 means the tilt was
// kept.
TEST_P(PursuersHumanChaseTilt, OnlyTheWaitingUprightClearsZ) {
  bool walker = GetParam();
  Jogador::vivo = true;
  HumanWorld h = makeHuman(HumanSetup()
                               .turned({0, 90, 25})
                               .player({10, 0, 0})
                               .ativa({10, 0, 0})
                               .with(std::string(R"("transitavel": )") + (walker ? "true" : "false") + ","));
  // Starts must run before `passivo` is cleared, because start-up sets it back to true.
  h.w->runPendingStarts();
  h.ia->passivo = false;  // already chasing
  steps(*h.w, 1);
  te::Quat q = h.man->rotation();
  EXPECT_NEAR(q.x, 0.f, 1e-6f);
  if (walker) EXPECT_GT(std::fabs(q.z), 0.05f);
  else EXPECT_NEAR(q.z, 0.f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Transitavel, PursuersHumanChaseTilt, ::testing::Bool());

// The strike point is inclusive for a waiting human (step after the chase)...
class PursuersHumanStrikePoint : public ::testing::TestWithParam<std::pair<float, bool>> {};

// The gap is measured from him to `posacerto`. The player and the wake-up point are both far away,
// so the strike point alone must wake him. No `distpega` is given, so the limit tested is the
// component's default.
TEST_P(PursuersHumanStrikePoint, WakesAndStrikesWithinReach) {
  auto [gap, strikes] = GetParam();
  Jogador::vivo = true;
  HumanWorld h = makeHuman(HumanSetup().acerto({0, 0, gap}));
  steps(*h.w, 1);
  EXPECT_EQ(h.ia->ataque, strikes);
  EXPECT_EQ(h.ia->passivo, !strikes);
}

INSTANTIATE_TEST_SUITE_P(Distpega, PursuersHumanStrikePoint,
                         ::testing::Values(std::pair{0.4f, true}, std::pair{0.5f, true}, std::pair{0.51f, false}));

// ...while standing still to strike needs both the strike point and the
// player strictly within reach.
struct HoldGroundCase {
  float player;  // distance ahead
  bool standsStill;
};

class PursuersHumanHoldGround : public ::testing::TestWithParam<HoldGroundCase> {};

// The strike point is 0.3 away in both cases, so the strike begins either way and the player's
// distance alone decides whether he moves. At 0.4 he stays; at exactly 0.5 the strict test fails
// and he runs one step, 4.5 × 0.02 = 0.09.
TEST_P(PursuersHumanHoldGround, StandsOnlyWithBothInReach) {
  const HoldGroundCase& c = GetParam();
  Jogador::vivo = true;
  HumanWorld h = makeHuman(
      HumanSetup().player({c.player, 0, 0}).ativa({c.player, 0, 0}).acerto({0, 0, 0.3f}).with(R"("distpega": 0.5,)"));
  steps(*h.w, 1);
  EXPECT_TRUE(h.ia->ataque);
  EXPECT_FALSE(h.ia->passivo);
  EXPECT_NEAR(h.man->position().x, c.standsStill ? 0.f : 4.5f * kStep, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Distpega, PursuersHumanHoldGround,
                         ::testing::Values(HoldGroundCase{0.4f, true}, HoldGroundCase{0.5f, false}));

// Half a second into the strike the player dies within 1.5; a strike makes the
// hit sound and stands him down, a seizure does neither.
struct StrikeCase {
  bool pegavel;
  float distance;
  bool kills;
};

class PursuersHumanStrike : public ::testing::TestWithParam<StrikeCase> {};

// The player stands to his side, so reach counts here and facing does not.
TEST_P(PursuersHumanStrike, KillsHalfASecondIn) {
  const StrikeCase& c = GetParam();
  Jogador::vivo = true;
  HumanWorld h = makeHuman(HumanSetup().player({0, 0, c.distance}).with(
      std::string(R"("pegavel": )") + (c.pegavel ? "true" : "false") + ","));
  // Start-up clears `ataque`, so the strike is set up after it. One step takes the timer from 0.49
  // to about 0.51, across the half-second mark.
  h.w->runPendingStarts();
  h.ia->ataque = true;
  h.ia->tataque = 0.49f;
  steps(*h.w, 1);
  const char* clip = c.pegavel ? "VilaoEmpurra" : "Golpe";
  // After a killing seizure the player is already dead when the clip is chosen, so the crouch
  // shows over the push within the same step.
  if (c.pegavel && c.kills) EXPECT_TRUE(shows(h.clips, "VilaoAgaixa", clip));
  else EXPECT_TRUE(shows(h.clips, clip, "VilaoParado"));
  EXPECT_EQ(Jogador::vivo, !c.kills);
  EXPECT_EQ(h.soundOn("scabeca"), c.kills && !c.pegavel);
  if (c.kills) {
    EXPECT_EQ(h.ia->para, !c.pegavel);
    // Exact equality is intended: with the player dead the timer is not advanced at all, so the
    // strike never reaches its end and `ataque` stays true.
    float t = h.ia->tataque;
    steps(*h.w, 30);  // the timer stands still and the check repeats, harmlessly
    EXPECT_EQ(h.ia->tataque, t);
    EXPECT_TRUE(h.ia->ataque);
  } else {
    // 0.6 s more brings the timer past 1 s, where a miss ends. The strike point is 60 away, so no
    // new strike begins.
    steps(*h.w, 30);
    EXPECT_FALSE(h.ia->ataque);
    EXPECT_TRUE(Jogador::vivo);
  }
}

INSTANTIATE_TEST_SUITE_P(Reach, PursuersHumanStrike,
                         ::testing::Values(StrikeCase{false, 1.5f, true}, StrikeCase{true, 1.5f, true},
                                           StrikeCase{false, 1.6f, false}, StrikeCase{true, 1.6f, false}));

TEST(PursuersHuman, StrikeSoundPlaysWithTheStrikeClip) {
  Jogador::vivo = true;
  // He stands on his strike point; the player is far out of reach.
  HumanWorld h = makeHuman(HumanSetup().player({0, 0, 12}).acerto({0, 0, 0}));
  // The first step starts the strike; the sound is checked after the second.
  steps(*h.w, 2);
  EXPECT_TRUE(h.ia->ataque);
  EXPECT_TRUE(h.soundOn("sataque"));
  // With the player out of reach he does not hold his ground but runs off toward him, so he has
  // left the strike point when the strike ends and does not begin another.
  steps(*h.w, 80);  // the strike ends at 1 s and its clip fades out
  EXPECT_FALSE(h.ia->ataque);
  EXPECT_FALSE(h.soundOn("sataque"));
}

// A seizing human holds a dead player: pulls him in from within 1, crouches
// over him within 3.
struct HoldCase {
  float distance;
  bool pulled;
  bool crouches;
};

class PursuersHumanHolding : public ::testing::TestWithParam<HoldCase> {};

// The pull covers a share 3 × dt of the gap in each step: 3 × 0.02 = 0.06, so from 1.0 the player
// comes to 0.94 and from 0.5 to 0.47. At 1.01 he is not moved. He lies along z from the origin, so
// z is the whole distance.
TEST_P(PursuersHumanHolding, PullsAndCrouchesByDistance) {
  const HoldCase& c = GetParam();
  Jogador::vivo = false;
  HumanWorld h = makeHuman(HumanSetup().player({0, 0, c.distance}).with(R"("pegavel": true,)"));
  steps(*h.w, 1);
  float expected = c.pulled ? c.distance * (1.f - 3.f * kStep) : c.distance;
  EXPECT_NEAR(h.player->position().z, expected, 1e-5f);
  steps(*h.w, 24);
  if (c.crouches) EXPECT_TRUE(shows(h.clips, "VilaoAgaixa", "VilaoParado"));
  else EXPECT_TRUE(shows(h.clips, "VilaoParado", "VilaoAgaixa"));
  // `pegavel` makes the difference: without it, a dead player sets `para`.
  EXPECT_FALSE(h.ia->para);  // nothing stands a holding human down
}

INSTANTIATE_TEST_SUITE_P(Reach, PursuersHumanHolding,
                         ::testing::Values(HoldCase{0.5f, true, true}, HoldCase{1.0f, true, true},
                                           HoldCase{1.01f, false, true}, HoldCase{3.0f, false, true},
                                           HoldCase{3.01f, false, false}));

// Without the clamp a factor of 1.2 would put the player at 0.8 × (1 - 1.2) = -0.16, on the far
// side of him. Clamped to 1, the player lands exactly on him.
TEST(PursuersHuman, PullNeverCarriesThePlayerPastHim) {
  Jogador::vivo = false;
  HumanWorld h = makeHuman(HumanSetup().player({0, 0, 0.8f}).with(R"("pegavel": true,)"));
  h.w->time().fixedInterval = 0.4f;  // 3 × dt = 1.2, clamped to 1
  // One frame of a third of a second is shorter than the 0.4 s step; two add up to 0.67, enough
  // for one step.
  h.w->frame(1.f / 3.f);
  h.w->frame(1.f / 3.f);
  EXPECT_TRUE(near(h.player->position(), h.man->position()));
}

// The player lies at the wake-up point, 2 units off: within crouching range but beyond the pull.
// The crouch must win over the running clip even though he is awake.
TEST(PursuersHuman, HoldingChaserCrouchesOverTheDeadPlayer) {
  Jogador::vivo = false;
  HumanWorld h = makeHuman(HumanSetup().player({2, 0, 0}).ativa({2, 0, 0}).with(R"("pegavel": true,)"));
  steps(*h.w, 25);
  EXPECT_FALSE(h.ia->passivo);
  EXPECT_TRUE(shows(h.clips, "VilaoAgaixa", "VilaoCorre"));
}

// No strike is played out; the player is dead from the start and `pegavel` is not set, which is
// enough to stand him down. In 25 steps he can walk up to 1 unit.
TEST(PursuersHuman, StandsDownAfterAStrikeKillAndWalksBack) {
  Jogador::vivo = false;
  HumanWorld h = makeHuman(HumanSetup().segue({5, 0, 0}).with(R"("transitavel": true,)"));
  steps(*h.w, 25);
  EXPECT_TRUE(h.ia->passivo);
  EXPECT_TRUE(h.ia->para);
  EXPECT_GT(h.man->position().x, 0.5f);  // stopped or not, he walks to his spot
  EXPECT_TRUE(shows(h.clips, "VilaoCaminha", "VilaoParado"));
}

TEST(PursuersHuman, EmptyReferencesDoNothing) {
  Jogador::vivo = true;
  auto w = testutil::makeWorld();
  // `transitavel` and `pegavel` are on so that walking and holding are also tried with nothing to
  // refer to.
  testutil::loadText(*w, scene(R"({"name": "Human", "components": [{"type": "IaHumano", "transitavel": true, "pegavel": true}]})"));
  w->runPendingStarts();
  IaHumano* ia = w->find("Human")->get<IaHumano>();
  ia->ataque = true;
  // Past the half-second mark, so the kill check comes due with no player to measure. Another 0.6
  // s takes the timer beyond 1 s and ends the strike.
  ia->tataque = 0.6f;
  steps(*w, 30);
  // The second run covers the branches for a dead player.
  Jogador::vivo = false;
  steps(*w, 30);
  EXPECT_FALSE(ia->ataque);
  EXPECT_TRUE(near(w->find("Human")->position(), te::Vec3(0.f)));
}

// ---- the stop-marker ray: needs a physics world that answers ray casts ----

TEST(PursuersHuman, StopMarkerHaltsTheChaseSilently) {
  Jogador::vivo = true;
  HumanWorld h = makeHuman(HumanSetup()
                               .player({-20, 0, 0})
                               .ativa({-20, 0, 0})
                               .turned({0, -90, 0})
                               .plus(taggedBox("Marca", "para", {-3, 0, 0}) + ","));
  ASSERT_TRUE(raysWork(*h.w)) << "the physics world answers ray casts";
  steps(*h.w, 1);
  EXPECT_TRUE(h.ia->para);
  EXPECT_TRUE(h.ia->passivo);
  te::Vec3 at = h.man->position();
  steps(*h.w, 20);
  EXPECT_TRUE(near(h.man->position(), at));
  for (const char* n : {"scorre", "sataque", "scabeca"}) EXPECT_FALSE(h.soundOn(n)) << n;
}

// The stop-marker ray is as long as `distancia`.
struct StopRayCase {
  float distancia;
  float face;  // distance from him to the marker's near face
  bool stops;
};

class PursuersHumanStopRay : public ::testing::TestWithParam<StopRayCase> {};

// The box is centred 0.1 beyond `face`, half its thickness: for 1.95 the centre is at 2.05 and a
// ray of length 2 just meets it. The player is far from the wake-up point, so this also shows that
// the ray is cast while he waits.
TEST_P(PursuersHumanStopRay, ReachesDistancia) {
  const StopRayCase& c = GetParam();
  Jogador::vivo = true;
  // The marker is 0.2 thick and stands ahead of him (he faces +x).
  HumanWorld h = makeHuman(HumanSetup()
                               .with("\"distancia\": " + num(c.distancia) + ",")
                               .plus(taggedBox("Marca", "para", {c.face + 0.1f, 0, 0}) + ","));
  ASSERT_TRUE(raysWork(*h.w)) << "the physics world answers ray casts";
  steps(*h.w, 1);
  EXPECT_EQ(h.ia->para, c.stops);
}

INSTANTIATE_TEST_SUITE_P(Distancia, PursuersHumanStopRay,
                         ::testing::Values(StopRayCase{2.f, 1.95f, true}, StopRayCase{2.f, 2.05f, false},
                                           StopRayCase{4.5f, 4.4f, true}, StopRayCase{4.5f, 4.6f, false}));

// The marker stands between him and his spot and sets `para` at once, yet `para` halts only the
// chase. The box is a trigger, so it does not block his body either. 120 steps allow 4.8 units of
// walking, and he needs a little over 3.6.
TEST(PursuersHuman, WalkingIgnoresTheStopMarker) {
  Jogador::vivo = true;
  HumanWorld h = makeHuman(
      HumanSetup().segue({4, 0, 0}).with(R"("transitavel": true,)").plus(taggedBox("Marca", "para", {1.5f, 0, 0}) + ","));
  ASSERT_TRUE(raysWork(*h.w)) << "the physics world answers ray casts";
  steps(*h.w, 1);
  EXPECT_TRUE(h.ia->para);
  steps(*h.w, 120);
  EXPECT_LT(te::distance(h.man->position(), te::Vec3(4, 0, 0)), 0.4f);
}

// ---- a noise: he goes to look, looks on, walks back ----

// The noise (a bell high on a wall) and the spot where he stands to look at it,
// 6 to his left; he faces +x at the origin.
std::string noise(bool sounding) {
  return R"({"name": "Ruido", "active": )" + std::string(sounding ? "true" : "false") +
         R"(, "position": [2, 2.5, 8]}, )" + marker("Spot", {0, 0, 6}) + ",";
}
HumanSetup listener() {
  return HumanSetup().segue({0, 0, 0}).plus(noise(true)).with(
      R"("ruido": "@Ruido", "posruido": "@Spot", "espera": 2, "velruido": 3,)");
}

// Seconds until `cond` holds, stepping; -1 if not within `limit`.
template <class F>
float stepUntil(HumanWorld& h, float limit, F cond) {
  for (float t = 0; t < limit; t += kStep) {
    if (cond()) return t;
    steps(*h.w, 1);
  }
  return -1;
}

struct NoiseCase {
  const char* name;
  bool transitavel;  // a walker goes back to `segue`, a stander to where he stood
  float sounds;      // seconds the noise sounds
};

class PursuersHumanNoise : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(PursuersHumanNoise, GoesToLookLooksOnAfterItStopsAndGoesBack) {
  const NoiseCase& c = GetParam();
  Jogador::vivo = true;
  HumanWorld h = makeHuman(listener().with(c.transitavel ? R"("transitavel": true,)" : ""));
  te::Object* bell = h.w->find("Ruido");
  const te::Vec3 spot(0, 0, 6);
  // There within the walk's time (6 at 3 a second, turning on the way).
  float t = stepUntil(h, 6, [&] {
    if (float(h.w->time().sinceStart) >= c.sounds) bell->setActive(false);
    return te::distance(h.man->position(), spot) < IaHumano::kArrival;
  });
  ASSERT_GT(t, 1.5f) << "he walks there";
  EXPECT_TRUE(h.ia->ouvindo);
  // He looks on until the noise has been quiet for `espera` (2 s).
  float quiet = stepUntil(h, 12, [&] {
    if (float(h.w->time().sinceStart) >= c.sounds) bell->setActive(false);
    return !h.ia->ouvindo;
  });
  ASSERT_GE(quiet, 0);
  const float leaves = float(h.w->time().sinceStart);
  EXPECT_NEAR(leaves, std::max(c.sounds, t) + 2, 0.1f) << "the look ends 2 s after both the noise and his arrival";
  EXPECT_LT(te::distance(h.man->position(), spot), IaHumano::kArrival) << "he looked from the spot";
  // Back where he watched from, facing the way he did.
  ASSERT_GE(stepUntil(h, 8, [&] { return !h.ia->volta && te::distance(h.man->position(), {0, 0, 0}) < 0.4f; }), 0);
  if (!c.transitavel) {
    EXPECT_NEAR(yawDegrees(*h.man), 90.f, 3.f);
  }
  steps(*h.w, 20);
  EXPECT_TRUE(near(h.man->position(), {0, 0, 0}, 0.4f)) << "and stays";
  EXPECT_TRUE(h.ia->passivo);
  EXPECT_TRUE(shows(h.clips, "VilaoParado", "VilaoCaminha"));
}

INSTANTIATE_TEST_SUITE_P(Errand, PursuersHumanNoise,
                         ::testing::Values(NoiseCase{"stander_short_noise", false, 0.5f},
                                           NoiseCase{"walker_short_noise", true, 0.5f},
                                           NoiseCase{"stander_long_noise", false, 5.f}),
                         [](const auto& i) { return std::string(i.param.name); });

// Away at the noise he no longer watches his wake-up point, only what comes
// within `mindist` of himself; back home he watches it again.
TEST(PursuersHuman, AwayAtTheNoiseHeSeesOnlyWhatComesNearHim) {
  Jogador::vivo = true;
  struct Case {
    const char* name;
    bool sounding;
    te::Vec3 player;  // once he has had 3 s
    bool wakes;
  } cases[] = {
      {"at_his_watch_while_he_is_away", true, {3, 0, 0}, false},
      {"beside_him_at_the_noise", true, {0.5f, 0, 5}, true},
      {"at_his_watch_with_no_noise", false, {3, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HumanWorld h = makeHuman(HumanSetup().ativa({3, 0, 0}).plus(noise(c.sounding)).with(
        R"("ruido": "@Ruido", "posruido": "@Spot", "velruido": 3, "mindist": 2,)"));
    steps(*h.w, 150);
    h.player->setPosition(c.player);
    steps(*h.w, 2);
    EXPECT_EQ(!h.ia->passivo, c.wakes);
    if (c.wakes) {
      EXPECT_FALSE(h.ia->ouvindo) << "a chase ends the errand";
    }
  }
}

TEST(PursuersHuman, ANoiseDoesNotCallOffAChase) {
  Jogador::vivo = true;
  HumanWorld h = makeHuman(HumanSetup()
                               .player({-6, 0, 0})
                               .ativa({-6, 0, 0})
                               .turned({0, -90, 0})
                               .plus(noise(false))
                               .with(R"("ruido": "@Ruido", "posruido": "@Spot",)"));
  steps(*h.w, 5);
  h.w->find("Ruido")->setActive(true);
  steps(*h.w, 60);
  EXPECT_FALSE(h.ia->passivo);
  EXPECT_FALSE(h.ia->ouvindo);
  EXPECT_LT(h.man->position().x, -1.f) << "he runs at the player, not to the noise";
}

}  // namespace
