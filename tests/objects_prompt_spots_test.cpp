// The prompt spots of every scene against what is drawn for them: the rope
// and wall-button prompts show where the rope or the button is drawn, and a
// wall button's spot takes in the place where its door or grille stops him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/parts.h"
#include "game/mechanisms/ativar_botao.h"
#include "game/player/jogador.h"
#include "game/pursuers/ia_cachorro.h"
#include "game/pursuers/ia_humano.h"
#include "scenario.h"
#include "support.h"

namespace {

using tressidor::AtivarBotao;
using tressidor::Jogador;

bool within(const te::Object* o, const te::Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One headless launch of a scene with no script (the test holds the keys),
// past the title menu and, in stage 3, past the stand-up.
struct SceneRun {
  std::filesystem::path dir;
  testutil::Launch run;
  explicit SceneRun(const std::string& scene)
      : dir(testutil::scratchDir("prompt_spots_" + scene)), run(dir / "data", testutil::sceneOptions(scene), "") {
    run.session().prefs().setInt("i", 1);
    run.seconds(scene == "3" ? 5.5 : 0.2);
    // No dog or guard wakes on him while he is put from spot to spot.
    for (te::Component* c : world().ofType<tressidor::IaCachorro>()) c->object().setActive(false);
    for (te::Component* c : world().ofType<tressidor::IaHumano>()) c->object().setActive(false);
  }
  ~SceneRun() { std::filesystem::remove_all(dir); }
  te::World& world() { return run.world(); }
  te::Object& player() { return *run.player(); }
  Jogador& jogador() { return *player().get<Jogador>(); }
  // Stands him at x on the spot's top and lets the scene settle around him.
  void standAt(float x, float top) {
    world().input().held[int(te::Key::D)] = false;
    player().setPosition(te::Vec3(x, top + 0.1f, 0));
    run.seconds(0.5);
  }
};

struct Spot {
  te::Object* spot;
  float left, right, top;
  bool rope;  // "localcorda", else "localbotao"
};

std::vector<Spot> spotsOf(te::World& w) {
  std::vector<Spot> all;
  for (const auto& o : w.objects()) {
    if (o->tag != "localcorda" && o->tag != "localbotao") continue;
    auto* c = o->get<te::BoxCollider>();
    if (!c) continue;
    te::Vec3 at = o->position() + c->center;
    all.push_back({o.get(), at.x - c->size.x / 2, at.x + c->size.x / 2, at.y + c->size.y / 2, o->tag == "localcorda"});
  }
  return all;
}

// What is drawn for the spot: the nearest drawn object named for a rope
// ("corda") or a button ("botao"), not the player's own.
te::Object* drawnFor(te::World& w, const Spot& s, const te::Object* player) {
  te::Object* best = nullptr;
  const float mid = (s.left + s.right) / 2;
  for (const auto& o : w.objects()) {
    if (within(o.get(), player) || !o->get<te::Mesh>() || o->tag == s.spot->tag) continue;
    const std::string n = lower(o->name);
    if (n.find(s.rope ? "corda" : "botao") == std::string::npos) continue;
    if (!best || std::abs(o->position().x - mid) < std::abs(best->position().x - mid)) best = o.get();
  }
  return best && std::abs(best->position().x - mid) < 3 ? best : nullptr;
}

const char* const kScenes[] = {"Sandbox", "1", "3"};

TEST(PromptSpots, EveryRopeAndButtonPromptShowsUnderWhatIsDrawnAndBesideIt) {
  for (const char* scene : kScenes) {
    te::resetSharedState();
    SceneRun r(scene);
    std::vector<Spot> spots = spotsOf(r.world());
    EXPECT_FALSE(spots.empty()) << scene;
    for (const Spot& s : spots) {
      const std::string name = std::string(scene) + " " + s.spot->path();
      te::Object* drawn = drawnFor(r.world(), s, &r.player());
      if (!drawn) {
        ADD_FAILURE() << name << ": nothing drawn for it";
        continue;
      }
      const float x = drawn->position().x;
      EXPECT_NEAR(x, (s.left + s.right) / 2, 0.25f) << name << ": the spot's centre and " << drawn->path();
      te::Object* prompt = s.rope ? r.jogador().botaocorda : r.jogador().botao;
      ASSERT_NE(prompt, nullptr) << name;
      for (float d : {-0.6f, 0.f, 0.6f}) {
        r.standAt(x + d, s.top);
        EXPECT_TRUE(prompt->activeSelf()) << name << ": no prompt " << d << " from " << drawn->path() << " at x "
                                         << x;
      }
    }
  }
}

// Walking right into each wall button's closed door or grille, he stops on its
// spot with the prompt up, and the button he presses there is within reach.
TEST(PromptSpots, WallButtonsStandBeforeTheDoorsTheyOpen) {
  for (const char* scene : kScenes) {
    te::resetSharedState();
    SceneRun r(scene);
    int gates = 0;
    for (te::Component* c : r.world().ofType<AtivarBotao>()) {
      auto& b = static_cast<AtivarBotao&>(*c);
      te::Object* gate = b.grade ? b.objgrade : (b.garagem ? b.portao : nullptr);
      if (!gate || !gate->activeInHierarchy() || !gate->get<te::BoxCollider>()) continue;
      if (gate->position().x < b.object().position().x) continue;  // a gate to his left is met walking left
      ++gates;
      const std::string name = std::string(scene) + " " + b.object().path();
      te::Object* spot = b.object().parent() ? b.object().parent()->child("local") : nullptr;
      ASSERT_NE(spot, nullptr) << name;
      auto* sc = spot->get<te::BoxCollider>();
      const float top = spot->position().y + sc->center.y + sc->size.y / 2;
      r.standAt(spot->position().x - sc->size.x / 2 - 1.5f, top);
      r.world().input().held[int(te::Key::D)] = true;
      r.run.seconds(2.5);
      r.world().input().held[int(te::Key::D)] = false;
      r.run.seconds(0.3);
      const float stop = r.player().position().x;
      EXPECT_LT(stop, gate->position().x) << name << ": walked through its gate";
      EXPECT_TRUE(r.jogador().botao->activeSelf()) << name << ": stopped at x " << stop << " by the gate at "
                                                   << gate->position().x << ", off the spot";
      EXPECT_LE(te::distance(r.player().position(), b.object().position()), b.dist) << name;
    }
    if (std::string(scene) != "3") {
      EXPECT_GT(gates, 0) << scene;
    }
  }
}

// On each spot of stage 1 the prompt hides while he presses or pulls, comes
// back when the press is over.
TEST(PromptSpots, PromptsHideWhileHePressesOrPulls) {
  te::resetSharedState();
  SceneRun r("1");
  for (const Spot& s : spotsOf(r.world())) {
    const std::string name = s.spot->path();
    te::Object* prompt = s.rope ? r.jogador().botaocorda : r.jogador().botao;
    r.standAt((s.left + s.right) / 2, s.top);
    ASSERT_TRUE(prompt->activeSelf()) << name;
    if (s.rope) r.jogador().ApertabotaCorda();
    else r.jogador().Apertabotao();
    r.run.seconds(0.5);
    EXPECT_FALSE(prompt->activeSelf()) << name << ": shown while he " << (s.rope ? "pulls" : "presses");
    if (!s.rope) {
      r.run.seconds(2.0);  // the press is over
      EXPECT_TRUE(prompt->activeSelf()) << name << ": back once the press is over";
    }
  }
}

TEST(PromptSpots, NoPromptWhileHeLiesDeadOnItsSpot) {
  for (bool rope : {false, true}) {
    te::resetSharedState();
    SceneRun r("1");
    for (const Spot& s : spotsOf(r.world())) {
      if (s.rope != rope) continue;
      te::Object* prompt = s.rope ? r.jogador().botaocorda : r.jogador().botao;
      r.standAt((s.left + s.right) / 2, s.top);
      ASSERT_TRUE(prompt->activeSelf()) << s.spot->path();
      Jogador::vivo = false;
      r.run.seconds(1.0);
      EXPECT_FALSE(prompt->activeSelf()) << s.spot->path();
      break;
    }
  }
}

}  // namespace
