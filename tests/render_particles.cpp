// The Particles part: emission by rate and burst, motion, looks over life,
// world and local space, limits, determinism and the prefabs. No GL needed.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/object.h"
#include "engine/render/particles.h"
#include "support.h"

namespace {

// Steps small worlds frame by frame and reads each emitter's live list through particles(), so
// emission, motion and death are judged by counts, ages and positions. The Emitters fixture loads
// the scene below afresh for each of its tests, while the later tests make their own worlds to
// vary the seed, the space, the prefab or the faulty field. Burst alone begins inactive, which
// leaves the moment of its activation to the test.
const char* kEmitters = R"({"objects": [
  {"name": "Rate", "components": [{"type": "Particles", "rate": 50, "lifetime": 10, "lifetimeVariation": 0,
                                    "speed": 0, "speedVariation": 0}]},
  {"name": "Burst", "active": false, "components": [{"type": "Particles", "rate": 0, "burst": 12, "lifetime": 0.5,
                                                      "lifetimeVariation": 0}]},
  {"name": "Fall", "position": [0, 10, 0], "components": [{"type": "Particles", "rate": 0, "burst": 1,
      "lifetime": 5, "speed": 0, "speedVariation": 0, "gravity": [0, -10, 0]}]},
  {"name": "Capped", "components": [{"type": "Particles", "rate": 1000, "maxParticles": 25, "lifetime": 10}]},
  {"name": "Cone", "components": [{"type": "Particles", "rate": 600, "maxParticles": 2000, "lifetime": 10,
      "direction": [1, 0, 0], "speed": 2, "speedVariation": 0, "spread": 20}]}]})";

struct Emitters : ::testing::Test {
  void SetUp() override {
    w = testutil::makeWorld();
    testutil::loadText(*w, kEmitters);
  }
  // Both lookups are dereferenced unchecked, so the name must be in kEmitters and its object must
  // carry Particles.
  te::Particles& part(const char* name) { return *w->find(name)->get<te::Particles>(); }
  std::unique_ptr<te::World> w;
};

TEST_F(Emitters, RateEmitsItsShareOfEachSecondAndTheCapHolds) {
  testutil::runFor(*w, 1.0f);
  // Nothing has reached its 10 s lifetime yet, so the live count equals the number emitted: 50 a
  // second for 1 s. The margin of 1 allows for a particle falling just across a frame boundary.
  EXPECT_NEAR(float(part("Rate").particles().size()), 50.f, 1.f);
  // At 1000 a second the 25 places fill in about 0.025 s, so the cap alone decides the count for
  // the rest of the second.
  EXPECT_EQ(part("Capped").particles().size(), 25u);
  // Switched off: no more, the live ones finish.
  part("Rate").emitting = false;
  testutil::runFor(*w, 0.5f);
  // Had emission gone on, 1.5 s at 50 a second would give 75. The oldest particle is about 1.5 s
  // into its 10 s, so none has died either.
  EXPECT_NEAR(float(part("Rate").particles().size()), 50.f, 1.f);
}

TEST_F(Emitters, BurstComesOnEachActivationAndParticlesDieAtTheirLifetime) {
  testutil::run(*w, 2);
  EXPECT_TRUE(part("Burst").particles().empty()) << "inactive: nothing";
  w->find("Burst")->setActive(true);
  testutil::run(*w, 1);
  EXPECT_EQ(part("Burst").particles().size(), 12u);
  testutil::runFor(*w, 0.6f);
  EXPECT_TRUE(part("Burst").particles().empty()) << "lifetime 0.5 s";
  w->find("Burst")->setActive(false);
  // The emitter needs a frame spent inactive to see that it was off; without it, the next
  // activation would bring no burst.
  testutil::run(*w, 1);
  w->find("Burst")->setActive(true);
  testutil::run(*w, 1);
  EXPECT_EQ(part("Burst").particles().size(), 12u) << "a second activation, a second puff";
}

// Off and on again between two frame updates is, to the emitter, staying on:
// its particles live on and no new burst comes. Off for a frame restarts it.
TEST_F(Emitters, OffAndOnWithinAFrameRunsOnOffForAFrameRestarts) {
  w->find("Burst")->setActive(true);
  testutil::run(*w, 1);
  testutil::runFor(*w, 0.3f);
  ASSERT_EQ(part("Burst").particles().size(), 12u);
  // The age is copied before the toggle, because the same list is read again after it.
  const float age = part("Burst").particles()[0].age;
  w->find("Burst")->setActive(false);
  w->find("Burst")->setActive(true);
  testutil::run(*w, 1);
  ASSERT_EQ(part("Burst").particles().size(), 12u);
  EXPECT_GT(part("Burst").particles()[0].age, age) << "the same puff, a frame older";
  // The first puff is now past 0.6 s and so beyond its 0.5 s lifetime. A puff born at the toggle
  // would be only about 0.3 s old and still alive, so an empty list rules one out.
  testutil::runFor(*w, 0.3f);
  EXPECT_TRUE(part("Burst").particles().empty()) << "no second puff: it stayed on";
}

TEST_F(Emitters, GravityPullsAndPauseFreezes) {
  testutil::run(*w, 1);
  ASSERT_EQ(part("Fall").particles().size(), 1u);
  float y0 = part("Fall").particles()[0].position.y;
  testutil::runFor(*w, 1.0f);
  float y1 = part("Fall").particles()[0].position.y;
  // Half of 10 times 1² is 5. The particle may already have a little speed when y0 is read, and
  // motion advances in steps, hence the wide margin.
  EXPECT_NEAR(y0 - y1, 5.f, 0.3f) << "half g t² over a second";
  // Frames still run at a time scale of 0, but they carry no game time, so the height must equal
  // y1.
  w->time().timeScale = 0;
  testutil::runFor(*w, 1.0f);
  EXPECT_FLOAT_EQ(part("Fall").particles()[0].position.y, y1);
}

TEST_F(Emitters, StartVelocitiesStayInsideTheSpreadCone) {
  testutil::runFor(*w, 0.5f);
  const auto& ps = part("Cone").particles();
  // About 300 are expected from 600 a second over 0.5 s, well under the cap of 2000. The checks
  // below are statistical and need a large sample.
  ASSERT_GT(ps.size(), 200u);
  float minCos = 1, sumZ = 0;
  for (const auto& p : ps) {
    te::Vec3 d = glm::normalize(p.velocity);
    // The emitter's direction is +x, so the x of a unit velocity is the cosine of its angle to the
    // axis, and the smallest cosine belongs to the widest particle.
    minCos = std::min(minCos, d.x);
    sumZ += d.z;
  }
  EXPECT_GE(minCos, std::cos(glm::radians(20.f)) - 1e-4f);
  // At least one particle must lean more than 14 of the allowed 20 degrees, that is, have a cosine
  // below about 0.970.
  EXPECT_LT(minCos, std::cos(glm::radians(14.f))) << "the cone is filled, not a line";
  EXPECT_NEAR(sumZ / float(ps.size()), 0.f, 0.05f) << "spread evenly round the axis";
}

TEST(Particles, SameSeedSameParticlesOtherSeedOthers) {
  // Each call makes its own world and changes nothing but the seed. The x positions are compared
  // exactly and in list order, so a change in the order of random draws between runs would show.
  auto one = [](int seed) {
    auto w = testutil::makeWorld();
    te::Object& o = w->create("E");
    te::Particles& p = o.add<te::Particles>();
    p.seed = seed;
    p.rate = 100;
    p.spread = 90;
    testutil::run(*w, 30);
    std::vector<float> xs;
    for (auto& q : p.particles()) xs.push_back(q.position.x);
    return xs;
  };
  EXPECT_EQ(one(3), one(3));
  EXPECT_NE(one(3), one(4));
}

TEST(Particles, LocalSpaceRidesWithTheObjectWorldSpaceStaysBehind) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, R"({"objects": [
    {"name": "W", "components": [{"type": "Particles", "rate": 0, "burst": 1, "lifetime": 9, "speed": 0, "speedVariation": 0}]},
    {"name": "L", "components": [{"type": "Particles", "rate": 0, "burst": 1, "lifetime": 9, "speed": 0, "speedVariation": 0,
                                   "worldSpace": false}]}]})");
  testutil::run(*w, 1);
  ASSERT_EQ(w->find("W")->get<te::Particles>()->particles().size(), 1u);
  ASSERT_EQ(w->find("L")->get<te::Particles>()->particles().size(), 1u);
  w->find("W")->setPosition(te::Vec3(5, 0, 0));
  w->find("L")->setPosition(te::Vec3(5, 0, 0));
  testutil::run(*w, 1);
  EXPECT_NEAR(w->find("W")->get<te::Particles>()->particles()[0].position.x, 0.f, 1e-5f) << "left where emitted";
  // Both read 0 but mean different places: W's particle is at world x 0, 5 behind its object,
  // while L's is at offset 0 from an object now at x 5.
  EXPECT_NEAR(w->find("L")->get<te::Particles>()->particles()[0].position.x, 0.f, 1e-5f) << "in the object's space";
}

TEST(Particles, SizeAndColourGoFromStartToEndOverLife) {
  auto w = testutil::makeWorld();
  te::Particles& p = w->create("E").add<te::Particles>();
  p.sizeStart = 1;
  p.sizeEnd = 3;
  p.colorStart = te::Vec4(1, 0, 0, 1);
  p.colorEnd = te::Vec4(0, 0, 1, 0);
  te::Particles::Particle q;
  q.life = 2;
  q.age = 1;
  // Halfway through life the size is 1 + (3 - 1) * 0.5 = 2, and red and alpha, both going from 1
  // to 0, stand at 0.5.
  EXPECT_FLOAT_EQ(p.sizeAt(q), 2.f);
  EXPECT_FLOAT_EQ(p.colorAt(q).r, 0.5f);
  EXPECT_FLOAT_EQ(p.colorAt(q).a, 0.5f);
  q.age = 2;
  EXPECT_FLOAT_EQ(p.sizeAt(q), 3.f);
  q.age = 0;
  // The start alpha is 1, so the 0 comes from a separate fade-in, which is over by half life,
  // where alpha was the plain 0.5.
  EXPECT_FLOAT_EQ(p.colorAt(q).a, 0.f) << "fades in from nothing: no pop";
}

TEST(Particles, SceneDataRefusesBadEmitters) {
  auto w = testutil::makeWorld();
  for (const char* bad : {R"({"type": "Particles", "rate": -1})", R"({"type": "Particles", "lifetime": 0})",
                          R"({"type": "Particles", "spread": 200})", R"({"type": "Particles", "blend": "screen"})",
                          R"({"type": "Particles", "maxParticles": 100000})", R"({"type": "Particles", "sizeEnd": -1})",
                          R"({"type": "Particles", "lifetimeVariation": 2})", R"({"type": "Particles", "burst": -3})"}) {
    std::string error;
    std::string text = std::string(R"({"objects": [{"name": "X", "components": [)") + bad + "]}]}";
    te::SceneSource src{"bad", "<bad>", text, 0};
    EXPECT_FALSE(w->loadSceneNow(src, error)) << bad;
    // A refusal alone is not enough: the message must speak of a field, which tells a rejected
    // value from other load failures.
    EXPECT_NE(error.find("field"), std::string::npos) << error;
  }
}

// Every effect prefab loads and, once live, has particles within a second.
TEST(Particles, EffectPrefabsLoadAndEmit) {
  for (const char* name : {"Fire", "Sparks", "Dust", "Blow", "Debris", "Steam", "Drizzle"}) {
    auto w = testutil::makeWorld();
    testutil::loadText(*w, std::string(R"({"objects": [{"prefab": ")") + name + R"(", "name": "Fx"}]})");
    testutil::runFor(*w, 0.3f);
    size_t live = 0;
    // A prefab may keep its emitters on children or several on one object, so the whole world is
    // summed.
    for (auto& o : w->objects())
      for (te::Particles* p : o->getAll<te::Particles>()) live += p->particles().size();
    EXPECT_GT(live, 0u) << name;
  }
}

}  // namespace
