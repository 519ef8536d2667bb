// Scenery that moves by itself: the transit timetable and the rotors.
#include <gtest/gtest.h>

#include "game/mechanisms/movers.h"
#include "mechanisms_support.h"

namespace {

using tressidor::Rotor;
using tressidor::Rotor1;
using tressidor::Transit;

struct Timetable : mechtest::MechWorld, ::testing::Test {
  te::Object& tram = make("bonde", te::Vec3(50, 50, 50));
  te::Object* stops[6];
  Transit& t = make("linha").add<Transit>();
  void SetUp() override {
    te::Object** refs[] = {&t.pos1, &t.pos2, &t.pos3, &t.pos4, &t.pos5, &t.pos6};
    for (int i = 0; i < 6; ++i) {
      stops[i] = &make("pos" + std::to_string(i + 1), te::Vec3(float(i + 1), 0, 0));
      *refs[i] = stops[i];
    }
    t.movel = &tram;
    t.tempo = 9;
    start();
  }
  float at() const { return tram.position().x; }  // the stop's number
};

TEST_F(Timetable, StartUpPutsTheMoverAtTheFirstStop) {
  EXPECT_EQ(t.tempo, 0.f);
  EXPECT_EQ(at(), 1.f);
}

TEST_F(Timetable, EachWindowExcludesItsLowerBoundAndIncludesItsUpperOne) {
  struct Case {
    float from, dt;
    float stop;   // where the tram is after the frame (0: where it was)
    float clock;  // the clock after the frame
  } cases[] = {
      {1.5f, 0.5f, 0, 2.f},      {2.f, 0.25f, 2, 2.25f},  {3.5f, 0.5f, 2, 4.f},   {4.f, 0.25f, 3, 4.25f},
      {7.5f, 0.5f, 3, 8.f},      {8.f, 0.25f, 4, 8.25f},  {14.5f, 0.5f, 4, 15.f}, {15.f, 0.25f, 3, 15.25f},
      {24.5f, 0.5f, 3, 25.f},    {25.f, 0.25f, 5, 25.25f}, {29.5f, 0.5f, 5, 30.f}, {30.f, 0.25f, 2, 30.25f},
      {44.5f, 0.5f, 2, 0.f},      // exactly 45: at pos2, then the clock starts over
      {44.9f, 0.2f, 0, 0.f},      // past 45 in one frame: no window, the clock starts over
      {1.9f, 2.6f, 3, 4.5f},      // from below 2 to beyond 4: straight to pos3
  };
  for (const Case& c : cases) {
    tram.setPosition(te::Vec3(0.f));
    t.tempo = c.from;
    tick(t, c.dt);
    EXPECT_EQ(at(), c.stop) << c.from << " + " << c.dt;
    EXPECT_FLOAT_EQ(t.tempo, c.clock) << c.from << " + " << c.dt;
  }
}

TEST_F(Timetable, AfterTheFirstCycleTheMoverWaitsAtTheSecondStop) {
  tick(t, 0.5f, 90);  // one cycle
  EXPECT_EQ(t.tempo, 0.f);
  EXPECT_EQ(at(), 2.f);
  tick(t, 0.5f, 3);
  EXPECT_EQ(at(), 2.f);  // it never goes back to pos1
}

TEST_F(Timetable, TheMoverIsPutAtTheStopsWorldPlaceWhateverTheirParents) {
  te::Object& line = make("linha_alta", te::Vec3(0, 10, 0));
  stops[1]->setParent(&line);
  te::Object& depot = make("garagem", te::Vec3(0, -5, 3));
  tram.setParent(&depot);
  t.tempo = 3;
  tick(t, 0.1f);
  EXPECT_NEAR(glm::length(tram.position() - stops[1]->position()), 0.f, 1e-5f);
}

TEST(Rotors, TurnAboutTheirOwnAxisAtTheirRate) {
  struct Case {
    int vel;
  } cases[] = {{45}, {-90}, {0}};
  for (const Case& c : cases) {
    mechtest::MechWorld m;
    te::Object& sign = m.make("letreiro");
    te::Object& fan = m.make("ventilador");
    // Tilted, so that "own axis" and "world axis" differ.
    sign.setRotation(te::eulerDegrees(te::Vec3(30, 0, 0)));
    fan.setRotation(te::eulerDegrees(te::Vec3(0, 40, 0)));
    const te::Vec3 signUp = sign.up(), fanForward = fan.forward();
    const te::Vec3 signRight = sign.right(), fanRight = fan.right();
    Rotor& r = sign.add<Rotor>();
    Rotor1& r1 = fan.add<Rotor1>();
    r.vel = r1.vel = c.vel;
    m.start();
    m.tick(r, 0.25f, 4);
    m.tick(r1, 0.5f, 2);
    EXPECT_NEAR(glm::length(sign.up() - signUp), 0.f, 1e-4f) << "the turning axis stays put";
    EXPECT_NEAR(glm::length(fan.forward() - fanForward), 0.f, 1e-4f);
    const float angle = glm::radians(float(c.vel));
    // The right axis turns by the rate about the turning axis.
    EXPECT_NEAR(glm::dot(sign.right(), signRight), std::cos(angle), 1e-4f) << c.vel;
    EXPECT_NEAR(glm::dot(fan.right(), fanRight), std::cos(angle), 1e-4f) << c.vel;
    EXPECT_NEAR(glm::dot(glm::cross(signRight, sign.right()), signUp), std::sin(angle), 1e-4f) << c.vel;
    EXPECT_NEAR(glm::dot(glm::cross(fanRight, fan.right()), fanForward), std::sin(angle), 1e-4f) << c.vel;
  }
}

}  // namespace
