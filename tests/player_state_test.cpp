// Shared game state of the player classes, the registry entries and the
// Player prefab's wiring.
#include <gtest/gtest.h>

#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/objects/cond_move.h"
#include "game/objects/pega_caixa.h"
#include "game/player/touch_script.h"
#include "player_fixture.h"

using namespace tressidor;

// Each field is looked up by its "Class.field" name, and flags compare as 0 and 1. Fields of all
// three classes are then changed, and one te::resetSharedState() has to bring them back. fazeatual
// is the entry that starts at 1, so going from 3 back to 1 shows that a reset restores the
// recorded initial value and does not just write zeros.
TEST(PlayerState, ClassInitialValuesAndReset) {
  const auto& shared = te::SharedState::global();
  struct Case {
    const char* name;
    double initial;
  };
  const Case cases[] = {
      {"Jogador.parado", 0},   {"Jogador.furtivo", 0},    {"Jogador.pulo", 0},        {"Jogador.animaqueda", 0},
      {"Jogador.tropica", 0},  {"Jogador.contador", 0},   {"Jogador.tnochao", 0},     {"Jogador.sobe", 0},
      {"Jogador.naescada", 0}, {"Jogador.para", 0},       {"Jogador.tanimcaixa", 0},  {"Jogador.vivo", 0},
      {"Jogador.apertabotao", 0}, {"Jogador.fazeatual", 1}, {"Jogador.levantar", 0},
      {"TouchScript.esquerda", 0}, {"TouchScript.direita", 0}, {"TouchScript.bpulo", 0},
      {"TouchScript.bsobe", 0}, {"TouchScript.bdesce", 0},
      {"CondMove.condDireita", 0}, {"CondMove.condEsquerda", 0}, {"CondMove.movcaixa", 0},
  };
  for (const Case& c : cases) {
    const auto* f = shared.find(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->initial, c.initial) << c.name;
  }
  Jogador::fazeatual = 3;
  Jogador::vivo = true;
  Jogador::tnochao = 2.5f;
  TouchScript::bpulo = true;
  CondMove::movcaixa = true;
  te::resetSharedState();
  EXPECT_EQ(Jogador::fazeatual, 1);
  EXPECT_FALSE(Jogador::vivo);
  EXPECT_EQ(Jogador::tnochao, 0.f);
  EXPECT_FALSE(TouchScript::bpulo);
  EXPECT_FALSE(CondMove::movcaixa);
}

// Names are compared index by index, so adding, removing or reordering a field in one of these
// classes means changing its list here too.
TEST(PlayerState, EveryFieldAndHandlerIsRegistered) {
  const te::Registry& r = te::Registry::global();
  struct Type {
    const char* name;
    std::vector<const char*> fields;
  };
  const Type types[] = {
      {"Jogador",
       {"travadoz", "boneco", "olhar", "rotacao", "vel", "taperta", "tpulo", "tanimaqueda", "ttropica", "dist",
        "fwd", "velar", "hit", "gravity", "jumpHeight", "grounded", "encosta", "tsobe", "fsobe", "spassos", "scorre",
        "stropica", "scolide", "scolide2", "spassosconcreto", "scorreconcreto", "stropicaconcreto",
        "scolideconcreto", "scolide2concreto", "spassosagua", "sescada", "sempurra", "spassosfurtivo",
        "srespiracao", "spulo", "ssobe", "colisorgordo", "animador", "animcaixa", "concreto", "tmorto",
        "fundomorte", "botao", "tbotao", "fumaca", "agua", "naagua", "parapique", "puxacorda", "tpuxacorda",
        "botaocorda", "cordaobj", "scorda", "tparado", "forcanoar", "final1", "t3"}},
      {"TouchScript",
       {"toque", "posclique", "botao", "posbotao", "raio", "distancia", "posclique2", "botao2", "posbotao2",
        "raio2", "distancia2", "posclique3", "botao3", "posbotao3", "raio3", "distancia3", "posclique4", "botao4",
        "posbotao4", "raio4", "distancia4", "posclique5", "botao5", "posbotao5", "raio5", "distancia5",
        "posclique6", "botao6", "posbotao6", "raio6", "distancia6", "objpega"}},
      {"CondMove", {"direita", "esquerda", "fwd", "fwe", "hit", "contador", "dist", "t"}},
  };
  for (const Type& t : types) {
    const te::TypeInfo* info = r.find(t.name);
    ASSERT_NE(info, nullptr) << t.name;
    ASSERT_EQ(info->fields.size(), t.fields.size()) << t.name;
    for (size_t i = 0; i < t.fields.size(); ++i) EXPECT_EQ(info->fields[i].name, t.fields[i]) << t.name;
  }
  const te::TypeInfo* j = r.find("Jogador");
  // The Player prefab's prompts name these two handlers as strings, so the compiler cannot catch a
  // rename; this lookup does.
  EXPECT_NE(j->handler("Apertabotao"), nullptr);
  EXPECT_NE(j->handler("ApertabotaCorda"), nullptr);
}

// The components are built bare, with no world or prefab, so these are the values a field has
// before scene data or start-up touches it.
TEST(PlayerState, FreshComponentValues) {
  Jogador j;
  EXPECT_TRUE(j.travadoz);
  EXPECT_FLOAT_EQ(j.rotacao, 8.1f);
  EXPECT_FLOAT_EQ(j.vel, 2);
  EXPECT_FLOAT_EQ(j.dist, 0.26f);
  EXPECT_FLOAT_EQ(j.velar, 3);
  EXPECT_FLOAT_EQ(j.gravity, 10);
  EXPECT_FLOAT_EQ(j.jumpHeight, 2);
  EXPECT_FLOAT_EQ(j.fsobe, 2);
  EXPECT_FLOAT_EQ(j.forcanoar, 2);
  // With jumpHeight 2 and gravity 10 the speed is sqrt(2 * 2 * 10) = sqrt(40), about 6.32, and
  // free flight at that speed, v * v / (2 * gravity), rises exactly 2.
  EXPECT_FLOAT_EQ(j.CalculateJumpVerticalSpeed(), std::sqrt(40.f));
  EXPECT_NEAR(j.CalculateJumpVerticalSpeed(), 6.32f, 0.01f);
  CondMove c;
  EXPECT_FLOAT_EQ(c.dist, 1.5f);
  EXPECT_EQ(c.contador, 0);
}

// hit and toque are registered fields, as the lists above show, yet naming one in scene data has
// to fail the whole build.
TEST(PlayerState, RunTimeRecordsCannotBeSetInSceneData) {
  std::string error;
  te::SceneBuild out;
  for (const char* text : {R"({"objects": [{"name": "P", "components": [{"type": "Jogador", "hit": 1}]}]})",
                           R"({"objects": [{"name": "P", "components": [{"type": "TouchScript", "toque": 1}]}]})"}) {
    EXPECT_FALSE(te::buildSceneText(text, "t.json", te::Registry::global(), out, error));
    // The message tells this refusal apart from a parse error or an unknown name, which could also
    // return false.
    EXPECT_NE(error.find("run time"), std::string::npos) << error;
  }
}

// The prefab fills every reference, so a scene gets a complete player by naming it.
TEST(PlayerPrefab, EveryReferenceIsFilled) {
  playertest::PlayerWorld p;
  ASSERT_NE(p.jog, nullptr);
  EXPECT_EQ(p.root->name, "Player");
  EXPECT_EQ(p.root->tag, "jogador");
  const te::TypeInfo* info = te::Registry::global().find("Jogador");
  // Walking the registered fields instead of a fixed list means that a reference added to Jogador
  // later is checked here without an edit. Fields that are neither object nor part references are
  // passed over.
  for (const te::FieldInfo& f : info->fields) {
    if (f.name == "cordaobj") continue;  // the rope belongs to the scene
    if (f.kind == te::FieldKind::ObjectRef) {
      EXPECT_NE(*static_cast<te::Object**>(f.address(*p.jog)), nullptr) << f.name;
    } else if (f.kind == te::FieldKind::PartRef) {
      EXPECT_NE(f.getPart(*p.jog), nullptr) << f.name;
    }
  }
  ASSERT_NE(p.body, nullptr);
  EXPECT_TRUE(p.body->freezeRotationX && p.body->freezeRotationY && p.body->freezeRotationZ);
  EXPECT_EQ(p.anim, p.jog->boneco->get<te::ClipAnimation>());

  // The root sits inside its capsule a little above the bottom, and the probe reaches below it.
  auto* capsule = p.root->get<te::CapsuleCollider>();
  ASSERT_NE(capsule, nullptr);
  // Measured from the root, so a negative value lies below it. The checks that follow keep bottom
  // between -dist and 0, and the root less than one radius above it. With dist 0.26 and a bottom
  // near -0.1, for instance, the probe would reach about 0.16 past the capsule; with a shorter
  // dist it could end inside.
  float bottom = capsule->center.y - capsule->height / 2;
  EXPECT_LT(bottom, 0.f);
  EXPECT_GT(bottom, -p.jog->dist);
  EXPECT_LT(-bottom, capsule->radius);

  // The prompts call the handlers.
  for (const char* name : {"botao", "botaocorda"}) {
    auto* b = p.part(name)->get<te::Button>();
    ASSERT_NE(b, nullptr) << name;
    // A prompt finds its method through three values: the object, the component's type name and
    // the handler's name. The strings have to match what the registry holds.
    EXPECT_EQ(b->target, p.root);
    EXPECT_EQ(b->component, "Jogador");
  }
  EXPECT_EQ(p.part("botao")->get<te::Button>()->handler, "Apertabotao");
  EXPECT_EQ(p.part("botaocorda")->get<te::Button>()->handler, "ApertabotaCorda");
  EXPECT_TRUE(p.jog->fundomorte->get<te::Image>()->fullScreen);

  // The wall probes look out of each side.
  auto* cm = p.part("condmove")->get<CondMove>();
  ASSERT_NE(cm, nullptr);
  EXPECT_GT(cm->direita->position().x, p.root->position().x);
  EXPECT_LT(cm->esquerda->position().x, p.root->position().x);
  EXPECT_NE(p.part("pegacaixa"), nullptr);
}

// Rays and contacts know the player only by his tag, whichever of his
// colliders they meet: the wider one, the carried box's, or any added later.
TEST(PlayerPrefab, EveryColliderCarriesThePlayersTag) {
  playertest::PlayerWorld p;
  int colliders = 0;
  for (const auto& o : p.world->objects()) {
    bool mine = false;
    // An object belongs to the player when the root is the object itself or one of its ancestors,
    // so the walk starts at the object and climbs until it meets the root or runs out of parents.
    for (const te::Object* a = o.get(); a && !mine; a = a->parent()) mine = a == p.root;
    if (!mine || !o->get<te::Collider>()) continue;
    ++colliders;
    EXPECT_EQ(o->tag, "jogador") << o->name;
  }
  // Without this lower bound the test would pass if the loop found no colliders at all.
  EXPECT_GE(colliders, 3) << "the capsule, the wider collider and the carried box's";
}

// These are class-wide fields that outlive a world, so the test fills them with leftovers before
// it builds the player and runs the starts. One group has to be cleared and the other has to come
// through untouched, as fazeatual does with its 3.
TEST(PlayerPrefab, StartUpResetsTheFieldsItOwns) {
  Jogador::tnochao = 3;
  Jogador::animaqueda = Jogador::tropica = Jogador::sobe = Jogador::naescada = Jogador::apertabotao = true;
  Jogador::tanimcaixa = 2;
  // These are not reset by the start-up: they survive a restart.
  Jogador::contador = 1;
  Jogador::pulo = Jogador::furtivo = Jogador::parado = true;
  Jogador::fazeatual = 3;
  playertest::PlayerWorld p;
  p.world->runPendingStarts();
  EXPECT_EQ(Jogador::tnochao, 0.f);
  EXPECT_FALSE(Jogador::animaqueda);
  EXPECT_FALSE(Jogador::tropica);
  EXPECT_FALSE(Jogador::sobe);
  EXPECT_FALSE(Jogador::naescada);
  EXPECT_FALSE(Jogador::apertabotao);
  EXPECT_EQ(Jogador::tanimcaixa, 0.f);
  // Start-up turns this flag on, so a player who died in the last world is alive again.
  EXPECT_TRUE(Jogador::vivo);
  EXPECT_EQ(Jogador::contador, 1);
  EXPECT_TRUE(Jogador::pulo);
  EXPECT_TRUE(Jogador::furtivo);
  EXPECT_TRUE(Jogador::parado);
  EXPECT_EQ(Jogador::fazeatual, 3);
  for (const char* s : {"spulo", "scolide", "scolide2", "ssobe", "scorda", "spassosagua", "sescada", "sempurra",
                        "spassosfurtivo", "srespiracao"})
    EXPECT_FALSE(p.sound(s)) << s;
  EXPECT_FALSE(te::isActive(p.jog->fundomorte));
  EXPECT_FALSE(te::isActive(p.jog->botao));
  EXPECT_FALSE(te::isActive(p.jog->botaocorda));
  EXPECT_FALSE(te::isActive(p.jog->fumaca));
}
