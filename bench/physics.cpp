// The physics layer against bare Bullet doing the same work on the same
// world, in the same run:
//  - one physics step with 200 dynamic boxes resting on a floor (ours: sync
//    of game writes, the Bullet step, pose write-back and contact callbacks);
//  - 1 000 ray casts among 1 000 static colliders (ours: nearest hit that
//    does not contain the origin, with object and tag).
// The ratios are printed after the table.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace {

using te::Vec3;

constexpr float kStep = 0.02f;
constexpr int kBoxes = 200;
// At 0.02 s a step this is 2 s of simulated time, run before the timing so that both sides measure
// a stack at rest and not one still falling into place.
constexpr int kSettleSteps = 100;

// Deterministic numbers in [0, 1).
struct Lcg {
  uint32_t s = 12345;
  // Unsigned overflow supplies the modulo 2^32. The low 8 bits, the least random ones of such a
  // generator, are dropped; the 24 left fit a float exactly, so the largest result is 16777215 /
  // 16777216 and never rounds up to 1.
  float next() {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
  }
};

// 200 unit boxes in four layers of 5 x 10, resting on one another on a floor.
Vec3 boxPlace(int i) {
  // Integer division splits the index into layer, row and column. Box 67 has layer 1 and k 17, so
  // column 7 and row 1, which puts it at (8.4, 1.5, 1.2). The 1.2 spacing leaves 0.2 between
  // neighbours, while layers 1.0 apart touch.
  int layer = i / 50, k = i % 50;
  return Vec3(float(k % 10) * 1.2f, 0.5f + float(layer) * 1.0f, float(k / 10) * 1.2f);
}

// ------------------------------------------------------------ step

struct EngineBoxes {
  te::World world;
  // Borrowed: the world owns the system.
  te::PhysicsWorld* physics;
  EngineBoxes() {
    physics = &world.addSystem(std::make_unique<te::PhysicsWorld>());
    te::Object& floor = world.create("Floor");
    // The floor is 1 thick, so its top lies at y = 0, exactly under the lowest boxes, whose
    // centres are at 0.5.
    floor.setPosition(Vec3(0, -0.5f, 0));
    floor.add<te::BoxCollider>().size = Vec3(100, 1, 100);
    for (int i = 0; i < kBoxes; ++i) {
      te::Object& b = world.create("Box" + std::to_string(i));
      b.setPosition(boxPlace(i));
      b.add<te::RigidBody>();
      b.add<te::BoxCollider>();
    }
    world.runPendingStarts();
    for (int i = 0; i < kSettleSteps; ++i) physics->fixedStep(world, kStep);
  }
};

// The same world written directly against Bullet, configured as the layer
// configures it (no sleeping, the same material and damping).
struct BareBoxes {
  // The world keeps pointers to the four members above it, so they must be declared first: members
  // are destroyed in reverse order, and the world has to go before them.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Bullet takes half extents, so this is the 100 x 1 x 100 floor of EngineBoxes.
  btBoxShape floorShape{btVector3(50, 0.5f, 50)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  BareBoxes() {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Mass 0 makes the body static. With no motion state given, Bullet takes the starting pose
    // from m_startWorldTransform.
    btRigidBody::btRigidBodyConstructionInfo fi(0, nullptr, &floorShape);
    fi.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    // Bullet by default multiplies the two bodies' values at a contact, so 1 on the floor lets the
    // box decide: friction 1 * 0.6 = 0.6 and restitution 1 * 0 = 0.
    fi.m_friction = 1;
    fi.m_restitution = 1;
    bodies.push_back(std::make_unique<btRigidBody>(fi));
    world.addRigidBody(bodies.back().get());
    btVector3 inertia;
    // For a unit cube of mass 1 this gives 1/6 on each axis. Left at the default zero, the inertia
    // would keep the boxes from rotating at all.
    boxShape.calculateLocalInertia(1, inertia);
    for (int i = 0; i < kBoxes; ++i) {
      btRigidBody::btRigidBodyConstructionInfo bi(1, nullptr, &boxShape, inertia);
      Vec3 p = boxPlace(i);
      bi.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
      bi.m_friction = 0.6f;
      bi.m_restitution = 0;
      bi.m_angularDamping = 0.0488f;
      bodies.push_back(std::make_unique<btRigidBody>(bi));
      world.addRigidBody(bodies.back().get());
      // Resting boxes would otherwise fall asleep, and the timed steps would skip most of the work
      // being compared.
      bodies.back()->forceActivationState(DISABLE_DEACTIVATION);
    }
    // With 0 substeps Bullet advances once by exactly kStep, instead of splitting the time into
    // its own fixed steps and carrying a remainder over.
    for (int i = 0; i < kSettleSteps; ++i) world.stepSimulation(kStep, 0);
  }
  ~BareBoxes() {
    // The bodies are declared last and so are destroyed before the world, whose destructor still
    // visits the objects registered in it. They have to be taken out first.
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
};

void BM_Step200Boxes_Engine(benchmark::State& state) {
  EngineBoxes s;
  for (auto _ : state) s.physics->fixedStep(s.world, kStep);
  benchmark::DoNotOptimize(s.world.find("Box0")->position());
}
BENCHMARK(BM_Step200Boxes_Engine)->Unit(benchmark::kMicrosecond);

void BM_Step200Boxes_Bullet(benchmark::State& state) {
  BareBoxes s;
  for (auto _ : state) s.world.stepSimulation(kStep, 0);
  // Index 0 is the floor, so this is the body matching "Box0" on the engine side.
  benchmark::DoNotOptimize(s.bodies[1]->getWorldTransform().getOrigin());
}
BENCHMARK(BM_Step200Boxes_Bullet)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ ray casts

constexpr int kColliders = 1000;
constexpr int kRays = 1000;

struct ColliderPlace {
  int kind;  // 0 box, 1 sphere, 2 capsule
  // Read differently by kind: a box uses all three as full edge lengths, a sphere takes x as its
  // diameter, and a capsule takes 0.3 x as radius and 2 y as total height.
  Vec3 at, size;
  Vec3 euler;
};

// 1 000 colliders scattered along a 200 m lane, 10 m deep and high.
std::vector<ColliderPlace> colliderPlaces() {
  // The generator starts from its default seed on each call, so both levels get identical
  // colliders.
  Lcg r;
  std::vector<ColliderPlace> out;
  for (int i = 0; i < kColliders; ++i) {
    ColliderPlace c;
    c.kind = i % 3;
    c.at = Vec3(r.next() * 200.f, r.next() * 10.f, r.next() * 10.f - 5.f);
    c.size = Vec3(0.3f + r.next() * 1.5f, 0.3f + r.next() * 1.5f, 0.3f + r.next() * 1.5f);
    c.euler = Vec3(r.next() * 90.f, r.next() * 90.f, r.next() * 90.f);
    out.push_back(c);
  }
  return out;
}

struct Ray {
  Vec3 from, dir;
  float length;
};

std::vector<Ray> rays() {
  Lcg r;
  // Origins are drawn with the same formula as collider centres, so with the default seed the
  // first ray would start at the centre of the first collider.
  r.s = 777;
  std::vector<Ray> out;
  for (int i = 0; i < kRays; ++i) {
    Ray y;
    y.from = Vec3(r.next() * 200.f, r.next() * 10.f, r.next() * 10.f - 5.f);
    // The small offset keeps three draws of exactly 0.5 from giving a zero vector, which cannot be
    // normalised.
    y.dir = glm::normalize(Vec3(r.next() - 0.5f, r.next() - 0.5f, r.next() - 0.5f) + Vec3(1e-3f));
    y.length = 2.f + r.next() * 8.f;
    out.push_back(y);
  }
  return out;
}

struct EngineLevel {
  te::World world;
  te::PhysicsWorld* physics;
  // Generated with the level, before the timed loop, and identical to the list in BareLevel.
  std::vector<Ray> queries = rays();
  EngineLevel() {
    physics = &world.addSystem(std::make_unique<te::PhysicsWorld>());
    int i = 0;
    for (const ColliderPlace& c : colliderPlaces()) {
      te::Object& o = world.create("C" + std::to_string(i++));
      o.tag = c.kind == 0 ? "chao" : c.kind == 1 ? "caixa" : "parede";
      o.setPosition(c.at);
      o.setRotation(te::eulerDegrees(c.euler));
      if (c.kind == 0) {
        o.add<te::BoxCollider>().size = c.size;
      } else if (c.kind == 1) {
        o.add<te::SphereCollider>().radius = c.size.x * 0.5f;
      } else {
        auto& k = o.add<te::CapsuleCollider>();
        k.radius = c.size.x * 0.3f;
        k.height = c.size.y * 2.f;
      }
    }
    // The step takes in the colliders just created, so it has to come before the first ray cast.
    physics->fixedStep(world, kStep);
  }
};

// The same level in bare Bullet: shapes as the layer builds them.
struct BareLevel {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<Ray> queries = rays();
  BareLevel() {
    for (const ColliderPlace& c : colliderPlaces()) {
      if (c.kind == 0) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(c.size.x, c.size.y, c.size.z) * 0.5f));
      } else if (c.kind == 1) {
        shapes.push_back(std::make_unique<btSphereShape>(c.size.x * 0.5f));
      } else {
        float radius = c.size.x * 0.3f;
        // Bullet wants the distance between the two cap centres, not the total height. Size x 1
        // and y 1 give radius 0.3 and height 2, so 1.4 here. A wide, low one, x 1.5 and y 0.4,
        // would give 0.8 - 0.9, which is clamped to 0 and leaves a sphere.
        shapes.push_back(std::make_unique<btCapsuleShape>(radius, std::max(c.size.y * 2.f - 2 * radius, 0.f)));
      }
      // A plain collision object, with no mass or velocity, is enough for something that is only
      // queried.
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shapes.back().get());
      te::Quat q = te::eulerDegrees(c.euler);
      o->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(c.at.x, c.at.y, c.at.z)));
      world.addCollisionObject(o.get());
      objects.push_back(std::move(o));
    }
    world.stepSimulation(kStep, 0);
  }
  ~BareLevel() {
    // As in BareBoxes, the objects are destroyed before the world and must leave it first.
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
};

void BM_Raycast1000_Engine(benchmark::State& state) {
  EngineLevel s;
  int hits = 0;
  for (auto _ : state) {
    // Reset on every pass, so the counter shows the hits of one round of 1 000 rays and not a sum
    // over iterations.
    hits = 0;
    for (const Ray& r : s.queries)
      if (auto h = s.physics->raycast(r.from, r.dir, r.length)) {
        benchmark::DoNotOptimize(h->tag);
        ++hits;
      }
  }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_Raycast1000_Engine)->Unit(benchmark::kMicrosecond);

void BM_Raycast1000_Bullet(benchmark::State& state) {
  BareLevel s;
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const Ray& r : s.queries) {
      btVector3 from(r.from.x, r.from.y, r.from.z);
      Vec3 e = r.from + r.dir * r.length;
      btVector3 to(e.x, e.y, e.z);
      // A new callback for each ray: it remembers the closest fraction found so far, and a reused
      // one would discard farther hits of later rays.
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      s.world.rayTest(from, to, cb);
      if (cb.hasHit()) {
        benchmark::DoNotOptimize(cb.m_collisionObject);
        ++hits;
      }
    }
  }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_Raycast1000_Bullet)->Unit(benchmark::kMicrosecond);

// Prints the table as usual, then engine / Bullet for each pair.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps one time per benchmark function. With repetitions, a mean that arrives after the single
  // runs replaces them, while other aggregates such as the deviation are ignored. Times are in
  // each benchmark's own unit, so both halves of a pair must be registered with the same one.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean")
        times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // These prefixes plus "_Engine" and "_Bullet" must match the function names. A pair with one
    // half missing, for example when a filter left it out, prints no ratio.
    for (const char* pair : {"BM_Step200Boxes", "BM_Raycast1000"}) {
      auto e = times_.find(std::string(pair) + "_Engine"), b = times_.find(std::string(pair) + "_Bullet");
      if (e != times_.end() && b != times_.end() && b->second > 0)
        std::printf("%s: engine / bare Bullet = %.3f\n", pair, e->second / b->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

// Written out instead of BENCHMARK_MAIN() because the runner has to be given the custom reporter.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
