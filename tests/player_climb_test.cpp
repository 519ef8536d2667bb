// Ladders and ledge climbs on the real body: kinematic while they last, the
// ladder clips by the input, the jump off a ladder, and a dynamic body with
// gravity again afterwards.
#include <gtest/gtest.h>

#include "game/objects/pega_caixa.h"
#include "game/player/touch_script.h"
#include "player_fixture.h"

using namespace tressidor;
using playertest::PlayerWorld;
using te::Key;

namespace {
// The player held 3 above the ground, as a ladder holds him.
std::string ladderScene() {
  return R"({"objects": [
    {"name": "Chao", "tag": "chao", "position": [0, -0.25, 0],
     "components": [{"type": "BoxCollider", "size": [200, 0.5, 4]}]},
    {"prefab": "Player", "name": "Player", "position": [0, 3, 0]}]})";
}

// Frames with the ladder flag set before each, as the ladder component keeps it.
void onLadder(PlayerWorld& p, int frames) {
  for (int i = 0; i < frames; ++i) {
    Jogador::naescada = true;
    p.frames(1);
  }
}
}  // namespace

TEST(PlayerLadder, HeldKinematicWithTheClipTheInputAsksFor) {
  REQUIRE_PHYSICS();
  struct Case {
    const char* name;
    std::set<Key> keys;
    bool para;
    const char* clip;
    float speed;  // of "SubirEscada"
  };
  const Case cases[] = {
      {"no input", {}, false, "ParadoEscada", 1},
      {"up", {Key::W}, false, "SubirEscada", 1},
      {"up at the top", {Key::W}, true, "ParadoEscada", 1},
      {"down", {Key::S}, false, "SubirEscada", -1},
      {"up and down", {Key::W, Key::S}, false, "SubirEscada", -1},
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    PlayerWorld p(ladderScene());
    p.in.held = c.keys;
    Jogador::para = c.para;
    onLadder(p, 2);  // start-up clears the flag; a physics step may run before the ladder holds him
    const float held = p.root->position().y;
    onLadder(p, 20);
    EXPECT_TRUE(p.body->kinematic()) << c.name;
    EXPECT_EQ(p.root->position().y, held) << c.name << ": the ladder holds him";
    EXPECT_EQ(Jogador::tnochao, 0.4f) << c.name;
    EXPECT_EQ(Jogador::contador, 0) << c.name;
    EXPECT_TRUE(p.playing(c.clip)) << c.name;
    EXPECT_EQ(p.anim->speed("SubirEscada"), c.speed) << c.name;
    EXPECT_TRUE(Jogador::naescada) << c.name;
  }
}

TEST(PlayerLadder, JumpingOffEndsTheLadderAndRunsTheJump) {
  REQUIRE_PHYSICS();
  PlayerWorld p(ladderScene());
  onLadder(p, 10);
  ASSERT_TRUE(p.body->kinematic());
  p.in.pressOnce.insert(Key::Space);
  onLadder(p, 1);
  EXPECT_EQ(Jogador::contador, 1);
  EXPECT_TRUE(Jogador::pulo);
  EXPECT_EQ(p.jog->vel, 1.5f);
  EXPECT_FALSE(Jogador::naescada) << "cleared in the same frame";
  // From the next frame the body is dynamic, falls and takes off on the jump's timeline.
  p.frames(1);
  EXPECT_FALSE(p.body->kinematic());
  EXPECT_TRUE(p.body->gravity());
  EXPECT_GT(p.jog->tpulo, 0.f);
  float highest = p.root->position().y;
  for (int i = 0; i < 30; ++i) {
    p.frames(1);
    highest = std::max(highest, p.root->position().y);
  }
  EXPECT_GT(highest, 3.f) << "the take-off lifts him";
  p.seconds(3);
  EXPECT_NEAR(p.root->position().y, 0.1f, 0.01f) << "and he comes down to the ground";
  EXPECT_EQ(Jogador::contador, 1);
}

namespace {
// The ladder prefab on the ground (top at y 0) at x 0, up to a landing 3 high
// on its right, and the player at its foot. `ladderFirst` lists the ladder
// before the player, so its frame update runs first.
std::string ladderAndPlayer(bool ladderFirst) {
  const std::string ladder = R"(
    {"prefab": "Ladder", "name": "Ladder",
     "set": {".": {"components": [{"type": "EscadaGerente", "jogador": "@Player"}]},
             "escada": {"components": [{"type": "Escada", "jogador": "@Player", "olhar": "@Player/olhar"}]}}})";
  const std::string player = R"(
    {"prefab": "Player", "name": "Player", "position": [0.2, 0.1, 0]})";
  return R"({"objects": [
    {"name": "Chao", "tag": "chao", "position": [0, -0.25, 0],
     "components": [{"type": "BoxCollider", "size": [200, 0.5, 4]}]},
    {"name": "Patamar", "tag": "chao", "position": [2, 2.75, 0],
     "components": [{"type": "BoxCollider", "size": [3, 0.5, 4]}]},)" +
         (ladderFirst ? ladder + "," + player : player + "," + ladder) + "]}";
}

enum class Board { Foot, Middle, Top };
struct Hold {
  bool w = false, s = false, bsobe = false, bdesce = false;
};
void apply(PlayerWorld& p, const Hold& h) {
  p.in.held.clear();
  if (h.w) p.in.held.insert(Key::W);
  if (h.s) p.in.held.insert(Key::S);
  TouchScript::bsobe = h.bsobe;
  TouchScript::bdesce = h.bdesce;
}
}  // namespace

// Whatever is held, in either order of the ladder and the player within a
// frame, in short or long frames, and even while the player is still the child
// of a floor he rode (an elevator going down): the ladder keeps him between
// the ground at its foot and its top.
TEST(PlayerLadder, NeverTakesThePlayerBelowTheGroundAtItsFootNorAboveItsTop) {
  REQUIRE_PHYSICS();
  struct Case {
    const char* name;
    Board board;
    Hold hold;
    float dt = 1.0f / 60;
    float carrier = 0;  // vertical speed of the floor he is still a child of
    bool endsOnTheGround = false;
  };
  const Case cases[] = {
      {"up at the foot", Board::Foot, {.w = true}},
      {"up and down, keys and touches", Board::Foot, {.w = true, .s = true, .bsobe = true, .bdesce = true}},
      {"up touch, long frames", Board::Foot, {.bsobe = true}, 0.25f},
      {"up and down at the foot on a sinking floor", Board::Foot, {.w = true, .s = true}, 1.0f / 60, -1.5f},
      {"up on a rising floor", Board::Middle, {.bsobe = true}, 1.0f / 60, 1.5f},
      {"down from the middle", Board::Middle, {.s = true, .bdesce = true}, 1.0f / 60, 0, true},
      {"down, long frames", Board::Middle, {.s = true}, 0.25f, 0, true},
      {"down touch and up key, at the foot", Board::Foot, {.w = true, .bdesce = true}},
      {"up from the top, off the ladder's line", Board::Top, {.w = true}},
      {"down from the top, keys and touches", Board::Top, {.s = true, .bdesce = true}, 1.0f / 60, 0, true},
  };
  for (bool ladderFirst : {true, false}) {
    for (const Case& c : cases) {
      const std::string name = std::string(c.name) + (ladderFirst ? " (ladder first)" : " (player first)");
      te::resetSharedState();
      PlayerWorld p(ladderAndPlayer(ladderFirst));
      te::Object* top = p.world->find("Ladder")->findDescendant("escada/posfim");
      ASSERT_NE(top, nullptr);
      p.settle();
      // Get on: up at the foot (and climb a while for the middle), or with the
      // case's own input at the far end of the top's radius.
      if (c.board == Board::Top) {
        p.root->setPosition(te::Vec3(1.6f, 3.1f, 0));
        p.settle();
        apply(p, c.hold);
      } else {
        apply(p, {.w = true});
        p.seconds(c.board == Board::Middle ? 0.8f : 0.1f);
      }
      for (int i = 0; i < 60 && !Jogador::naescada; ++i) p.frames(1);
      ASSERT_TRUE(Jogador::naescada) << name;
      // A floor he is still the child of, as after walking off an elevator.
      te::Object& floor = p.world->create("piso");
      p.root->setParent(&floor);
      apply(p, c.hold);
      float lowest = p.root->position().y, highest = lowest;
      for (float t = 0; t < 4; t += c.dt) {
        floor.setPosition(floor.position() + te::Vec3(0, c.carrier * c.dt, 0));
        p.world->frame(c.dt);
        lowest = std::min(lowest, p.root->position().y);
        highest = std::max(highest, p.root->position().y);
      }
      EXPECT_GE(lowest, 0.1f - 0.005f) << name;
      EXPECT_LE(highest, top->position().y + 1e-4f) << name;
      if (c.endsOnTheGround) {
        EXPECT_FALSE(Jogador::naescada) << name;
        EXPECT_NEAR(p.root->position().y, 0.1f, 0.01f) << name << ": standing at the foot";
        EXPECT_FALSE(p.body->kinematic()) << name;
      }
    }
  }
}

TEST(PlayerLedge, ClimbingIsKinematicWithoutGravityThenDynamicAgain) {
  REQUIRE_PHYSICS();
  PlayerWorld p(ladderScene());
  onLadder(p, 5);
  Jogador::sobe = true;
  Jogador::naescada = true;
  p.jog->vel = 4;
  p.frames(1);
  EXPECT_TRUE(p.body->kinematic());
  EXPECT_FALSE(p.body->gravity());
  EXPECT_EQ(p.jog->vel, 0.f);
  EXPECT_EQ(Jogador::tnochao, 0.f);
  EXPECT_FALSE(Jogador::naescada);
  EXPECT_EQ(p.jog->olhar->localPosition().x, 1.f) << "off a ladder: facing the wall";
  EXPECT_EQ(p.jog->olhar->localPosition().z, 0.f);
  EXPECT_TRUE(p.playing("Subir"));
  EXPECT_TRUE(p.sound("ssobe"));
  // The climb-up support carries him; he does not fall meanwhile.
  p.root->setPosition(te::Vec3(0.5f, 3.5f, 0));
  p.seconds(0.5f);
  EXPECT_FLOAT_EQ(p.root->position().y, 3.5f);
  EXPECT_GT(p.jog->tsobe, 0.4f);
  Jogador::sobe = false;
  p.frames(1);
  EXPECT_FALSE(p.body->kinematic());
  EXPECT_TRUE(p.body->gravity());
  EXPECT_EQ(p.jog->tsobe, 0.f);
  EXPECT_FALSE(p.sound("ssobe"));
  p.seconds(1.5f);
  EXPECT_NEAR(p.root->position().y, 0.1f, 0.01f);
}

TEST(PlayerGrab, ThePickUpClipPlaysInTheFirstHalfSecondOfEachGrab) {
  playertest::Direct p;
  Jogador::contador = 1;
  Jogador::furtivo = true;
  PegaCaixa::pega = true;
  p.frameUpdate();
  EXPECT_TRUE(p.jog->animcaixa);
  EXPECT_TRUE(p.playing("Pega_Caixa"));
  EXPECT_EQ(p.anim->speed("Correndo_Caixa"), 0.75f);
  EXPECT_FALSE(Jogador::furtivo);
  for (int i = 0; i < 40; ++i) p.frameUpdate();
  EXPECT_FALSE(p.jog->animcaixa) << "held past 0.5 s";
  p.anim->crossFade("Parado", 0);
  p.anim->advance(0.01f);
  p.frameUpdate();
  EXPECT_FALSE(p.playing("Pega_Caixa")) << "not replayed while held";
  PegaCaixa::pega = false;
  p.frameUpdate();
  EXPECT_EQ(Jogador::tanimcaixa, 0.f);
  PegaCaixa::pega = true;
  p.frameUpdate();
  EXPECT_TRUE(p.playing("Pega_Caixa")) << "a new grab replays it";
}
