// The boxes and traversal prefabs load and are wired as their documentation says.
#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/objects/caixa.h"
#include "game/objects/caixa_grande.h"
#include "game/objects/deslize.h"
#include "game/objects/elevador.h"
#include "game/objects/escada.h"
#include "game/objects/pega_caixa.h"
#include "game/objects/suporte_subir.h"
#include "objects_support.h"

namespace {

using namespace tressidor;

// Loads prefabs through small JSON scenes, and then the Sandbox scene, and checks that component
// references point at the intended objects, along with tags, starting active states and some
// values. The box and Sandbox tests only load and inspect; the grab probe and ladder tests also
// step frames to see the wiring at work. The last test uses no prefab and checks what a scene may
// write into a hit field.
struct Prefabs : ::testing::Test {
  std::unique_ptr<te::World> w = testutil::makeWorld();
  te::Object& find(const std::string& path) {
    te::Object* o = w->find(path);
    // A missing path is recorded as a failure but does not stop the test, since the fatal ASSERT
    // form works only in functions returning void. The caller then gets one shared placeholder
    // object instead of a null reference, so later checks on it may fail as well; the first
    // message names the path.
    EXPECT_NE(o, nullptr) << path;
    static te::Object none("none");
    return o ? *o : none;
  }
};

TEST_F(Prefabs, GrabProbeHangsItsMarkersOnTheModelOfThePlayerThatInstancesIt) {
  // A stand-in for the player prefab: root, model, hand, and the probe as child "pegacaixa".
  testutil::loadText(*w, R"({"objects": [
    {"name": "Player", "tag": "jogador", "children": [
      {"name": "boneco", "position": [0, -0.1, 0], "children": [{"name": "mao", "position": [0, 1.0, 0.45]}]},
      {"prefab": "GrabProbe", "name": "pegacaixa"}]}]})");
  PegaCaixa* p = find("Player/pegacaixa").get<PegaCaixa>();
  ASSERT_NE(p, nullptr);
  te::Object& boneco = find("Player/boneco");
  // The markers end up under the player's model and hand, not under pegacaixa where the prefab is
  // instanced, so they follow the model's turns and the hand. A player that instances the probe
  // therefore needs children named boneco and mao.
  EXPECT_EQ(p->alvo, &find("Player/boneco/alvo"));
  EXPECT_EQ(p->lado, &find("Player/boneco/lado"));
  EXPECT_EQ(p->blockcaixa, &find("Player/boneco/mao/blockcaixa"));
  EXPECT_EQ(p->colisorcaixa, &find("Player/boneco/colisorcaixa"));
  EXPECT_EQ(p->osso, &find("Player/boneco/mao"));
  EXPECT_EQ(p->objpega, nullptr);  // the scene's grab button
  EXPECT_FALSE(p->colisorcaixa->activeSelf());
  ASSERT_NE(p->colisorcaixa->get<te::BoxCollider>(), nullptr);
  EXPECT_FLOAT_EQ(p->dist, 0.2f);
  EXPECT_FLOAT_EQ(p->distblock, 0.7f);

  // The probe looks the way the model faces, whichever way it turns.
  for (float yaw : {90.f, -90.f}) {
    // Only the model turns, not the player's root, so fwd can follow only because alvo hangs on
    // the model. A dot product of 1 means both unit vectors point the same way, and the check on x
    // confirms that the turn really reached the probe.
    boneco.setRotation(te::eulerDegrees(te::Vec3(0, yaw, 0)));
    w->frame(1.f / 60);
    EXPECT_NEAR(glm::dot(p->fwd, boneco.forward()), 1.f, 1e-5f) << yaw;
    EXPECT_NEAR(std::abs(p->fwd.x), 1.f, 1e-5f) << yaw;
  }
  // The hand in its carrying place passes the release test.
  EXPECT_TRUE(PegaCaixa::ok);
}

TEST_F(Prefabs, BoxesTransportAndZonesCarryTheirParts) {
  testutil::loadText(*w, R"({"objects": [
    {"prefab": "Box", "name": "B"}, {"prefab": "BoxMov", "name": "M"}, {"prefab": "BigBox", "name": "G"},
    {"prefab": "SuctionTransport", "name": "S"}, {"prefab": "SlideZone", "name": "Z"},
    {"prefab": "Elevator", "name": "E"}, {"prefab": "ClimbSupport", "name": "C"}]})");
  te::Object& box = find("B");
  EXPECT_EQ(box.tag, "caixa");
  Caixa* c = box.get<Caixa>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->colisor, box.get<te::BoxCollider>());
  EXPECT_EQ(c->som, &find("B/som"));
  EXPECT_FALSE(c->lancada);
  ASSERT_NE(box.get<te::RigidBody>(), nullptr);

  // The tag caixamov alone does not identify a kind of box: BoxMov carries it without a Caixa
  // component, and BigBox carries it with CaixaGrande.
  EXPECT_EQ(find("M").tag, "caixamov");
  EXPECT_EQ(find("M").get<Caixa>(), nullptr);
  EXPECT_EQ(find("G").tag, "caixamov");
  ASSERT_NE(find("G").get<CaixaGrande>(), nullptr);
  EXPECT_EQ(find("G").get<CaixaGrande>()->som, &find("G/som"));

  // The returned objects are not needed here; the lookup itself reports a part that is missing.
  for (const char* part : {"S/segue1", "S/segue2", "S/sugada1", "S/sugada2"}) find(part);
  EXPECT_FALSE(find("S/sugada1").activeSelf());
  EXPECT_FALSE(find("S/sugada2").activeSelf());
  EXPECT_GT(te::distance(find("S/segue1").position(), find("S/segue2").position()), 1.4f + 0.2f);

  ASSERT_NE(find("Z").get<Deslize>(), nullptr);
  // Elevador acts on the tag of the surface under the rider: elevador makes him a child of the
  // platform and sai sets him free, so these tags are part of the wiring.
  EXPECT_EQ(find("E/piso").tag, "elevador");
  ASSERT_NE(find("E").get<te::Animator>(), nullptr);
  EXPECT_EQ(find("E/saidabaixo").tag, "sai");
  EXPECT_EQ(find("E/saidacima").tag, "sai");

  SuporteSubir* s = find("C").get<SuporteSubir>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->obj1, &find("C/obj1"));
  EXPECT_EQ(s->obj2, &find("C/obj2"));
  EXPECT_EQ(s->obj3, &find("C/obj3"));
  EXPECT_EQ(s->obj4, &find("C/obj4"));
}

TEST_F(Prefabs, LadderManagerSwitchesTheLadderWhoseControlsHoldTheUpAndDownButtons) {
  testutil::loadText(*w, R"({"objects": [{"name": "P"}, {"prefab": "Ladder", "name": "L", "position": [20, 0, 0],
    "components": [{"type": "EscadaGerente", "jogador": "@P"}]}]})");
  EscadaGerente* g = find("L").get<EscadaGerente>();
  ASSERT_NE(g, nullptr);
  te::Object& ladder = find("L/escada");
  // The scene text gives the manager only its jogador, so escadafilho must come from the prefab
  // and survive the added component entry.
  EXPECT_EQ(g->escadafilho, &ladder);
  Escada* e = ladder.get<Escada>();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->escadacima);
  EXPECT_EQ(e->bsobe, &find("L/escada/controles"));
  EXPECT_NE(find("L/escada/controles/sobe").get<te::Image>(), nullptr);
  EXPECT_NE(find("L/escada/controles/desce").get<te::Image>(), nullptr);
  for (te::Object* m : {e->base, e->posmeio, e->posfim, e->posretorno, e->posdese}) ASSERT_NE(m, nullptr);
  // Foot, snap and stop markers on one vertical line; the landing spot beside the top.
  EXPECT_LT(e->base->position().y, e->posmeio->position().y);
  EXPECT_LT(e->posdese->position().y, e->posfim->position().y);
  EXPECT_EQ(e->posmeio->position().x, e->posfim->position().x);
  EXPECT_GT(e->posretorno->position().x, e->posfim->position().x);
  w->frame(0.02f);
  EXPECT_FALSE(ladder.activeSelf());  // the player is 20 away
  // The player is now 20 - 14 = 6 from the manager, inside its radius of 8. The controls have much
  // smaller radii of their own, so the ladder comes on with them still hidden.
  find("P").setPosition(te::Vec3(14, 0, 0));
  w->frame(0.02f);
  EXPECT_TRUE(ladder.activeSelf());
  EXPECT_FALSE(find("L/escada/controles").activeSelf());
}

TEST_F(Prefabs, TheSandboxBoxAreaHasOneOfEach) {
  std::string error;
  te::SceneSource src;
  ASSERT_TRUE(w->scenes().resolve("Sandbox", src));
  ASSERT_TRUE(w->loadSceneNow(src, error)) << error;
  te::Object& area = find("BoxArea");
  EXPECT_FLOAT_EQ(area.position().x, 45.f);
  EXPECT_NE(find("BoxArea/Caixa").get<Caixa>(), nullptr);
  Caixa* launched = find("BoxArea/CaixaLancada").get<Caixa>();
  ASSERT_NE(launched, nullptr);
  EXPECT_TRUE(launched->lancada);
  // These markers belong to a different object, Sugador, so the references have to be resolved
  // across the scene and not within the box's own prefab.
  EXPECT_EQ(launched->segue1, &find("BoxArea/Sugador/segue1"));
  EXPECT_EQ(launched->sugada2, &find("BoxArea/Sugador/sugada2"));
  EXPECT_NE(find("BoxArea/CaixaGrande").get<CaixaGrande>(), nullptr);
  EXPECT_EQ(find("BoxArea/CaixaMov").tag, "caixamov");
  EXPECT_EQ(find("BoxArea/Parede").tag, "parede");
  EXPECT_NE(find("BoxArea/Suporte").get<SuporteSubir>(), nullptr);
  EXPECT_FLOAT_EQ(find("BoxArea/Deslize").get<Deslize>()->max, 1.2f);
  EXPECT_NE(find("BoxArea/Escada").get<EscadaGerente>(), nullptr);
  EXPECT_EQ(find("BoxArea/Elevador/piso").tag, "elevador");
}

TEST(ObjectsRegistry, HitRecordsAreNotSceneData) {
  auto w = testutil::makeWorld();
  std::string error;
  te::SceneSource src{"t", "<t>", R"({"objects": [{"name": "z", "components": [{"type": "Deslize", "hit": 3}]}]})", 0};
  EXPECT_FALSE(w->loadSceneNow(src, error));
  // A failed load alone could have another cause, so the message must name the field. The second
  // scene differs only in writing null, which is accepted.
  EXPECT_NE(error.find("field 'hit'"), std::string::npos) << error;
  te::SceneSource ok{"t", "<t>", R"({"objects": [{"name": "z", "components": [{"type": "Deslize", "hit": null}]}]})", 0};
  EXPECT_TRUE(w->loadSceneNow(ok, error)) << error;
}

}  // namespace
