// Ground probe, surfaces, jumping, falling and landing, the button press and
// the wall probes, on real ray casts.
#include <gtest/gtest.h>

#include <cmath>

#include "game/mechanisms/andaime.h"
#include "game/mechanisms/ativar_botao.h"
#include "game/objects/caixa_grande.h"
#include "game/objects/cond_move.h"
#include "game/objects/pega_caixa.h"
#include "player_fixture.h"

using namespace tressidor;
using playertest::PlayerWorld;
using te::Key;

namespace {
// The player dropped from `height` (root above the ground top) onto earth.
std::string dropScene(float height, const std::string& extra = "") {
  return R"({"objects": [
    {"name": "Chao", "tag": "chao", "position": [0, -0.25, 0],
     "components": [{"type": "BoxCollider", "size": [200, 0.5, 4]}]},
    {"prefab": "Player", "name": "Player", "position": [0, )" +
         std::to_string(height) + R"(, 0]})" + extra + "]}";
}
}  // namespace

TEST(PlayerGround, TagsUnderfoot) {
  REQUIRE_PHYSICS();
  struct Case {
    const char* tag;
    bool concreto, furtivo, naagua, botao, botaocorda, tropica;
  };
  const Case cases[] = {
      {"chao", false, false, false, false, false, false},
      {"chaoconcreto", true, false, false, false, false, false},
      {"caixa", true, false, false, false, false, false},
      {"parede", true, false, false, false, false, false},
      {"agua", true, true, true, false, false, false},  // water leaves the rest as it was
      {"localfurtivoterra", false, true, false, false, false, false},
      {"localbotao", true, true, false, true, false, false},
      {"localcorda", true, true, false, false, true, false},
      {"tropica", true, true, false, false, false, true},
      {"jogador", true, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    PlayerWorld p(playertest::groundScene(c.tag, R"(, {"name": "Corda", "position": [3, 1, 0]})"));
    p.jog->cordaobj = p.world->find("Corda");
    p.frames(1);
    p.jog->concreto = true;
    Jogador::furtivo = true;
    p.settle();
    EXPECT_EQ(Jogador::contador, 1) << c.tag;
    EXPECT_EQ(Jogador::tnochao, 0.f) << c.tag;
    EXPECT_EQ(p.jog->hit.tag, c.tag);
    EXPECT_EQ(p.jog->concreto, c.concreto) << c.tag;
    EXPECT_EQ(Jogador::furtivo, c.furtivo) << c.tag;
    EXPECT_EQ(p.jog->naagua, c.naagua) << c.tag;
    EXPECT_EQ(te::isActive(p.jog->agua), c.naagua) << c.tag;
    EXPECT_EQ(te::isActive(p.jog->botao), c.botao) << c.tag;
    EXPECT_EQ(te::isActive(p.jog->botaocorda), c.botaocorda) << c.tag;
    EXPECT_EQ(Jogador::tropica, c.tropica) << c.tag;
  }
}

TEST(PlayerGround, PlatesRopeHeightAndTheVehicle) {
  REQUIRE_PHYSICS();
  // Each plate sets its own axis flag and zeroes its own timer, and no other.
  struct Plate {
    const char* tag;
    bool* flag;
    float* timer;
  } plates[] = {{"Placa1", &Andaime::posx, &Andaime::t1},
                {"Placa2", &Andaime::cima, &Andaime::t2},
                {"Placa3", &Andaime::posz, &Andaime::t3}};
  for (const Plate& plate : plates) {
    te::resetSharedState();
    PlayerWorld p(playertest::groundScene(plate.tag));
    Andaime::t1 = Andaime::t2 = Andaime::t3 = 3;
    p.frames(2);
    for (const Plate& other : plates) {
      const bool mine = other.flag == plate.flag;
      EXPECT_EQ(*other.flag, mine) << plate.tag << " on " << other.tag << "'s flag";
      EXPECT_EQ(*other.timer, mine ? 0.f : 3.f) << plate.tag << " on " << other.tag << "'s timer";
    }
  }
  {
    PlayerWorld p(playertest::groundScene("localcorda", R"(, {"name": "Corda", "position": [3, 1.6, 0]})"));
    p.jog->cordaobj = p.world->find("Corda");
    p.frames(2);
    EXPECT_FALSE(te::isActive(p.jog->botaocorda));  // the rope is already up
  }
  for (bool last : {false, true}) {
    te::resetSharedState();
    AtivarBotao::fimdecena = last;
    PlayerWorld p(playertest::groundScene("van"));
    p.frames(3);
    EXPECT_EQ(p.jog->final1, last);
    EXPECT_EQ(Jogador::vivo, !last);
  }
}

TEST(PlayerGround, AMissCutsAButtonPressAndHidesThePrompts) {
  REQUIRE_PHYSICS();
  PlayerWorld p(dropScene(3));
  p.frames(1);
  p.jog->botao->setActive(true);
  p.jog->botaocorda->setActive(true);
  p.jog->Apertabotao();
  p.frames(1);
  EXPECT_FALSE(Jogador::apertabotao);
  EXPECT_FALSE(te::isActive(p.jog->botao));
  EXPECT_FALSE(te::isActive(p.jog->botaocorda));
  EXPECT_EQ(Jogador::contador, 0);
  EXPECT_GT(Jogador::tnochao, 0.f);
}

TEST(PlayerGround, ButtonPressTimeline) {
  REQUIRE_PHYSICS();
  PlayerWorld p(playertest::groundScene("localbotao"));
  p.settle();
  ASSERT_TRUE(te::isActive(p.jog->botao));
  p.jog->Apertabotao();
  p.seconds(1.0f);
  EXPECT_TRUE(Jogador::apertabotao);
  EXPECT_TRUE(Jogador::parado);
  EXPECT_TRUE(p.playing("ApertaBotao"));
  EXPECT_EQ(p.jog->olhar->localPosition().z, 2.f);
  EXPECT_FLOAT_EQ(p.jog->olhar->localPosition().x, 0.3f);
  p.seconds(0.75f);
  EXPECT_FLOAT_EQ(p.jog->olhar->localPosition().x, 1.3f);
  p.seconds(0.3f);
  EXPECT_FALSE(Jogador::apertabotao);
  EXPECT_EQ(p.jog->tbotao, 0.f);
  // The look target keeps x 1.3 until walking moves it; z goes back to 0.
  p.frames(1);
  EXPECT_FLOAT_EQ(p.jog->olhar->localPosition().x, 1.3f);
  EXPECT_EQ(p.jog->olhar->localPosition().z, 0.f);
}

TEST(PlayerGround, StealthKeysAndTheStealthSpot) {
  REQUIRE_PHYSICS();
  {
    PlayerWorld p;
    p.settle();
    p.in.pressOnce.insert(Key::LeftControl);
    p.frames(1);
    EXPECT_FALSE(Jogador::furtivo);  // an earth hit in the same frame ends it again
  }
  {
    PlayerWorld p(dropScene(50));  // no ground within reach for a while
    p.frames(1);
    p.in.pressOnce.insert(Key::LeftControl);
    p.frames(1);
    EXPECT_TRUE(Jogador::furtivo);
    p.in.pressOnce.insert(Key::LeftShift);
    p.frames(1);
    EXPECT_FALSE(Jogador::furtivo);
  }
  {
    PlayerWorld p(playertest::groundScene("localfurtivoterra"));
    p.settle();
    p.in.pressOnce.insert(Key::LeftShift);
    p.frames(1);
    EXPECT_TRUE(Jogador::furtivo);
  }
}

// The sneaking steps start with a sneaking walk and stop only when the player
// stands still: ending stealth in mid-walk leaves them on.
TEST(PlayerGround, SneakingStepsPlayOnAfterStealthEndsUntilThePlayerStands) {
  REQUIRE_PHYSICS();
  PlayerWorld p(playertest::groundScene("pedra"));  // a ground that leaves stealth alone
  p.settle();
  p.in.pressOnce.insert(Key::LeftControl);
  p.in.held.insert(Key::D);
  p.seconds(0.5f);
  ASSERT_TRUE(Jogador::furtivo);
  EXPECT_TRUE(p.sound("spassosfurtivo"));
  p.in.pressOnce.insert(Key::LeftShift);
  p.seconds(0.5f);
  ASSERT_FALSE(Jogador::furtivo);
  EXPECT_TRUE(p.playing("Correndo"));
  EXPECT_TRUE(p.sound("spassosfurtivo")) << "still walking";
  p.in.held.clear();
  p.frames(3);
  EXPECT_FALSE(p.sound("spassosfurtivo"));
}

// The push sound plays while the pushing clip does, and only while the big
// box may move; the box blocked, it stops even though the clip goes on.
TEST(PlayerGround, ThePushSoundOnlyWhileTheBigBoxMayMove) {
  REQUIRE_PHYSICS();
  struct Case {
    bool pushing, boxFree, before, after;
  } cases[] = {
      {true, true, false, true},
      {true, true, true, true},
      {true, false, false, false},
      {true, false, true, false},
      {false, true, true, false},
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    playertest::Direct p;
    if (c.pushing) p.anim->crossFade("EmpurraCaixa");
    CaixaGrande::ok = c.boxFree;
    p.jog->sempurra->setActive(c.before);
    p.frameUpdate();
    EXPECT_EQ(p.sound("sempurra"), c.after) << "pushing " << c.pushing << ", free " << c.boxFree << ", on "
                                            << c.before;
  }
}

// In the air a carried box is dropped in a frame where it may be let go, and
// only then; on the ground it is kept.
TEST(PlayerJump, ACarriedBoxIsDroppedInTheAirOnlyWhileItMayBeLetGo) {
  REQUIRE_PHYSICS();
  struct Case {
    float height;
    bool mayLetGo, kept;
  } cases[] = {{3, true, false}, {3, false, true}, {0.1f, true, true}};
  for (const Case& c : cases) {
    te::resetSharedState();
    playertest::Direct p(dropScene(c.height));
    Jogador::contador = c.height > 1 ? 0 : 1;
    PegaCaixa::pega = true;
    PegaCaixa::ok = c.mayLetGo;
    p.frameUpdate();
    EXPECT_EQ(Jogador::contador, c.height > 1 ? 0 : 1) << c.height;
    EXPECT_EQ(PegaCaixa::pega, c.kept) << "at " << c.height << ", may let go " << c.mayLetGo;
  }
}

TEST(PlayerGround, SoundsFollowTheSurfaceAndTheClip) {
  REQUIRE_PHYSICS();
  struct Case {
    const char* tag;
    const char* walking;
    const char* running;
    std::vector<const char*> silent;
  };
  const Case cases[] = {
      {"chao", "spassos", "scorre", {"spassosconcreto", "scorreconcreto", "spassosagua"}},
      {"chaoconcreto", "spassosconcreto", "scorreconcreto", {"spassos", "scorre", "spassosagua"}},
      {"agua", "spassosagua", "spassosagua", {"spassos", "scorre", "spassosconcreto", "scorreconcreto"}},
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    PlayerWorld p(playertest::groundScene(c.tag));
    p.settle();
    p.in.held.insert(Key::D);
    p.seconds(0.5f);
    EXPECT_TRUE(p.sound(c.walking)) << c.tag;
    for (const char* s : c.silent) EXPECT_FALSE(p.sound(s)) << c.tag << " " << s;
    p.seconds(1.5f);
    EXPECT_TRUE(p.playing("Correndo20")) << c.tag;
    EXPECT_TRUE(p.sound(c.running)) << c.tag;
    // Standing: the idle clip replaces the running one after 0.2 s and its fade.
    p.in.held.clear();
    p.seconds(0.8f);
    EXPECT_FALSE(p.sound(c.walking)) << c.tag;
    EXPECT_FALSE(p.sound(c.running)) << c.tag;
  }
}

TEST(PlayerJump, ApexAndAirTimeFollowTheTakeOffSpeedAndGravity) {
  REQUIRE_PHYSICS();
  // The engine's default gravity, and the heavier one of the stage scenes.
  for (float worldGravity : {9.81f, 20.0f}) {
    te::resetSharedState();
    std::string scene = playertest::groundScene();
    scene.insert(1, R"("settings": {"gravity": [0, )" + std::to_string(-worldGravity) + R"(, 0]}, )");
    PlayerWorld p(scene);
    p.settle();
    const float rest = p.root->position().y;
    const float g = p.gravity();
    ASSERT_NEAR(g, worldGravity, 1e-4f);
    const float v0 = p.jog->CalculateJumpVerticalSpeed();
    p.in.pressOnce.insert(Key::Space);
    p.frames(1);
    EXPECT_TRUE(Jogador::pulo);
    EXPECT_TRUE(p.sound("spulo"));
    EXPECT_TRUE(p.playing("Salto"));
    float apex = rest;
    float touchDownAir = -1;
    bool hard = false;
    int prevContador = 1;
    for (int i = 0; i < 240; ++i) {
      p.frames(1);
      apex = std::max(apex, p.root->position().y);
      if (prevContador == 0 && Jogador::contador == 1 && touchDownAir < 0) {
        touchDownAir = Jogador::tnochao;
        hard = p.playing("Colide_Longo");
      }
      prevContador = Jogador::contador;
    }
    // Free flight from the take-off speed, plus what the 0.1 s hold adds.
    const float free = v0 * v0 / (2 * g);
    EXPECT_GT(apex - rest, free - 0.2f) << g;
    EXPECT_LT(apex - rest, free + 0.1f * v0 + 0.1f) << g;
    // Up and down again at the take-off speed, give or take the hold and the probe's reach.
    ASSERT_GT(touchDownAir, 0.f) << g;
    EXPECT_GT(touchDownAir, 2 * v0 / g - 0.1f) << g;
    EXPECT_LT(touchDownAir, 2 * v0 / g + 0.15f) << g;
    EXPECT_EQ(hard, touchDownAir > 1.0f) << g << " " << touchDownAir;
    EXPECT_FALSE(Jogador::pulo);
    // At the end everything has recovered and a new jump is possible.
    EXPECT_EQ(Jogador::tnochao, 0.f) << g;
    EXPECT_FALSE(Jogador::animaqueda) << g;
  }
}

TEST(PlayerJump, NoJumpWhileLandingOrStumbling) {
  REQUIRE_PHYSICS();
  enum Blocker { Landing, Stumble, AirTimeLeft, StumbleWithoutItsClip };
  for (Blocker blocker : {Landing, Stumble, AirTimeLeft, StumbleWithoutItsClip}) {
    te::resetSharedState();
    PlayerWorld p;
    p.settle();
    // Walking, as a stumbling player is: no idle clip takes over.
    p.in.held.insert(Key::D);
    p.frames(3);
    ASSERT_FALSE(Jogador::parado);
    Jogador::animaqueda = blocker == Landing;
    Jogador::tropica = blocker == Stumble || blocker == StumbleWithoutItsClip;
    // A stumble lasts while its clip plays; without it the stumble reset ends it first.
    if (blocker == Stumble) p.anim->crossFade("Tropeco");
    Jogador::tnochao = blocker == AirTimeLeft ? 0.3f : 0.f;
    p.in.pressOnce.insert(Key::Space);
    p.frames(1);
    const bool jumps = blocker == StumbleWithoutItsClip;
    EXPECT_EQ(Jogador::pulo, jumps) << blocker;
    EXPECT_EQ(p.jog->tpulo > 0, jumps) << blocker;
  }
}

TEST(PlayerJump, UnderALowCeilingTheJumpEndsAtHalfASecond) {
  REQUIRE_PHYSICS();
  PlayerWorld p(playertest::groundScene("chao", R"(, {"name": "Teto", "position": [0, 1.95, 0],
    "components": [{"type": "BoxCollider", "size": [10, 0.2, 4]}]})"));
  p.settle();
  p.in.pressOnce.insert(Key::Space);
  p.seconds(0.49f);
  EXPECT_TRUE(Jogador::pulo);
  p.seconds(0.05f);
  EXPECT_FALSE(Jogador::pulo);
  EXPECT_EQ(p.jog->tpulo, 0.f);
}

TEST(PlayerLanding, KindFollowsTheAirTime) {
  REQUIRE_PHYSICS();
  struct Case {
    float air;  // seconds from the probe losing the ground to finding it again
    bool direction;
    const char* clip;  // nullptr: no landing
    const char* sound;
    bool stumble;      // `tropica` at touch-down
    float recovery;    // seconds of landing before the air time is cleared
    int wide;          // the wider collider a frame later: 1 on, 0 off, -1 not asserted
  };
  const Case cases[] = {
      {0.1f, false, nullptr, nullptr, false, 0, 0},
      {0.5f, false, "Colide_Leve", "scolide", false, 0.4f, 0},
      {0.5f, true, "Colide_Leve", "scolide", true, 0.4f, 1},
      // Standing still, the idle clip is requested before the landing's own
      // each frame; whether the hard-landing clip still counts as playing
      // between the two is the clip player's fade, so the collider is left out.
      {1.3f, false, "Colide_Longo", "scolide2", false, 1.2f, -1},
      // A direction held through a hard landing flags a stumble but plays no stumble clip.
      {1.3f, true, "Colide_Longo", "scolide2", true, 1.2f, 1},
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    // The probe reaches 0.26 below the root: a drop from rest lasting `air`
    // starts that much higher, by the world's own gravity.
    const float g = -testutil::makeWorld()->system<te::PhysicsWorld>()->gravity().y;
    const float height = 0.26f + 0.5f * g * c.air * c.air;
    PlayerWorld p(dropScene(height));
    CondMove::condDireita = true;
    if (c.direction) p.in.held.insert(Key::D);
    float air = 0;
    int frames = 0;
    while (!(Jogador::contador == 1 && frames > 2) && frames < 300) {
      air = Jogador::tnochao;
      p.frames(1);
      ++frames;
    }
    if (!c.clip) {
      EXPECT_EQ(Jogador::tnochao, 0.f) << c.air;
      EXPECT_FALSE(Jogador::animaqueda);
      continue;
    }
    // The air time at touch-down is the fall's length, to within a frame or two.
    EXPECT_NEAR(Jogador::tnochao, c.air, 0.04f) << c.air;
    EXPECT_GE(air + 1.0f / 60, 0.2f);
    EXPECT_TRUE(Jogador::animaqueda) << c.air;
    EXPECT_TRUE(p.playing(c.clip) || (c.stumble && p.playing("Tropeco"))) << c.air;
    EXPECT_TRUE(p.sound(c.sound)) << c.air;
    EXPECT_EQ(p.jog->parapique, std::string(c.clip) == "Colide_Leve" && !c.stumble) << c.air;
    EXPECT_EQ(Jogador::tropica, c.stumble) << c.air;
    // The wider collider follows the hard-landing clip from the next frame on.
    p.frames(1);
    if (c.wide >= 0) {
      EXPECT_EQ(te::isActive(p.jog->colisorgordo), c.wide == 1) << c.air;
    }
    p.seconds(c.recovery - 0.05f - 1.0f / 60);
    EXPECT_TRUE(Jogador::animaqueda) << c.air;
    p.seconds(0.1f);
    EXPECT_FALSE(Jogador::animaqueda) << c.air;
    EXPECT_EQ(Jogador::tnochao, 0.f) << c.air;
    EXPECT_FALSE(p.sound(c.sound)) << c.air;
  }
}

TEST(PlayerWalls, AWallStopsThePlayerUntilTheRayIsClear) {
  REQUIRE_PHYSICS();
  PlayerWorld p(playertest::groundScene("chao", R"(, {"name": "Parede", "tag": "parede", "position": [3, 1.5, 0],
    "components": [{"type": "BoxCollider", "size": [1, 3, 4]}]})"));
  p.settle();
  p.in.held.insert(Key::D);
  p.seconds(2);
  EXPECT_FALSE(CondMove::condDireita);
  float x = p.root->position().x;
  EXPECT_LT(x, 2.5f - 0.3f + 0.01f);
  EXPECT_GT(x, 1.5f);
  p.seconds(0.5f);
  EXPECT_NEAR(p.root->position().x, x, 0.02f);
  p.in.held = {Key::A};
  p.seconds(0.5f);
  EXPECT_TRUE(CondMove::condDireita);
  EXPECT_LT(p.root->position().x, x - 1);
}

TEST(PlayerWalls, LatchesOfTheWallProbes) {
  REQUIRE_PHYSICS();
  // Probes of a bare CondMove between a box on the left and a wall on the right.
  // An empty tag leaves that side clear.
  auto scene = [](const std::string& leftTag, const std::string& rightTag) {
    auto side = [](const char* name, const std::string& tag, int x) {
      return tag.empty() ? std::string() : R"({"name": ")" + std::string(name) + R"(", "tag": ")" + tag +
                                               R"(", "position": [)" + std::to_string(x) +
                                               R"(, 0, 0], "components": [{"type": "BoxCollider"}]},)";
    };
    return R"({"objects": [)" + side("L", leftTag, -1) + side("R", rightTag, 1) + R"(
      {"name": "Probe", "components": [{"type": "CondMove", "direita": "@Probe/d", "esquerda": "@Probe/e"}],
       "children": [{"name": "d"}, {"name": "e"}]}]})";
  };
  struct Case {
    const char* left;
    const char* right;
    bool dBefore, eBefore, mBefore;
    bool d, e, m;
  };
  const Case cases[] = {
      {"parede", "parede", true, true, false, false, false, false},
      {"caixamov", "parede", true, true, false, false, true, true},  // a box leaves movement as it was
      {"chao", "chao", false, false, true, false, false, true},      // other tags change nothing
      {"caixamov", "caixamov", false, false, false, false, false, true},
      {"chao", "", false, false, true, true, false, false},       // clear on the right ends pushing
      {"caixamov", "", false, false, false, true, false, true},   // ... and a box on the left sets it again
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    auto w = testutil::makeWorld();
    testutil::loadText(*w, scene(c.left, c.right));
    w->runPendingStarts();
    CondMove::condDireita = c.dBefore;
    CondMove::condEsquerda = c.eBefore;
    CondMove::movcaixa = c.mBefore;
    w->frame(1.0f / 60);
    EXPECT_EQ(CondMove::condDireita, c.d) << c.left << c.right;
    EXPECT_EQ(CondMove::condEsquerda, c.e) << c.left << c.right;
    EXPECT_EQ(CondMove::movcaixa, c.m) << c.left << c.right;
  }
}

TEST(PlayerWalls, NothingInReachGrantsMovementAndEndsPushing) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, R"({"objects": [{"name": "Probe",
    "components": [{"type": "CondMove", "direita": "@Probe/d", "esquerda": "@Probe/e"}],
    "children": [{"name": "d"}, {"name": "e"}]}]})");
  CondMove::movcaixa = true;
  w->runPendingStarts();
  EXPECT_FALSE(CondMove::movcaixa);
  CondMove::movcaixa = true;
  w->frame(1.0f / 60);
  EXPECT_TRUE(CondMove::condDireita);
  EXPECT_TRUE(CondMove::condEsquerda);
  EXPECT_FALSE(CondMove::movcaixa);
  auto* cm = w->find("Probe")->get<CondMove>();
  EXPECT_EQ(cm->fwd, te::Vec3(1, 0, 0));
  EXPECT_EQ(cm->fwe, te::Vec3(-1, 0, 0));
}

TEST(PlayerLanding, LandingSoundBySurfaceAndLadder) {
  REQUIRE_PHYSICS();
  struct Case {
    const char* name;
    const char* ground;
    bool naescada;
    float air;
    const char* sound;  // nullptr: none of the four
  };
  const Case cases[] = {
      {"light on earth", "chao", false, 0.5f, "scolide"},
      {"light on concrete", "chaoconcreto", false, 0.5f, "scolideconcreto"},
      {"light off a ladder", "chao", true, 0.5f, nullptr},
      {"hard on earth", "chao", false, 1.3f, "scolide2"},
      {"hard on concrete", "chaoconcreto", false, 1.3f, "scolide2concreto"},
      {"hard off a ladder", "chaoconcreto", true, 1.3f, "scolide2concreto"},
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    playertest::Direct p(playertest::groundScene(c.ground));
    Jogador::contador = 1;
    Jogador::tnochao = c.air;
    Jogador::naescada = c.naescada;
    p.frameUpdate();
    EXPECT_TRUE(Jogador::animaqueda) << c.name;
    for (const char* s : {"scolide", "scolideconcreto", "scolide2", "scolide2concreto"})
      EXPECT_EQ(p.sound(s), c.sound && std::string(s) == c.sound) << c.name << ": " << s;
  }
}
