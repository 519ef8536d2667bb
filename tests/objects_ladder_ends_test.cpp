// Every ladder of the sandbox and of both stages, found from the scene data,
// tried at its top and at its foot with each key held, as a player would: he
// never ends up inside a solid, and at every top he can step off onto the
// landing, rest on the ladder and climb back down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/objects/escada.h"
#include "game/player/jogador.h"
#include "scenario.h"
#include "support.h"

namespace {

using tressidor::Escada;
using tressidor::Jogador;

bool within(const te::Object* o, const te::Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// The solid the player's body sinks more than 0.1 into, or null. His capsule
// (radius 0.3, its axis from 0.2 to 1.4 over his root) is sampled along its
// axis against every enabled, solid box collider of the world but his own.
// Loose boxes ("caixa") are left out: a box he walks against by a ladder's top
// is pushed or stepped onto by its own rules, not a solid the ladder puts him in.
const te::Object* solidAround(te::World& w, const te::Object& player) {
  const te::Vec3 root = player.position();
  for (const auto& o : w.objects()) {
    if (within(o.get(), &player) || !o->activeInHierarchy() || o->tag == "caixa") continue;
    for (te::BoxCollider* c : o->getAll<te::BoxCollider>()) {
      if (!c->enabled() || c->isTrigger) continue;
      for (float h = 0.2f; h <= 1.41f; h += 0.15f) {
        te::Vec3 local = o->inverseTransformPoint(root + te::Vec3(0, h, 0)) - c->center;
        te::Vec3 half = c->size * 0.5f;
        te::Vec3 out(std::max(std::abs(local.x) - half.x, 0.f), std::max(std::abs(local.y) - half.y, 0.f),
                     std::max(std::abs(local.z) - half.z, 0.f));
        if (glm::length(out * o->lossyScale()) < 0.2f) return o.get();
      }
    }
  }
  return nullptr;
}

// One headless launch on a scene with no script, so that the test holds the
// keys itself; past the title menu.
struct LadderRun {
  std::filesystem::path dir;
  testutil::Launch run;
  Escada* e = nullptr;
  std::string where;      // the scene and the ladder, for the messages
  std::string inside;     // the first solid he was found in, and when
  float lowest = 1e9f;

  LadderRun(const std::string& scene, const std::string& path)
      : dir(testutil::scratchDir("ladder_ends_" + scene)),
        run(dir / "data", testutil::sceneOptions(scene), ""),
        where(scene + " " + path) {
    run.session().prefs().setInt("i", 1);
    // Stage 3 begins with the stand-up at the roadside: let it end first.
    run.seconds(scene == "3" ? 5.5 : 0.2);
    te::Object* ladder = run.find(path);
    e = ladder ? ladder->get<Escada>() : nullptr;
  }
  ~LadderRun() { std::filesystem::remove_all(dir); }
  te::Object& player() { return *e->jogador; }
  void hold(te::Key k, bool on) { run.world().input().held[int(k)] = on; }
  void releaseAll() {
    for (te::Key k : {te::Key::W, te::Key::A, te::Key::S, te::Key::D}) hold(k, false);
  }
  // Frames, each checked for a solid around him.
  void play(double seconds, const char* doing) {
    for (int i = 0, n = int(seconds * 60); i < n; ++i) {
      run.frame();
      lowest = std::min(lowest, player().position().y);
      if (inside.empty())
        if (const te::Object* s = solidAround(run.world(), player()))
          inside = std::string(doing) + ": inside " + s->path() + " at " + std::to_string(player().position().x) +
                   ", " + std::to_string(player().position().y);
    }
  }
  // From the foot, up to the top stop.
  bool climbToTheTop() {
    player().setPosition(e->base->position());
    play(0.3, "standing at the foot");
    hold(te::Key::W, true);
    for (int i = 0; i < 60 * 5 && !Jogador::para; ++i) play(1.0 / 60, "climbing up");
    hold(te::Key::W, false);
    play(0.2, "resting at the top");
    return Jogador::naescada && Jogador::para;
  }
  float foot() const { return e->base->position().y; }
  float line() const { return e->posmeio->position().x; }
};

std::vector<std::pair<std::string, std::string>> everyLadder() {
  std::vector<std::pair<std::string, std::string>> all;
  for (const char* scene : {"Sandbox", "1", "3"}) {
    testutil::ScenarioRun look(std::string("ladder_ends_look_") + scene, "", scene);
    EXPECT_TRUE(look.started()) << scene;
    size_t before = all.size();
    for (te::Component* c : look.world().ofType<Escada>()) all.emplace_back(scene, c->object().path());
    EXPECT_GT(all.size(), before) << scene << " has ladders";
  }
  return all;
}

TEST(LadderEnds, EveryTopLetsHimStepOffRestOrClimbDownAndNeverIntoASolid) {
  for (const auto& [scene, path] : everyLadder()) {
    int steppedOff = 0;
    for (te::Key key : {te::Key::W, te::Key::D, te::Key::A, te::Key::S}) {
      LadderRun l(scene, path);
      ASSERT_NE(l.e, nullptr) << l.where;
      const std::string name = l.where + " top, key " + te::keyName(key);
      if (!l.climbToTheTop()) {
        ADD_FAILURE() << name << ": never rested at the top stop (" << l.inside << ")";
        continue;
      }
      const float top = l.player().position().y;
      l.hold(key, true);
      l.play(0.4, "holding the key at the top");
      const te::Vec3 at = l.player().position();  // where the key took him
      l.play(2.1, "holding the key on");
      l.releaseAll();
      l.play(1.0, "after the key");
      EXPECT_EQ(l.inside, "") << name;
      if (key == te::Key::W) {
        EXPECT_TRUE(Jogador::naescada) << name << ": up rests him on the ladder";
        EXPECT_NEAR(l.player().position().y, top, 0.05f) << name;
      } else if (key == te::Key::S) {
        EXPECT_FALSE(Jogador::naescada) << name << ": down takes him to the foot";
        EXPECT_NEAR(l.player().position().y, l.foot(), 0.15f) << name;
      } else {
        const float side = key == te::Key::D ? 1.f : -1.f;
        if (!Jogador::naescada) {
          // Off the ladder, on that side: on the landing or down on the ground.
          EXPECT_GT((at.x - l.line()) * side, 0.5f) << name << ": stepped off the other way";
          EXPECT_FALSE(l.player().get<te::RigidBody>()->isKinematic) << name;
          if (at.y > top - 1.f) ++steppedOff;
        } else {
          // Kept on the ladder by a wall on that side: he can still climb down.
          l.hold(te::Key::S, true);
          l.play(3.0, "climbing down after a blocked step");
          l.releaseAll();
          EXPECT_FALSE(Jogador::naescada) << name << ": kept on the ladder with no way down";
          EXPECT_EQ(l.inside, "") << name;
        }
      }
    }
    EXPECT_GE(steppedOff, 1) << scene << " " << path << ": no side of its top steps off onto a landing";
  }
}

TEST(LadderEnds, FromTheLandingDownTakesHimOverTheLadderAndToItsFoot) {
  for (const auto& [scene, path] : everyLadder()) {
    LadderRun l(scene, path);
    ASSERT_NE(l.e, nullptr) << l.where;
    if (!l.climbToTheTop()) {
      ADD_FAILURE() << l.where << ": never rested at the top stop (" << l.inside << ")";
      continue;
    }
    // Off onto the side that has the landing (the other may be open air, a drop).
    auto landingOn = [&](float side) {
      te::Vec3 over(l.line() + side * 0.8f, l.player().position().y + 0.3f, 0.f);
      return l.run.world().system<te::PhysicsWorld>()->raycast(over, te::Vec3(0, -1, 0), 0.8f).has_value();
    };
    for (te::Key side : {te::Key::D, te::Key::A}) {
      if (!Jogador::naescada) break;
      if (!landingOn(side == te::Key::D ? 1.f : -1.f)) continue;
      l.hold(side, true);
      l.play(0.1, "stepping off");
      l.releaseAll();
    }
    l.play(1.0, "standing on the landing");
    if (Jogador::naescada) {
      ADD_FAILURE() << l.where << ": never stepped off onto the landing";
      continue;
    }
    l.hold(te::Key::S, true);
    l.play(4.0, "down from the landing");
    l.releaseAll();
    l.play(0.5, "at the foot");
    EXPECT_EQ(l.inside, "") << l.where;
    EXPECT_FALSE(Jogador::naescada) << l.where;
    EXPECT_NEAR(l.player().position().y, l.foot(), 0.15f) << l.where;
    EXPECT_NEAR(l.player().position().x, l.line(), 0.3f) << l.where;
  }
}

TEST(LadderEnds, AtEveryFootEachKeyLeavesHimOnTheGround) {
  for (const auto& [scene, path] : everyLadder()) {
    for (te::Key key : {te::Key::S, te::Key::A, te::Key::D}) {
      LadderRun l(scene, path);
      ASSERT_NE(l.e, nullptr) << l.where;
      const std::string name = l.where + " foot, key " + te::keyName(key);
      l.player().setPosition(l.e->base->position());
      l.play(0.3, "standing at the foot");
      l.hold(key, true);
      l.play(1.5, "holding the key at the foot");
      l.releaseAll();
      l.play(0.5, "after the key");
      EXPECT_EQ(l.inside, "") << name;
      EXPECT_FALSE(Jogador::naescada) << name;
      EXPECT_GE(l.lowest, l.foot() - 0.15f) << name << ": through the ground";
    }
  }
}

}  // namespace
