// The player's body (Colisores), the collapsing wall (Muralha) and the
// scaffold (Andaime).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/animation.h"
#include "game/mechanisms/andaime.h"
#include "game/mechanisms/colisores.h"
#include "game/mechanisms/muralha.h"
#include "game/objects/caixa.h"
#include "game/player/jogador.h"
#include "mechanisms_support.h"

namespace {

using tressidor::Andaime;
using tressidor::Caixa;
using tressidor::Colisores;
using tressidor::Jogador;
using tressidor::Muralha;

// ---------------------------------------------------------------- Colisores

struct Body : mechtest::MechWorld, ::testing::Test {
  te::Object& root = make("Player", te::Vec3(0, 0.1f, 0));
  te::Object& model = make("boneco", te::Vec3(0, -0.1f, 0), &root);
  te::Object& spine = make("coluna", te::Vec3(0.27f, 0.85f, 0), &root);
  te::RigidBody& spineBody = spine.add<te::RigidBody>();
  Colisores& c = root.add<Colisores>();
  std::vector<te::Collider*> death, living;

  void SetUp() override {
    root.tag = "jogador";
    root.add<te::RigidBody>().setKinematic(true);
    auto part = [&](const char* name, te::Object& parent) -> te::Object& { return make(name, te::Vec3(0.f), &parent); };
    c.c1 = &part("c1", spine).add<te::BoxCollider>();
    c.c2 = &part("c2", spine).add<te::BoxCollider>();
    te::CapsuleCollider** caps[] = {&c.c3, &c.c4, &c.c5, &c.c6, &c.c7, &c.c8, &c.c9, &c.c10};
    for (te::CapsuleCollider** cap : caps) *cap = &part("c", spine).add<te::CapsuleCollider>();
    c.c11 = &part("c11", spine).add<te::SphereCollider>();
    c.c12 = &part("c12", spine).add<te::BoxCollider>();
    c.j1 = &root.add<te::CapsuleCollider>();
    c.j2 = &part("j2", root).add<te::CapsuleCollider>();
    c.j3 = &part("j3", root).add<te::CapsuleCollider>();
    c.j4 = &part("j4", root).add<te::CapsuleCollider>();
    c.coluna = &spine;
    c.boneco = &model;
    death = {c.c1, c.c2, c.c3, c.c4, c.c5, c.c6, c.c7, c.c8, c.c9, c.c10, c.c11, c.c12};
    living = {c.j1, c.j2, c.j3, c.j4};
    for (te::Collider* d : death) d->setEnabled(true);  // as if a scene left them on
    spineBody.setConstraints(te::Constraints::frozenRotation());
    Jogador::vivo = true;
    start();
  }
  bool setsAre(bool alive) const {
    for (te::Collider* d : death)
      if (d->enabled() == alive) return false;
    for (te::Collider* j : living)
      if (j->enabled() != alive) return false;
    return true;
  }
  static te::Constraints heldY() {
    te::Constraints k;
    k.freezePositionY = true;
    return k;
  }
};

TEST_F(Body, StartUpHoldsTheBodyWithOnlyItsHeightFrozen) {
  EXPECT_TRUE(setsAre(true));
  EXPECT_EQ(spineBody.constraints(), heldY());
  EXPECT_EQ(c.tempo, 0.f);
}

TEST_F(Body, TheBodyFallsFreeOnlyOnceATenthOfASecondOfDeathHasPassed) {
  struct Case {
    float first, second;  // frame times after the death
    bool freeAfterFirst, freeAfterSecond;
  } cases[] = {{0.1f, 0.01f, true, true}, {0.099f, 0.001f, false, true}, {0.05f, 0.02f, false, false}};
  for (const Case& k : cases) {
    Jogador::vivo = true;
    tick(c, 0.02f);
    Jogador::vivo = false;
    tick(c, k.first);
    EXPECT_TRUE(setsAre(false));
    EXPECT_EQ(spineBody.constraints() == te::Constraints::none(), k.freeAfterFirst) << k.first;
    tick(c, k.second);
    EXPECT_EQ(spineBody.constraints() == te::Constraints::none(), k.freeAfterSecond) << k.first << " + " << k.second;
    EXPECT_FLOAT_EQ(c.tempo, k.first + k.second);
  }
}

TEST_F(Body, WhileAliveTheBodyKeepsItsPlaceUnderThePlayerAndTheModelRidesItOnceFree) {
  spine.setLocalPosition(te::Vec3(1, 2, 3));  // knocked about
  root.setPosition(te::Vec3(5, 0.1f, 0));
  tick(c, 0.02f);
  EXPECT_NEAR(glm::length(spine.localPosition() - te::Vec3(0.27f, 0.85f, 0)), 0.f, 1e-5f);
  EXPECT_EQ(model.parent(), &root);
  Jogador::vivo = false;
  tick(c, 0.1f);
  EXPECT_EQ(model.parent(), &spine);
  te::Vec3 lying = model.position();
  EXPECT_NEAR(glm::length(lying - te::Vec3(5, 0, 0)), 0.f, 1e-5f);  // the world pose is kept
  // Back alive (a fresh start-up in the scene), everything returns.
  Jogador::vivo = true;
  tick(c, 0.02f);
  EXPECT_EQ(model.parent(), &root);
  EXPECT_TRUE(setsAre(true));
  EXPECT_EQ(spineBody.constraints(), heldY());
  EXPECT_EQ(c.tempo, 0.f);
}

TEST_F(Body, TouchingAnythingTaggedMorteKills) {
  for (const char* tag : {"chao", "cachorro", "parede", "morte"}) {
    te::Object& o = make(tag);
    o.tag = tag;
    c.onContactStart(o);
    EXPECT_EQ(Jogador::vivo, std::string(tag) != "morte") << tag;
  }
}

// ---------------------------------------------------------------- Muralha

struct Wall : mechtest::MechWorld, ::testing::Test {
  te::Object* pieces[6];
  te::Object& breaking = sound("squebra");
  Muralha& m = make("muralha").add<Muralha>();
  void SetUp() override {
    te::Object** refs[] = {&m.concreto1, &m.concreto2, &m.concreto3, &m.concreto4, &m.concreto5, &m.concreto6};
    for (int i = 0; i < 6; ++i) {
      pieces[i] = &make("concreto" + std::to_string(i + 1), te::Vec3(0, 0.5f + i, 0));
      pieces[i]->add<te::RigidBody>();
      pieces[i]->add<te::BoxCollider>();
      *refs[i] = pieces[i];
    }
    m.squebra = &breaking;
    breaking.setActive(true);
    m.tempo = 3;
    start();
  }
  int kinematicPieces() const {
    int n = 0;
    for (te::Object* p : pieces) n += p->get<te::RigidBody>()->isKinematic;
    return n;
  }
};

TEST_F(Wall, StartUpHoldsTheSixPiecesAndSilencesTheBreak) {
  EXPECT_EQ(kinematicPieces(), 6);
  EXPECT_EQ(m.tempo, 0.f);
  EXPECT_FALSE(breaking.activeSelf());
}

TEST_F(Wall, BlowingAddsUpOverBoxesUntilSevenTenths) {
  // Three boxes of 0.3 s each, with pauses between.
  for (int box = 0; box < 3; ++box) {
    Caixa::ok = true;
    tick(m, 0.1f, 3);
    Caixa::ok = false;
    tick(m, 0.1f, 5);
    EXPECT_EQ(kinematicPieces(), box < 2 ? 6 : 0) << "after box " << box + 1;
    EXPECT_EQ(breaking.activeSelf(), box == 2);
  }
  EXPECT_NEAR(m.tempo, 0.8f, 1e-5f);  // counting stopped just past 0.8
}

// Held, the wall gives before it falls: its pieces turn about its foot toward
// +x a little more with each blow (never back), and each blow puffs dust.
struct LeaningWall : mechtest::MechWorld, ::testing::Test {
  te::Object& root = make("muralha");
  Muralha& m = root.add<Muralha>();
  te::Object& top = make("concreto5", te::Vec3(0.7f, 2.5f, 0), &root);
  te::Object& bottom = make("concreto1", te::Vec3(0, 0.5f, 0), &root);
  te::Object& dust = make("poeira", te::Vec3(0.f), &root);
  void SetUp() override {
    m.concreto1 = &bottom;
    m.concreto5 = &top;
    m.poeira = &dust;
    m.inclina = 7;
    dust.setActive(false);
    start();
  }
  float leanOf(const te::Object& o) const {  // degrees toward +x
    te::Vec3 up = o.localRotation() * te::Vec3(0, 1, 0);
    return glm::degrees(std::atan2(up.x, up.y));
  }
};

TEST_F(LeaningWall, LeansFurtherWithEachBlowAndPuffsDustAtEach) {
  float last = leanOf(top);
  EXPECT_NEAR(last, 0.f, 1e-4f);
  const te::Vec3 foot = m.pe;
  const float reach = glm::length(top.localPosition() - foot);
  for (int blow = 0; blow < 2; ++blow) {
    Caixa::ok = true;
    tick(m, 0.1f, 3);
    EXPECT_TRUE(dust.activeSelf()) << "dust at blow " << blow + 1;
    Caixa::ok = false;
    tick(m, 0.1f, 2);
    dust.setActive(false);
    const float now = leanOf(top);
    EXPECT_GT(now, last + 1.f) << "blow " << blow + 1;
    EXPECT_LE(now, m.inclina + 1e-3f);
    EXPECT_NEAR(glm::length(top.localPosition() - foot), reach, 1e-4f) << "turned about its foot";
    EXPECT_NEAR(leanOf(bottom), now, 1e-3f) << "the whole wall leans together";
    last = now;
  }
  // Between blows nothing moves.
  tick(m, 0.1f, 10);
  EXPECT_NEAR(leanOf(top), last, 1e-5f);
}

TEST_F(Wall, TheThresholdsAreSevenAndEightTenths) {
  struct Case {
    float tempo;
    bool blowing;
    float after;
    bool falls;
  } cases[] = {
      {0.69f, false, 0.69f, false}, {0.7f, false, 0.7f, true},   {0.65f, true, 0.75f, true},
      {0.8f, true, 0.9f, true},     {0.81f, true, 0.81f, true},
  };
  for (const Case& k : cases) {
    for (te::Object* p : pieces) p->get<te::RigidBody>()->setKinematic(true);
    breaking.setActive(false);
    m.tempo = k.tempo;
    Caixa::ok = k.blowing;
    tick(m, 0.1f);
    EXPECT_NEAR(m.tempo, k.after, 1e-6f) << k.tempo;
    EXPECT_EQ(kinematicPieces() == 0 && breaking.activeSelf(), k.falls) << k.tempo;
  }
}

// ---------------------------------------------------------------- Andaime

struct Scaffold : mechtest::MechWorld, ::testing::Test {
  te::Object& rail = make("guia", te::Vec3(100, 50, -30));  // the limits are local to it
  te::Object& scaffold = make("andaime", te::Vec3(0, -4, 17), &rail);
  te::Object& ball = make("esfera", te::Vec3(0, -1, 0), &scaffold);
  te::Object& target = make("concreto", te::Vec3(300, 0, 0));
  te::Object& piece = make("set");
  te::Animator& anim = piece.add<te::Animator>();
  te::Object* motor[3];
  te::Object* light[3];
  te::Object& breaking = sound("squebra");
  Andaime& a = scaffold.add<Andaime>();
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      motor[i] = &make("smove" + std::to_string(i + 1));
      light[i] = &make("luz" + std::to_string(i + 1));
    }
    a.anim = &anim;
    a.esfera = &ball;
    a.concreto = &target;
    a.smove1 = motor[0];
    a.smove2 = motor[1];
    a.smove3 = motor[2];
    a.luz1 = light[0];
    a.luz2 = light[1];
    a.luz3 = light[2];
    a.squebra = &breaking;
    breaking.setActive(true);
    start();
  }
};

TEST_F(Scaffold, StartUpSwitchesEverythingOff) {
  EXPECT_FALSE(anim.enabled());
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(motor[i]->activeSelf());
    EXPECT_FALSE(light[i]->activeSelf());
  }
  EXPECT_FALSE(breaking.activeSelf());
}

// Each axis: its flag, the timer it runs on, its run time, light, motor and
// the direction and limit of its travel.
struct Axis {
  const char* name;
  bool* flag;
  float* timer;
  float run;
  int light, motor;
  te::Vec3 dir;
  te::Vec3 far;  // local position at the far limit, from rest (0, -4, 17)
};
const Axis kAxes[] = {
    {"x", &Andaime::posx, &Andaime::t2, 3, 0, 1, te::Vec3(1, 0, 0), te::Vec3(17, -4, 17)},
    {"up", &Andaime::cima, &Andaime::t3, 7, 1, 2, te::Vec3(0, 1, 0), te::Vec3(0, 2, 17)},
    {"z", &Andaime::posz, &Andaime::t1, 7, 2, 0, te::Vec3(0, 0, -1), te::Vec3(0, -4, -2)},
};

TEST_F(Scaffold, EachAxisRunsOnItsOwnTimerWithItsLightAndMotorThenDrivesBack) {
  const te::Vec3 rest(0, -4, 17);
  const float kDt = 0.125f;  // a whole number of frames to each run time
  for (const Axis& x : kAxes) {
    scaffold.setLocalPosition(rest);
    Andaime::posx = Andaime::cima = Andaime::posz = false;
    Andaime::t1 = Andaime::t2 = Andaime::t3 = 0;
    *x.flag = true;
    tick(a, kDt);
    EXPECT_NEAR(glm::length(scaffold.localPosition() - (rest + x.dir * (5 * kDt))), 0.f, 1e-4f) << x.name;
    EXPECT_TRUE(light[x.light]->activeSelf()) << x.name;
    EXPECT_TRUE(motor[x.motor]->activeSelf()) << x.name;
    EXPECT_NEAR(*x.timer, kDt, 1e-6f) << x.name;
    // The other timers stay where they are.
    EXPECT_NEAR(Andaime::t1 + Andaime::t2 + Andaime::t3, kDt, 1e-6f) << x.name;
    // Out to its far limit, where the motor stops and the light stays on.
    int frames = 1;
    while (*x.flag && frames < 200) {
      tick(a, kDt);
      ++frames;
    }
    EXPECT_NEAR(frames * kDt, x.run + kDt, 1e-6f) << x.name;  // the run ends in the frame after it reached its time
    EXPECT_EQ(*x.timer, 0.f) << x.name;
    EXPECT_FALSE(motor[x.motor]->activeSelf()) << x.name;
    EXPECT_FALSE(light[x.light]->activeSelf()) << x.name;
    const te::Vec3 out = scaffold.localPosition();
    tick(a, kDt);
    EXPECT_NEAR(glm::dot(scaffold.localPosition() - out, x.dir), -5 * kDt, 1e-4f) << x.name << " drives back";
    EXPECT_FALSE(motor[x.motor]->activeSelf()) << x.name << ": silent on the way back";
  }
}

TEST_F(Scaffold, AnAxisAtItsFarLimitKeepsItsLightOnAndItsMotorOff) {
  // Just past the limit and exactly on it: the limit itself no longer moves.
  for (float past : {0.01f, 0.f}) {
    for (const Axis& x : kAxes) {
      Andaime::posx = Andaime::cima = Andaime::posz = false;
      const te::Vec3 at = x.far + x.dir * past;
      scaffold.setLocalPosition(at);
      motor[x.motor]->setActive(true);
      *x.flag = true;
      *x.timer = 0;
      tick(a, 0.1f);
      EXPECT_TRUE(light[x.light]->activeSelf()) << x.name << " past by " << past;
      EXPECT_FALSE(motor[x.motor]->activeSelf()) << x.name << " past by " << past;
      EXPECT_EQ(scaffold.localPosition(), at) << x.name << " past by " << past;
    }
  }
}

TEST_F(Scaffold, ItMovesByItsSpeedInTheWorldAndStopsByItsLocalCoordinates) {
  // Under a guide scaled 2 and turned a quarter about y, world +x is the
  // guide's local +z, and a world step of 0.5 is a local step of 0.25.
  rail.setLocalScale(te::Vec3(2.f));
  rail.setRotation(te::eulerDegrees(te::Vec3(0, 90, 0)));
  scaffold.setLocalPosition(te::Vec3(0, -4, 17));  // the other axes at rest
  Andaime::posx = true;
  const te::Vec3 world = scaffold.position();
  tick(a, 0.1f);
  EXPECT_NEAR(glm::length(scaffold.position() - (world + te::Vec3(0.5f, 0, 0))), 0.f, 1e-4f);
  EXPECT_NEAR(glm::length(scaffold.localPosition() - te::Vec3(0, -4, 17.25f)), 0.f, 1e-4f);
  EXPECT_TRUE(motor[1]->activeSelf());
  // Its local x never grows, so the run goes on until its time ends.
  tick(a, 0.1f, 5);
  EXPECT_NEAR(scaffold.position().x, world.x + 3.f, 1e-3f);
  EXPECT_NEAR(scaffold.localPosition().z, 18.5f, 1e-3f) << "the z axis, at rest past 17, does not pull it back";
}

TEST_F(Scaffold, TheRestLimitsStopTheWayBack) {
  scaffold.setLocalPosition(te::Vec3(-0.1f, -4.1f, 17.1f));
  tick(a, 0.1f);
  EXPECT_NEAR(glm::length(scaffold.localPosition() - te::Vec3(-0.1f, -4.1f, 17.1f)), 0.f, 1e-5f);
}

// Each axis idle just short of its rest limit (x 0, y -4, z 17) still drives
// back toward it for one more frame.
TEST_F(Scaffold, AnIdleAxisJustShortOfItsRestLimitDrivesBackToIt) {
  const te::Vec3 rest(0, -4, 17);
  const struct {
    const char* name;
    te::Vec3 towardRest;  // the way back, of unit length
  } axes[] = {{"x", te::Vec3(-1, 0, 0)}, {"up", te::Vec3(0, -1, 0)}, {"z", te::Vec3(0, 0, 1)}};
  for (const auto& x : axes) {
    Andaime::posx = Andaime::cima = Andaime::posz = false;
    const te::Vec3 at = rest - x.towardRest * 0.05f;
    scaffold.setLocalPosition(at);
    tick(a, 0.01f);
    EXPECT_NEAR(glm::dot(scaffold.localPosition() - at, x.towardRest), 0.05f, 1e-4f) << x.name;
    EXPECT_NEAR(glm::length(scaffold.localPosition() - at), 0.05f, 1e-4f) << x.name << ": the other axes stay at rest";
  }
}

TEST_F(Scaffold, APlatesTimerIsNotItsOwnAxisTimer) {
  // The player's probe on "Placa1" zeroes t1 each frame: a running z axis
  // never ends, while the x axis that plate starts still ends on t2.
  Andaime::posz = true;
  Andaime::posx = true;
  for (int i = 0; i < 100; ++i) {
    Andaime::t1 = 0;  // "Placa1" underfoot
    tick(a, 0.1f);
  }
  EXPECT_TRUE(Andaime::posz);
  EXPECT_FALSE(Andaime::posx);
}

TEST_F(Scaffold, TheBallAtTheTargetStartsTheAnimatorAndTheBreakAndMovingMotorsRestart) {
  target.setPosition(ball.position() + te::Vec3(0, 0, 6.01f));
  tick(a, 0.1f);
  EXPECT_FALSE(anim.enabled());
  target.setPosition(ball.position() + te::Vec3(0, 0, 6.0f));
  // The x axis is still moving; the up axis sits at its far limit.
  Andaime::posx = true;
  Andaime::cima = true;
  motor[2]->setActive(true);
  scaffold.setLocalPosition(te::Vec3(0, 2.1f, 17));
  target.setPosition(ball.position() + te::Vec3(0, 0, 6.0f));
  tick(a, 0.1f);
  EXPECT_TRUE(anim.enabled());
  EXPECT_FALSE(breaking.activeSelf()) << "the ball is still on its way";
  EXPECT_TRUE(motor[1]->activeSelf()) << "x still moves: its motor is on again";
  EXPECT_FALSE(motor[2]->activeSelf()) << "up at its limit: off";
  EXPECT_FALSE(motor[0]->activeSelf());
}

// A scaffold with plates of its own: what stands on each plate drives its
// axis, and the class-level flags (the first scaffold's, set by the player's
// probe on "Placa1" to "Placa3") neither drive it nor are touched by it.
struct OwnPlates : Scaffold {
  te::Object* plate[3];
  void SetUp() override {
    Scaffold::SetUp();
    for (int i = 0; i < 3; ++i) {
      plate[i] = &make("placa" + std::to_string(i + 1), te::Vec3(10.f * i, 0, 0));
      plate[i]->add<te::BoxCollider>().size = te::Vec3(1.2f, 0.1f, 1.6f);
    }
    a.placa1 = plate[0];
    a.placa2 = plate[1];
    a.placa3 = plate[2];
    a.start();
  }
  te::Object& load(int i, const std::string& tag, float dx = 0) {
    return block("on" + std::to_string(i), plate[i]->position() + te::Vec3(dx, 0.3f, 0), tag);
  }
};

TEST_F(OwnPlates, WhatStandsOnAPlateRunsItsAxisAndTheClassFlagsDoNothing) {
  const te::Vec3 rest(0, -4, 17);
  // Plate i runs axis kAxes[order[i]]: placa1 x, placa2 up, placa3 z.
  const int axisOf[3] = {0, 1, 2};
  struct Case {
    const char* tag;
    float dx;  // where on the plate it stands
    bool runs;
  } cases[] = {{"caixa", 0, true},  {"caixamov", 0, true}, {"jogador", 0, true}, {"caixa", 0.4f, true},
               {"caixa", -0.4f, true}, {"parede", 0, false}, {"chao", 0, false}, {"caixa", 1.2f, false}};
  int n = 0;
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) {
      const Axis& x = kAxes[axisOf[i]];
      scaffold.setLocalPosition(rest);
      a.start();
      Andaime::posx = Andaime::cima = Andaime::posz = false;
      te::Object& on = load(i, c.tag, c.dx);
      on.name = "load" + std::to_string(n++);
      tick(a, 0.1f);
      const std::string what = std::string(x.name) + " " + c.tag + " at " + std::to_string(c.dx);
      EXPECT_EQ(a.pressed(i), c.runs) << what;
      EXPECT_NEAR(glm::dot(scaffold.localPosition() - rest, x.dir), c.runs ? 0.5f : 0.f, 1e-4f) << what;
      EXPECT_EQ(light[x.light]->activeSelf(), c.runs) << what;
      EXPECT_FALSE(Andaime::posx || Andaime::cima || Andaime::posz) << what << ": the class flags untouched";
      on.setActive(false);
    }
  }
  // The first scaffold's flags, set by the player's probe, leave this one at rest.
  scaffold.setLocalPosition(rest);
  a.start();
  Andaime::posx = Andaime::cima = Andaime::posz = true;
  tick(a, 0.1f, 5);
  EXPECT_NEAR(glm::length(scaffold.localPosition() - rest), 0.f, 1e-5f);
  EXPECT_TRUE(Andaime::posx && Andaime::cima && Andaime::posz);
  EXPECT_EQ(Andaime::t1 + Andaime::t2 + Andaime::t3, 0.f);
}

TEST_F(OwnPlates, AHeldPlateHoldsItsAxisOutAndOnceFreedItFinishesItsRunAndDrivesBack) {
  const float kDt = 0.125f;
  for (int i = 0; i < 3; ++i) {
    const Axis& x = kAxes[i];
    scaffold.setLocalPosition(te::Vec3(0, -4, 17));
    a.start();
    te::Object& box = load(i, "caixa");
    box.name = "held" + std::to_string(i);
    tick(a, kDt, int(3 * x.run / kDt));  // three times its run time, held
    EXPECT_NEAR(glm::length(scaffold.localPosition() - x.far), 0.f, 5 * kDt + 1e-3f) << x.name << ": out";
    EXPECT_TRUE(light[x.light]->activeSelf()) << x.name;
    box.setActive(false);
    const te::Vec3 out = scaffold.localPosition();
    // Freed: out for its run time more, then back.
    tick(a, kDt, int(x.run / kDt) - 1);
    EXPECT_EQ(scaffold.localPosition(), out) << x.name << ": still out";
    EXPECT_TRUE(light[x.light]->activeSelf()) << x.name;
    tick(a, kDt, 2);
    EXPECT_FALSE(light[x.light]->activeSelf()) << x.name;
    EXPECT_LT(glm::dot(scaffold.localPosition() - out, x.dir), -1e-3f) << x.name << ": on its way back";
  }
}

// Held out together by their boxes, the three axes bring the ball to the
// concrete; two are not enough.
TEST_F(OwnPlates, AllThreeHeldBringTheBallToTheConcreteAndTwoDoNot) {
  // The concrete where the ball is with all three axes out.
  scaffold.setLocalPosition(te::Vec3(17, 2, -2));
  target.setPosition(ball.position() + te::Vec3(3, 0, 0));
  for (int left = 0; left <= 3; ++left) {
    scaffold.setLocalPosition(te::Vec3(0, -4, 17));
    a.start();
    anim.setEnabled(false);
    std::vector<te::Object*> boxes;
    for (int i = 0; i < 3; ++i)
      if (i != left) {
        boxes.push_back(&load(i, "caixa"));
        boxes.back()->name = "b" + std::to_string(left) + std::to_string(i);
      }
    tick(a, 0.05f, 200);
    EXPECT_EQ(anim.enabled(), left == 3) << "plate left empty: " << left;
    for (te::Object* b : boxes) b->setActive(false);
  }
}

// The ball within reach swings into the concrete, and the concrete gives way
// (rubble in, the break heard) in the frame the ball's surface touches it,
// however far the ball was when it set off; then the ball swings back.
TEST(ScaffoldBurst, TheConcreteBurstsInTheFrameTheBallStrikesIt) {
  for (float gap : {0.3f, 1.9f, 4.0f}) {
    mechtest::MechWorld m;
    // The scaffold at rest, where it stays: the ball at (0, -5, 17).
    te::Object& scaffold = m.make("andaime", te::Vec3(0, -4, 17));
    te::Object& ball = m.make("esfera", te::Vec3(0, -1, 0), &scaffold);
    te::Object& wall = m.make("concreto", te::Vec3(0.45f + gap + 0.5f, -3, 17));
    wall.add<te::BoxCollider>().size = te::Vec3(1, 9, 3);
    te::Object& rubble = m.make("escombros");
    te::Object& breaking = m.sound("squebra");
    Andaime& a = scaffold.add<Andaime>();
    a.esfera = &ball;
    a.concreto = &wall;
    a.escombros = &rubble;
    a.squebra = &breaking;
    a.raio = 0.45f;
    m.start();
    const te::Vec3 rest = ball.localPosition();  // on the scaffold, which drives back on its own
    float touchedAt = -1, burstAt = -1;
    for (int i = 0; i < 200 && burstAt < 0; ++i) {
      m.tick(a, 0.01f);
      te::Vec3 out = glm::max(glm::abs(ball.position() - wall.position()) - te::Vec3(0.5f, 4.5f, 1.5f), te::Vec3(0.f));
      const float surfaceGap = glm::length(out) - a.raio;
      if (touchedAt < 0 && surfaceGap <= 1e-3f) touchedAt = float(i);
      if (!wall.activeSelf()) burstAt = float(i);
      if (burstAt < 0) {
        EXPECT_FALSE(rubble.activeSelf()) << gap;
        EXPECT_FALSE(breaking.activeSelf()) << gap;
      }
    }
    ASSERT_GE(burstAt, 0) << gap << ": never burst";
    EXPECT_EQ(burstAt, touchedAt) << gap << ": the burst and the touch";
    EXPECT_TRUE(rubble.activeSelf()) << gap;
    EXPECT_TRUE(breaking.activeSelf()) << gap;
    m.tick(a, 0.01f, 100);
    EXPECT_NEAR(glm::length(ball.localPosition() - rest), 0.f, 1e-3f) << gap << ": back in its place";
  }
}

}  // namespace
