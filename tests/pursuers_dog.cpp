// The guard dog on small worlds: idle clips, wake-up, chase, bite, kill,
// stop markers.
#include <gtest/gtest.h>

#include "game/player/jogador.h"
#include "game/pursuers/ia_cachorro.h"
#include "pursuers_fixture.h"

using namespace pursuers_test;
using tressidor::IaCachorro;
using tressidor::Jogador;

namespace {

struct DogWorld {
  std::unique_ptr<te::World> w;
  te::Object* dog = nullptr;
  IaCachorro* ia = nullptr;
  te::Object* player = nullptr;
  te::ClipAnimation* clips = nullptr;
  te::RigidBody* body = nullptr;

  te::Object* obj(const std::string& path) const { return w->find(path); }
};

struct DogSetup {
  te::Vec3 dogAt{0.f};
  te::Vec3 rotation{0.f};     // degrees; the default heading is +z
  te::Vec3 playerAt{0, 0, -40};
  te::Vec3 ativaAt{0, 0, 40};
  std::string fields;         // extra IaCachorro fields, each followed by a comma
  std::string extra;          // extra objects, each followed by a comma
  bool soundsOn = false;

  DogSetup& turned(te::Vec3 degrees) { rotation = degrees; return *this; }
  DogSetup& player(te::Vec3 p) { playerAt = p; return *this; }
  DogSetup& ativa(te::Vec3 p) { ativaAt = p; return *this; }
  DogSetup& with(std::string f) { fields += f; return *this; }
  DogSetup& plus(std::string o) { extra += o; return *this; }
  DogSetup& loud() { soundsOn = true; return *this; }
};

// A dog whose body floats (no gravity), so that positions stay exact.
DogWorld makeDog(const DogSetup& s) {
  DogWorld d;
  d.w = testutil::makeWorld();
  std::string dog = R"({"name": "Dog", "tag": "cachorro", "position": )" + vec(s.dogAt) +
                    R"(, "rotation": )" + vec(s.rotation) + R"(,
    "components": [
      {"type": "RigidBody", "useGravity": false, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
      {"type": "BoxCollider", "size": [0.4, 0.6, 1.0]},
      {"type": "IaCachorro", )" + s.fields + R"(
       "jogador": "@Player", "ativa": "@Ativa", "filho": "@Dog/filho",
       "scorre": "@Dog/scorre", "sataque": "@Dog/sataque", "scabeca": "@Dog/scabeca",
       "scheira": "@Dog/scheira", "schora": "@Dog/schora"}
    ],
    "children": [
      {"name": "filho", "components": [{"type": "ClipAnimation", "rig": "quadruped", "library": "dog"}]},
      )" + sound("scorre", s.soundsOn) + "," + sound("sataque", s.soundsOn) + "," + sound("scabeca", s.soundsOn) +
                    "," + sound("scheira", s.soundsOn) + "," + sound("schora", s.soundsOn) + "]}";
  testutil::loadText(*d.w, scene(s.extra + dog + "," + marker("Ativa", s.ativaAt) + "," + playerStandIn(s.playerAt)));
  d.dog = d.w->find("Dog");
  d.player = d.w->find("Player");
  if (d.dog) {
    d.ia = d.dog->get<IaCachorro>();
    d.body = d.dog->get<te::RigidBody>();
    d.clips = d.dog->child("filho")->get<te::ClipAnimation>();
  }
  return d;
}

TEST(PursuersDog, StartUpSilencesTheDogAndHoldsItsBody) {
  Jogador::vivo = true;
  DogWorld d = makeDog(DogSetup().with(R"("passivo": false, "ataque": true,)").loud());
  ASSERT_TRUE(d.ia);
  d.w->runPendingStarts();
  EXPECT_TRUE(d.ia->passivo);
  EXPECT_FALSE(d.ia->ataque);
  EXPECT_TRUE(d.body->kinematic());
  for (const char* s : {"scorre", "sataque", "scabeca", "scheira", "schora"})
    EXPECT_FALSE(d.dog->child(s)->activeSelf()) << s;
}

// Idle clips of a waiting dog by the player's distance; at exactly the
// sniffing reach both requests are made and the later one shows.
struct IdleCase {
  float distance;
  bool deitado;
  const char* shows;
  const char* over;
  bool sniffs;
  bool stillLying;
};

class PursuersDogIdle : public ::testing::TestWithParam<IdleCase> {};

TEST_P(PursuersDogIdle, ClipBySniffingReach) {
  const IdleCase& c = GetParam();
  Jogador::vivo = true;
  // The player stands to the dog's side, out of its rays.
  DogWorld d = makeDog(DogSetup().player({c.distance, 0, 0}).with(std::string(R"("deitado": )") + (c.deitado ? "true" : "false") + ","));
  steps(*d.w, 25);
  EXPECT_TRUE(shows(d.clips, c.shows, c.over));
  EXPECT_EQ(d.dog->child("scheira")->activeSelf(), c.sniffs);
  EXPECT_EQ(d.ia->deitado, c.stillLying);
  EXPECT_TRUE(d.ia->passivo);
  EXPECT_TRUE(near(d.dog->position(), te::Vec3(0.f)));
}

INSTANTIATE_TEST_SUITE_P(Distances, PursuersDogIdle,
                         ::testing::Values(IdleCase{1.6f, true, "Cachorro_Deitado", "Cachorro_Morde", false, true},
                                           IdleCase{1.6f, false, "Cachorro_Parado", "Cachorro_Morde", false, false},
                                           IdleCase{1.5f, true, "Cachorro_Morde", "Cachorro_Deitado", true, false},
                                           IdleCase{1.5f, false, "Cachorro_Morde", "Cachorro_Parado", true, false},
                                           IdleCase{1.4f, false, "Cachorro_Morde", "Cachorro_Parado", true, false}));

// The wake-up radius around `ativa` is inclusive.
class PursuersDogWakeUp : public ::testing::TestWithParam<std::pair<float, bool>> {};

TEST_P(PursuersDogWakeUp, ByDistanceFromTheWakeUpPoint) {
  auto [gap, wakes] = GetParam();
  Jogador::vivo = true;
  DogWorld d = makeDog(DogSetup().player({gap, 0, -20}).ativa({0, 0, -20}));
  steps(*d.w, 1);
  EXPECT_EQ(d.ia->passivo, !wakes);
  EXPECT_EQ(d.body->kinematic(), !wakes);
  if (wakes) EXPECT_NEAR(te::distance(d.dog->position(), te::Vec3(0.f)), 4.5f * kStep, 1e-5f);
  else EXPECT_TRUE(near(d.dog->position(), te::Vec3(0.f)));
}

INSTANTIATE_TEST_SUITE_P(Radius, PursuersDogWakeUp,
                         ::testing::Values(std::pair{3.9f, true}, std::pair{4.0f, true}, std::pair{4.01f, false}));

// Each step turns by rotacao × dt of the remaining turn (at most all of it)
// and runs along the new heading, upright.
class PursuersDogChase : public ::testing::TestWithParam<std::pair<float, float>> {};

TEST_P(PursuersDogChase, TurnsByRateAndRunsAlongItsHeading) {
  auto [rotacao, yaw] = GetParam();
  Jogador::vivo = true;
  DogWorld d = makeDog(DogSetup().player({20, 0, 0}).ativa({20, 0, 0}).with("\"rotacao\": " + num(rotacao) + ","));
  steps(*d.w, 1);
  EXPECT_NEAR(yawDegrees(*d.dog), yaw, 0.01f);
  te::Quat q = d.dog->rotation();
  EXPECT_NEAR(q.x, 0.f, 1e-6f);
  EXPECT_NEAR(q.z, 0.f, 1e-6f);
  te::Vec3 moved = d.dog->position();
  EXPECT_NEAR(glm::length(moved), 4.5f * kStep, 1e-5f);
  EXPECT_NEAR(glm::dot(glm::normalize(moved), d.dog->forward()), 1.f, 1e-5f);
  steps(*d.w, 1);
  EXPECT_TRUE(shows(d.clips, "Cachorro_Corre", "Cachorro_Parado"));
  EXPECT_TRUE(d.dog->child("scorre")->activeSelf());
  EXPECT_FALSE(d.dog->child("sataque")->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Rates, PursuersDogChase,
                         ::testing::Values(std::pair{5.f, 9.f}, std::pair{50.f, 90.f}, std::pair{500.f, 90.f}));

TEST(PursuersDog, KeepsOnlyItsHeading) {
  Jogador::vivo = true;
  DogWorld d = makeDog(DogSetup().turned({25, 40, 15}));
  steps(*d.w, 1);
  te::Quat q = d.dog->rotation();
  EXPECT_NEAR(q.x, 0.f, 1e-6f);
  EXPECT_NEAR(q.z, 0.f, 1e-6f);
  EXPECT_NEAR(glm::length(d.dog->up() - te::Vec3(0, 1, 0)), 0.f, 1e-5f);
}

// Half a second into a bite the player dies if he is within 1.5, whether or
// not he is still in front; out of reach the bite just runs out at 1 s.
class PursuersDogBiteTimer : public ::testing::TestWithParam<std::pair<float, bool>> {};

TEST_P(PursuersDogBiteTimer, KillsOnlyWithinReach) {
  auto [distance, kills] = GetParam();
  Jogador::vivo = true;
  DogWorld d = makeDog(DogSetup().player({distance, 0, 0}).with(R"("deitado": true,)"));
  d.w->runPendingStarts();
  d.ia->ataque = true;
  d.ia->tataque = 0.49f;
  steps(*d.w, 1);
  EXPECT_GE(d.ia->tataque, 0.5f);
  EXPECT_EQ(Jogador::vivo, !kills);
  EXPECT_EQ(d.dog->child("scabeca")->activeSelf(), kills);
  if (kills) {
    EXPECT_TRUE(d.ia->passivo);
    EXPECT_TRUE(d.ia->para);
    EXPECT_FALSE(d.ia->deitado);
    // With the player dead the timer stands still and the check repeats.
    float t = d.ia->tataque;
    steps(*d.w, 30);
    EXPECT_TRUE(d.ia->ataque);
    EXPECT_EQ(d.ia->tataque, t);
    EXPECT_TRUE(d.dog->child("scabeca")->activeSelf());
    EXPECT_FALSE(Jogador::vivo);
  } else {
    steps(*d.w, 30);  // well past 1 s of bite
    EXPECT_FALSE(d.ia->ataque);
    EXPECT_LT(d.ia->tataque, 0.5f);
    EXPECT_TRUE(Jogador::vivo);
    EXPECT_FALSE(d.dog->child("scabeca")->activeSelf());
  }
}

INSTANTIATE_TEST_SUITE_P(Reach, PursuersDogBiteTimer,
                         ::testing::Values(std::pair{1.4f, true}, std::pair{1.5f, true}, std::pair{1.6f, false}));

TEST(PursuersDog, StaysPutOnceThePlayerIsDead) {
  Jogador::vivo = false;
  DogWorld d = makeDog(DogSetup().player({20, 0, 0}).ativa({20, 0, 0}));
  steps(*d.w, 1);  // woken before anything stopped it: one stride
  te::Vec3 after1 = d.dog->position();
  steps(*d.w, 20);
  EXPECT_TRUE(d.ia->passivo);
  EXPECT_TRUE(d.ia->para);
  EXPECT_FALSE(d.body->kinematic());
  EXPECT_TRUE(near(d.dog->position(), after1));
}

TEST(PursuersDog, EmptyReferencesDoNothing) {
  Jogador::vivo = true;
  auto w = testutil::makeWorld();
  testutil::loadText(*w, scene(R"({"name": "Dog", "components": [{"type": "IaCachorro"}]})"));
  w->runPendingStarts();
  IaCachorro* ia = w->find("Dog")->get<IaCachorro>();
  ia->passivo = false;
  ia->ataque = true;
  ia->tataque = 0.6f;
  steps(*w, 30);
  EXPECT_FALSE(ia->ataque);
  EXPECT_TRUE(Jogador::vivo);
  EXPECT_EQ(w->find("Dog")->position(), te::Vec3(0.f));
}

// ---- the rays: these need a physics world that answers ray casts ----

// A stop marker ahead stops the dog; a hit on anything else keeps it stopped;
// only a ray that meets nothing lets it go.
TEST(PursuersDog, StopMarkerOnlyAMissClears) {
  Jogador::vivo = true;
  DogWorld d = makeDog(DogSetup().turned({0, -90, 0}).player({-20, 0, 0}).ativa({-20, 0, 0}).plus(taggedBox("Marca", "para", {-3, 0, 0}) + "," +
                                 taggedBox("Parede", "parede", {-3, 0, 0}, false) + ","));
  ASSERT_TRUE(raysWork(*d.w)) << "the physics world answers ray casts";
  steps(*d.w, 1);
  EXPECT_TRUE(d.ia->para);
  EXPECT_TRUE(d.ia->passivo);
  EXPECT_TRUE(d.dog->child("schora")->activeSelf());
  te::Vec3 stoppedAt = d.dog->position();

  // Woken again by the player near the wake-up point, yet it does not move.
  steps(*d.w, 5);
  EXPECT_FALSE(d.body->kinematic());
  EXPECT_TRUE(near(d.dog->position(), stoppedAt));

  // Something else in the way: still stopped.
  d.obj("Marca")->setActive(false);
  d.obj("Parede")->setActive(true);
  steps(*d.w, 5);
  EXPECT_TRUE(d.ia->para);
  EXPECT_TRUE(near(d.dog->position(), stoppedAt));

  // Nothing in the way: the ray clears the stop and the chase goes on.
  d.obj("Parede")->setActive(false);
  steps(*d.w, 1);
  EXPECT_FALSE(d.ia->para);
  steps(*d.w, 1);
  EXPECT_LT(d.dog->position().x, stoppedAt.x);
  EXPECT_TRUE(d.dog->child("schora")->activeSelf());
}

// The bite ray reaches 1.3 ahead and no further.
class PursuersDogBiteRay : public ::testing::TestWithParam<std::pair<float, bool>> {};

TEST_P(PursuersDogBiteRay, SeesThePlayerOnlyWithinItsLength) {
  auto [surface, bites] = GetParam();
  Jogador::vivo = true;
  // The capsule's side is 0.3 from the player's origin.
  DogWorld d = makeDog(DogSetup().turned({0, -90, 0}).player({-(surface + 0.3f), 0, 0}));
  ASSERT_TRUE(raysWork(*d.w)) << "the physics world answers ray casts";
  steps(*d.w, 1);
  EXPECT_EQ(d.ia->ataque, bites);
  EXPECT_EQ(d.ia->passivo, !bites);
}

INSTANTIATE_TEST_SUITE_P(Length, PursuersDogBiteRay,
                         ::testing::Values(std::pair{1.25f, true}, std::pair{1.35f, false}));

// The stop-marker ray is as long as `distancia`.
struct StopRayCase {
  float distancia;
  float face;  // distance from the dog to the marker's near face
  bool stops;
};

class PursuersDogStopRay : public ::testing::TestWithParam<StopRayCase> {};

TEST_P(PursuersDogStopRay, ReachesDistancia) {
  const StopRayCase& c = GetParam();
  Jogador::vivo = true;
  // The marker is 0.2 thick; the player waits far behind it, out of the rays.
  DogWorld d = makeDog(DogSetup()
                           .turned({0, -90, 0})
                           .player({-20, 0, 0})
                           .with("\"distancia\": " + num(c.distancia) + ",")
                           .plus(taggedBox("Marca", "para", {-(c.face + 0.1f), 0, 0}) + ","));
  ASSERT_TRUE(raysWork(*d.w)) << "the physics world answers ray casts";
  steps(*d.w, 1);
  EXPECT_EQ(d.ia->para, c.stops);
  EXPECT_EQ(d.dog->child("schora")->activeSelf(), c.stops);
}

INSTANTIATE_TEST_SUITE_P(Distancia, PursuersDogStopRay,
                         ::testing::Values(StopRayCase{2.f, 1.95f, true}, StopRayCase{2.f, 2.05f, false},
                                           StopRayCase{4.5f, 4.4f, true}, StopRayCase{4.5f, 4.6f, false}));

TEST(PursuersDog, BitesThePlayerInFrontAndKillsHalfASecondLater) {
  Jogador::vivo = true;
  // The player's capsule starts 1.25 ahead, inside the bite ray.
  DogWorld d = makeDog(DogSetup().turned({0, -90, 0}).player({-1.55f, 0, 0}));
  ASSERT_TRUE(raysWork(*d.w)) << "the physics world answers ray casts";
  steps(*d.w, 1);
  EXPECT_TRUE(d.ia->ataque);
  EXPECT_FALSE(d.ia->passivo);
  steps(*d.w, 2);
  EXPECT_TRUE(shows(d.clips, "Cachorro_Ataque", "Cachorro_Corre"));
  EXPECT_TRUE(d.dog->child("sataque")->activeSelf());
  EXPECT_TRUE(Jogador::vivo);
  steps(*d.w, 25);
  EXPECT_FALSE(Jogador::vivo);
  EXPECT_TRUE(d.dog->child("scabeca")->activeSelf());
}

TEST(PursuersDog, BiteRunsOutWhenThePlayerGetsAway) {
  Jogador::vivo = true;
  DogWorld d = makeDog(DogSetup().turned({0, -90, 0}).player({-1.55f, 0, 0}));
  ASSERT_TRUE(raysWork(*d.w)) << "the physics world answers ray casts";
  steps(*d.w, 1);
  ASSERT_TRUE(d.ia->ataque);
  d.player->setPosition({-30, 0, 0});
  steps(*d.w, 60);
  EXPECT_TRUE(Jogador::vivo);
  EXPECT_FALSE(d.ia->ataque);
  EXPECT_FALSE(d.dog->child("scabeca")->activeSelf());
}

}  // namespace

// A dozing dog (asleep 10 s, then up and listening 4 s) hears a player who
// moves within its hearing only while it listens; standing still, or beyond
// its hearing, he is not heard, and asleep it hears nothing. A dog that does
// not doze hears nothing at all.
TEST(PursuersDog, ADozingDogHearsAMovingPlayerOnlyWhileItListens) {
  struct Case {
    const char* name;
    float sono;    // 0: it never dozes
    float moment;  // seconds into its doze
    float gap;     // the player from its wake-up point
    bool moving;
    bool wakes, lying;
  };
  const Case cases[] = {
      {"asleep, moving near", 10, 5, 5, true, false, true},
      {"listening, moving near", 10, 11, 5, true, true, false},
      {"listening, still near", 10, 11, 5, false, false, false},
      {"listening, moving beyond hearing", 10, 11, 6.5f, true, false, false},
      {"back asleep after listening", 10, 14.05f, 5, true, false, true},
      {"never dozes, moving near", 0, 11, 5, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Jogador::vivo = true;
    DogWorld d = makeDog(DogSetup().player({c.gap, 0, -20}).ativa({0, 0, -20}).with(
        R"("mindist": 1, "vigia": 4, "ouve": 6, "sono": )" + num(c.sono) + ","));
    d.w->runPendingStarts();
    d.ia->tsono = c.moment;
    Jogador::parado = !c.moving;
    steps(*d.w, 1);
    EXPECT_EQ(!d.ia->passivo, c.wakes);
    if (!c.wakes && c.sono > 0) {
      EXPECT_EQ(d.ia->deitado, c.lying);
    }
  }
  Jogador::parado = false;
}

// It lifts its head with a sniff each time it starts to listen, from its start.
TEST(PursuersDog, ADozingDogSniffsAsItStartsToListen) {
  Jogador::vivo = true;
  Jogador::parado = true;
  DogWorld d = makeDog(DogSetup().with(R"("sono": 1, "vigia": 0.5, "ouve": 6,)"));
  d.w->runPendingStarts();
  steps(*d.w, int(0.95f / kStep));
  EXPECT_FALSE(d.dog->child("scheira")->activeSelf());
  EXPECT_TRUE(d.ia->deitado);
  steps(*d.w, int(0.1f / kStep));
  EXPECT_TRUE(d.dog->child("scheira")->activeSelf());
  EXPECT_FALSE(d.ia->deitado);
  steps(*d.w, int(0.5f / kStep));
  EXPECT_TRUE(d.ia->deitado) << "asleep again after 1.5 s";
  Jogador::parado = false;
}
