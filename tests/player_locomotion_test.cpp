// The player's physics step: walking rules, walking clips and speeds, forced
// stances, the lane pin, the end-of-stage death, breathing; contacts.
#include <gtest/gtest.h>

#include "game/objects/cond_move.h"
#include "game/objects/deslize.h"
#include "game/objects/pega_caixa.h"
#include "game/player/touch_script.h"
#include "game/scenes/faze3.h"
#include "player_fixture.h"

using namespace tressidor;
using playertest::Direct;
using te::Key;

// Each row runs one physics step from a fresh fixture, with key or button and the two wall flags
// set by hand. The sides are not symmetric: a blocked A, left button or right button makes the
// player stand, while a blocked D leaves `parado` as it found it, hence its two rows.
TEST(PlayerWalk, InputAgainstWallsDecidesStandingAndFacing) {
  enum Input { None, KeyA, KeyD, ButtonLeft, ButtonRight };
  struct Case {
    const char* name;
    Input input;
    bool condEsquerda, condDireita;
    // Set to the opposite of the expected value, so a pass means the step wrote the flag. The two
    // rows with D against a wall use equal values instead, to show that it is left alone.
    bool paradoBefore;
    bool parado;
    float olhar;    // local x of the look target after the step (starts at 2)
    bool counts;    // taperta grows
  };
  const Case cases[] = {
      {"nothing held", None, true, true, false, true, 2, false},
      {"A walks left", KeyA, true, true, true, false, -2, true},
      {"A against a wall", KeyA, false, true, false, true, 2, false},
      {"left button against a wall", ButtonLeft, false, true, false, true, 2, false},
      {"D walks right", KeyD, true, true, true, false, 2, true},
      {"D against a wall keeps standing", KeyD, true, false, true, true, 2, false},
      {"D against a wall keeps walking", KeyD, true, false, false, false, 2, false},
      {"right button against a wall", ButtonRight, true, false, false, true, 2, false},
      {"right button walks right", ButtonRight, true, true, true, false, 2, true},
  };
  for (const Case& c : cases) {
    // The flags are static and would leak from one row into the next, so they are reset before the
    // fixture is built.
    te::resetSharedState();
    Direct p;
    Jogador::contador = 1;
    CondMove::condEsquerda = c.condEsquerda;
    CondMove::condDireita = c.condDireita;
    Jogador::parado = c.paradoBefore;
    p.hold(Key::A, c.input == KeyA);
    p.hold(Key::D, c.input == KeyD);
    TouchScript::esquerda = c.input == ButtonLeft;
    TouchScript::direita = c.input == ButtonRight;
    p.physicsStep();
    EXPECT_EQ(Jogador::parado, c.parado) << c.name;
    EXPECT_EQ(p.olharX(), c.olhar) << c.name;
    EXPECT_FLOAT_EQ(p.jog->taperta, c.counts ? 0.02f : 0.f) << c.name;
  }
}

// The rows go down in priority. Sneaking is tested with carrying, pushing and a long walk also set
// and still wins; carrying then beats pushing, and pushing beats running. For the last two, the
// step adds 0.02 to `taperta`: 1.4 ends at 1.42 and still walks, while 1.5 already runs.
TEST(PlayerWalk, WalkingClipAndSpeedTable) {
  struct Case {
    const char* name;
    bool furtivo, pega, movcaixa;
    float taperta;  // before the step
    const char* clip;
    float vel;
  };
  const Case cases[] = {
      {"sneaking", true, true, true, 3, "Furtivo_Corre", 4},
      {"carrying", false, true, true, 3, "Correndo_Caixa", 2},
      {"pushing", false, false, true, 3, "EmpurraCaixa", 8},
      {"walking", false, false, false, 1.4f, "Correndo", 4},
      {"running", false, false, false, 1.5f, "Correndo20", 5},
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    Direct p;
    Jogador::contador = 1;
    CondMove::condDireita = CondMove::condEsquerda = true;
    Jogador::furtivo = c.furtivo;
    PegaCaixa::pega = c.pega;
    CondMove::movcaixa = c.movcaixa;
    p.jog->taperta = c.taperta;
    p.hold(Key::D);
    p.physicsStep();
    EXPECT_TRUE(p.playing(c.clip)) << c.name;
    EXPECT_EQ(p.jog->vel, c.vel) << c.name;
    EXPECT_EQ(p.sound("spassosfurtivo"), c.furtivo) << c.name;
  }
}

// Being off the ground, jumping or stumbling each suffices to hold back the clip and its speed.
// The rest of the walking step goes on: `parado` is cleared and the walking time grows by 0.02.
TEST(PlayerWalk, NoNewClipInTheAirDuringAJumpOrAStumble) {
  struct Case {
    const char* name;
    int contador;
    bool pulo, tropica;
  };
  for (const Case& c : {Case{"air", 0, false, false}, Case{"jump", 1, true, false}, Case{"stumble", 1, false, true}}) {
    te::resetSharedState();
    Direct p;
    CondMove::condDireita = true;
    Jogador::contador = c.contador;
    Jogador::pulo = c.pulo;
    Jogador::tropica = c.tropica;
    p.hold(Key::D);
    p.physicsStep();
    EXPECT_FALSE(p.playing("Correndo")) << c.name;
    // Choosing the walking clip would also have set the speed to 4, as in the table above.
    EXPECT_EQ(p.jog->vel, 2.f) << c.name;  // unchanged
    EXPECT_FALSE(Jogador::parado) << c.name;
    EXPECT_FLOAT_EQ(p.jog->taperta, 0.02f) << c.name;
  }
}

// Each state is set alone, on the ground with the left side clear, where A would otherwise turn
// the look target to -2 and count 0.02. Values still at 2 and 0 show that the walking code was not
// entered at all.
TEST(PlayerWalk, BusyStatesBlockWalking) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. The player is passed
    // in for `puxacorda`, which belongs to the object; the other states are static.
    void (*set)(Jogador&);
  };
  const Case cases[] = {
      {"dead", [](Jogador&) { Jogador::vivo = false; }},
      {"pressing a button", [](Jogador&) { Jogador::apertabotao = true; }},
      {"sliding", [](Jogador&) { Deslize::desliza = true; }},
      {"pulling a rope", [](Jogador& j) { j.puxacorda = true; }},
      {"on a ladder", [](Jogador&) { Jogador::naescada = true; }},
      {"standing up", [](Jogador&) { Jogador::levantar = true; }},
      {"kneeling", [](Jogador&) { Faze3::ajoelhar = true; }},
      {"crawling", [](Jogador&) { Faze3::engatinhar = true; }},
      {"climbing a ledge", [](Jogador&) { Jogador::sobe = true; }},
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    Direct p;
    Jogador::contador = 1;
    CondMove::condEsquerda = true;
    Jogador::parado = true;
    c.set(*p.jog);
    p.hold(Key::A);
    p.physicsStep();
    EXPECT_EQ(p.olharX(), 2.f) << c.name;
    EXPECT_EQ(p.jog->taperta, 0.f) << c.name;
    EXPECT_FALSE(p.playing("Correndo")) << c.name;
  }
}

// Both cases hold back the movement alone; facing, walking time and the clip request carry on.
// `parapique` is the halt that a light landing without a stumble sets.
TEST(PlayerWalk, HardLandingAndHaltStillTurnAndCount) {
  for (int halt = 0; halt < 2; ++halt) {
    te::resetSharedState();
    Direct p;
    Jogador::contador = 1;
    CondMove::condEsquerda = true;
    if (halt) p.jog->parapique = true;
    else p.anim->crossFade("Colide_Longo");
    te::Vec3 before = p.root->position();
    p.hold(Key::A);
    p.physicsStep();
    EXPECT_EQ(p.root->position().x, before.x) << halt;
    EXPECT_EQ(p.olharX(), -2.f);
    EXPECT_FLOAT_EQ(p.jog->taperta, 0.02f);
    EXPECT_TRUE(p.playing("Correndo"));
  }
}

TEST(PlayerStances, StandUpKneelCrawl) {
  Direct p;
  Jogador::levantar = true;
  Jogador::parado = true;
  p.physicsStep();
  EXPECT_TRUE(p.playing("Levantar"));
  EXPECT_FALSE(Jogador::parado);
  EXPECT_FLOAT_EQ(p.jog->t3, 0.02f);
  // Starts at 1 because one step has already run above. The limit of 1000 ends the loop if the
  // flag is not cleared, so the test fails instead of hanging.
  int steps = 1;
  while (Jogador::levantar && steps < 1000) {
    p.physicsStep();
    ++steps;
  }
  EXPECT_NEAR(steps, 245, 1);  // 4.9 s of 0.02 s steps, give or take the rounding of the sum
  EXPECT_EQ(p.jog->t3, 0.f);

  // The last active stance requests its clip last.
  Jogador::levantar = true;
  // The stance flags pile up from here: `levantar` stays set while `ajoelhar` and then
  // `engatinhar` join it, so each expected clip has to win over the earlier ones.
  Faze3::ajoelhar = true;
  p.physicsStep();
  EXPECT_TRUE(p.playing("Ajoelhar"));
  Faze3::engatinhar = true;
  p.physicsStep();
  EXPECT_TRUE(p.playing("Engatinha2"));
  // Crawling has two clips: Engatinha2 with no direction held, Engatinha with one.
  p.hold(Key::D);
  p.physicsStep();
  EXPECT_TRUE(p.playing("Engatinha"));
}

TEST(PlayerStep, LanePinEndOfStageAndBreathing) {
  Direct p;
  p.root->setPosition(te::Vec3(1, 0.1f, 0.7f));
  p.physicsStep();
  EXPECT_EQ(p.root->position().z, 0.f);
  // With the pin off, the same z of 0.7 that was just pulled back to 0 must survive the step.
  p.jog->travadoz = false;
  p.root->setPosition(te::Vec3(1, 0.1f, 0.7f));
  p.physicsStep();
  EXPECT_FLOAT_EQ(p.root->position().z, 0.7f);

  // Breathing: a long run on the ground.
  p.jog->taperta = 5;
  Jogador::contador = 1;
  p.anim->crossFade("Correndo20");
  p.physicsStep();
  EXPECT_TRUE(p.sound("srespiracao"));
  // The walking time and the clip are left as they were, so losing the ground is what silences the
  // breathing.
  Jogador::contador = 0;
  p.physicsStep();
  EXPECT_FALSE(p.sound("srespiracao"));

  // Reaching the vehicle kills in the next step.
  ASSERT_TRUE(Jogador::vivo);
  p.jog->final1 = true;
  p.physicsStep();
  EXPECT_FALSE(Jogador::vivo);
}

// The contact handlers are called directly, so no colliders are needed. The start of a contact
// with an ordinary object neither kills nor grounds; the player counts as grounded once the
// contact is reported as staying.
TEST(PlayerStep, TouchingTheDogKills) {
  Direct p;
  te::Object& stone = p.world->create("stone");
  stone.tag = "caixa";
  p.jog->onContactStart(stone);
  EXPECT_TRUE(Jogador::vivo);
  EXPECT_FALSE(p.jog->isGrounded());
  p.jog->onContactStay(stone);
  EXPECT_TRUE(p.jog->isGrounded());
  te::Object& dog = p.world->create("dog");
  dog.tag = "cachorro";
  p.jog->onContactStart(dog);
  EXPECT_FALSE(Jogador::vivo);
}

TEST(PlayerStep, HandlersStartTheirActions) {
  Direct p;
  // Set first so that the handler itself must clear it; no frame or step runs in between.
  Jogador::parado = true;
  p.jog->Apertabotao();
  EXPECT_TRUE(Jogador::apertabotao);
  EXPECT_FALSE(Jogador::parado);
  Jogador::parado = true;
  p.jog->ApertabotaCorda();
  EXPECT_TRUE(p.jog->puxacorda);
  EXPECT_FALSE(Jogador::parado);
}

// Sneaking wins over carrying, as in the walking table. Parado is requested in both plain rows,
// but the running clip gives way only from 0.2 s of standing. Standing up requests no idle clip,
// zeroes `tparado` and keeps the walking time.
TEST(PlayerIdle, StandingStillClipTable) {
  struct Case {
    const char* name;
    bool furtivo, pega, levantar;
    float tparado;      // before the frame
    const char* clip;   // requested, or nullptr
    bool replaces;      // the running clip starts fading out
  };
  const Case cases[] = {
      {"sneaking", true, true, false, 1, "Furtivo_Parado", true},
      {"carrying", false, true, false, 1, "Parado_Caixa", true},
      {"after 0.2 s", false, false, false, 0.2f, "Parado", true},
      {"first 0.2 s", false, false, false, 0.1f, "Parado", false},
      {"standing up", false, false, true, 1, nullptr, false},
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    Direct p;
    Jogador::contador = 1;
    Jogador::parado = true;
    Jogador::furtivo = c.furtivo;
    PegaCaixa::pega = c.pega;
    Jogador::tanimcaixa = 1;  // past the grab clip
    Jogador::levantar = c.levantar;
    p.jog->tparado = c.tparado;
    p.jog->taperta = 3;
    // A fade of 0 brings the running clip to full weight at once, so a weight below 1 later on
    // must come from the idle request.
    p.anim->crossFade("Correndo", 0);
    p.anim->advance(0.01f);
    p.frameUpdate();
    // The old clip loses weight as the fade advances, so some time has to pass between the request
    // and the check.
    p.anim->advance(0.1f);
    if (c.clip) {
      EXPECT_TRUE(p.playing(c.clip)) << c.name;
    }
    EXPECT_EQ(p.anim->weight("Correndo") < 1, c.replaces) << c.name;
    EXPECT_FLOAT_EQ(p.jog->tparado, c.levantar ? 0.f : c.tparado + 1.0f / 60) << c.name;
    // Clearing the walking time means the next walk begins with the walking clip again, since
    // running needs about 1.5 s.
    EXPECT_EQ(p.jog->taperta, c.levantar ? 3.f : 0.f) << c.name;
  }
}

// The physics step still moves the look target during a hard landing; it is the model's turn that
// is held back here. The other case asks for some change of rotation, not for a finished turn.
TEST(PlayerIdle, TheModelTurnsTowardTheLookTargetExceptInAHardLanding) {
  for (int hard = 0; hard < 2; ++hard) {
    te::resetSharedState();
    Direct p;
    Jogador::contador = 1;
    // Starts from a known rotation, with the look target moved to the left below, so that there is
    // a turn to make.
    p.jog->boneco->setRotation(te::Quat(1, 0, 0, 0));
    te::Vec3 o = p.jog->olhar->localPosition();
    p.jog->olhar->setLocalPosition(te::Vec3(-2, o.y, o.z));
    if (hard) p.anim->crossFade("Colide_Longo");
    p.frameUpdate();
    const te::Quat q = p.jog->boneco->rotation();
    EXPECT_EQ(q == te::Quat(1, 0, 0, 0), hard == 1) << hard;
  }
}
