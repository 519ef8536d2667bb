// The pursuer prefabs as level designers get them, and the sandbox area.
#include <gtest/gtest.h>

#include "game/pursuers/ia_cachorro.h"
#include "game/pursuers/ia_humano.h"
#include "pursuers_fixture.h"

using namespace pursuers_test;
using tressidor::IaCachorro;
using tressidor::IaHumano;

namespace {

void expectSound(te::Object* o, const char* clip, bool loop) {
  ASSERT_TRUE(o);
  te::Sound* s = o->get<te::Sound>();
  ASSERT_TRUE(s) << o->name;
  EXPECT_EQ(s->clip, clip) << o->name;
  EXPECT_EQ(s->loop, loop) << o->name;
}

TEST(PursuersPrefabs, DogIsWiredToItsOwnParts) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, scene(R"({"prefab": "Dog", "name": "Rex", "position": [5, 0, 0]})"));
  te::Object* body = w->find("Rex/corpo");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->tag, "cachorro");
  ASSERT_TRUE(body->get<te::BoxCollider>());
  ASSERT_TRUE(body->get<te::RigidBody>());
  IaCachorro* ia = body->get<IaCachorro>();
  ASSERT_TRUE(ia);
  EXPECT_EQ(ia->jogador, nullptr);
  EXPECT_EQ(ia->ativa, w->find("Rex/ativa"));
  EXPECT_EQ(ia->filho, w->find("Rex/corpo/filho"));
  te::ClipAnimation* clips = ia->filho->get<te::ClipAnimation>();
  ASSERT_TRUE(clips);
  EXPECT_EQ(clips->rig, "quadruped");
  EXPECT_EQ(clips->library, "dog");
  EXPECT_EQ(ia->scorre, w->find("Rex/corpo/scorre"));
  EXPECT_EQ(ia->sataque, w->find("Rex/corpo/sataque"));
  EXPECT_EQ(ia->scabeca, w->find("Rex/corpo/scabeca"));
  EXPECT_EQ(ia->scheira, w->find("Rex/corpo/scheira"));
  EXPECT_EQ(ia->schora, w->find("Rex/corpo/schora"));
  expectSound(ia->scorre, "cachorro_corre", true);
  expectSound(ia->sataque, "cachorro_ataque", false);
  expectSound(ia->scabeca, "cachorro_morde", false);
  expectSound(ia->scheira, "cachorro_fareja", false);
  expectSound(ia->schora, "cachorro_chora", false);
  // Faces the way a player coming along the lane arrives from.
  EXPECT_NEAR(body->forward().x, -1.f, 1e-5f);
}

TEST(PursuersPrefabs, HumanIsWiredToItsOwnParts) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, scene(R"({"prefab": "Human", "name": "Vilao"})"));
  te::Object* body = w->find("Vilao/corpo");
  ASSERT_TRUE(body);
  te::RigidBody* rb = body->get<te::RigidBody>();
  ASSERT_TRUE(rb);
  EXPECT_TRUE(rb->isKinematic);
  IaHumano* ia = body->get<IaHumano>();
  ASSERT_TRUE(ia);
  EXPECT_EQ(ia->ativa, w->find("Vilao/ativa"));
  EXPECT_EQ(ia->posacerto, w->find("Vilao/posacerto"));
  EXPECT_EQ(ia->segue, w->find("Vilao/segue"));
  EXPECT_EQ(ia->filho, w->find("Vilao/corpo/filho"));
  te::ClipAnimation* clips = ia->filho->get<te::ClipAnimation>();
  ASSERT_TRUE(clips);
  EXPECT_EQ(clips->rig, "vilao");
  EXPECT_EQ(clips->library, "vilao");
  expectSound(ia->scorre, "corre_terra", true);
  expectSound(ia->sataque, "golpe", false);
  expectSound(ia->scabeca, "pancada", false);
  // The strike point and the spot are at the height of his origin.
  EXPECT_FLOAT_EQ(ia->posacerto->position().y, body->position().y);
  EXPECT_FLOAT_EQ(ia->segue->position().y, body->position().y);
}

TEST(PursuersPrefabs, StopMarkerIsATriggerTaggedPara) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, scene(R"({"prefab": "StopMarker", "name": "Para1"})"));
  te::Object* m = w->find("Para1");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->tag, "para");
  te::BoxCollider* box = m->get<te::BoxCollider>();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isTrigger);
}

TEST(PursuersPrefabs, HitIsRunTimeStateOnly) {
  auto w = testutil::makeWorld();
  std::string error;
  te::SceneSource src{"bad", "<bad>", scene(R"({"name": "D", "components": [{"type": "IaCachorro", "hit": 3}]})"), -1};
  EXPECT_FALSE(w->loadSceneNow(src, error));
  EXPECT_NE(error.find("'hit'"), std::string::npos) << error;
}

// The sandbox area: the dog lies by its wake-up point with the stop marker
// between it and the ledge; the human walks to his spot.
TEST(PursuersSandbox, AreaIsLaidOutAroundTheLedge) {
  auto w = testutil::makeWorld();
  std::string error;
  te::SceneSource src;
  ASSERT_TRUE(w->scenes().resolve("Sandbox", src));
  ASSERT_TRUE(w->loadSceneNow(src, error)) << error;
  te::Object* dog = w->find("PursuerArea/Dog/corpo");
  te::Object* marker = w->find("PursuerArea/ParaCachorro");
  te::Object* ledge = w->find("PursuerArea/Ressalto");
  ASSERT_TRUE(dog && marker && ledge);
  IaCachorro* ia = dog->get<IaCachorro>();
  EXPECT_TRUE(ia->deitado);
  float ledgeEnd = ledge->position().x + ledge->get<te::BoxCollider>()->size.x / 2;
  EXPECT_GT(marker->position().x, ledgeEnd);
  EXPECT_GT(ia->ativa->position().x, marker->position().x);
  EXPECT_GT(dog->position().x, ia->ativa->position().x);
  // Stopped by the marker, the dog stays clear of the ledge.
  EXPECT_GT(marker->position().x + ia->distancia - ledgeEnd, IaCachorro::kKillReach);
  // The ledge's top is above the dog's rays, below the marker's top.
  float top = ledge->position().y + ledge->get<te::BoxCollider>()->size.y / 2;
  EXPECT_GT(top, dog->position().y);
  // The marker does not reach above the ledge.
  te::BoxCollider* m = marker->get<te::BoxCollider>();
  EXPECT_LE(marker->position().y + m->center.y + m->size.y / 2, top + 1e-4f);
  // A player standing on the ledge's last unit is within the wake-up radius.
  te::Vec3 onLedgeEnd(ledgeEnd - 1, top + 0.1f, 0);
  EXPECT_LE(te::distance(ia->ativa->position(), onLedgeEnd), ia->mindist);
  // The dog needs a couple of seconds from its bed to the ledge's foot, time
  // for a player who stepped down to climb back.
  EXPECT_GT((dog->position().x - ledgeEnd) / ia->vel, 2.f);
}

// Someone can walk from the player's start to the end of the pursuer area:
// there is floor under the lane all the way (a ray ignores the colliders it
// starts in, so the raised pieces on the way do not hide what is under them),
// and from the area's start on it is the flat floor. The area keeps to its
// side of x 110, where the boxes' area ends.
TEST(PursuersSandbox, FloorRunsFromThePlayersStartThroughTheArea) {
  auto w = testutil::makeWorld();
  std::string error;
  te::SceneSource src;
  ASSERT_TRUE(w->scenes().resolve("Sandbox", src));
  ASSERT_TRUE(w->loadSceneNow(src, error)) << error;
  te::PhysicsWorld* physics = w->system<te::PhysicsWorld>();
  ASSERT_TRUE(physics);
  te::Object* area = w->find("PursuerArea");
  te::Object* chao = w->find("PursuerArea/Chao");
  ASSERT_TRUE(area && chao);
  const float start = area->position().x;
  for (te::Object* piece : area->children()) {
    if (auto* box = piece->get<te::BoxCollider>()) {
      EXPECT_GE(piece->position().x - box->size.x / 2, start - 1e-3f) << piece->name;
    }
  }
  float end = chao->position().x + chao->get<te::BoxCollider>()->size.x / 2;
  for (float x = 0; x < end; x += 0.25f) {
    auto hit = physics->raycast(te::Vec3(x, 0.5f, 0), te::Vec3(0, -1, 0), 1.f);
    ASSERT_TRUE(hit) << "no floor at x " << x;
    EXPECT_GT(hit->normal.y, 0.5f) << "no footing at x " << x << " on " << hit->object->name;
    if (x >= start) {
      EXPECT_NEAR(hit->point.y, 0.02f, 0.005f) << "floor at x " << x << " is " << hit->object->name;
    }
  }
}

TEST(PursuersSandbox, HumanWalksToHisSpotAndWaits) {
  auto w = testutil::makeWorld();
  std::string error;
  te::SceneSource src;
  ASSERT_TRUE(w->scenes().resolve("Sandbox", src));
  ASSERT_TRUE(w->loadSceneNow(src, error)) << error;
  te::Object* man = w->find("PursuerArea/Human/corpo");
  ASSERT_TRUE(man);
  IaHumano* ia = man->get<IaHumano>();
  EXPECT_TRUE(ia->transitavel);
  EXPECT_TRUE(ia->pegavel);
  te::Object* spot = ia->segue;
  ASSERT_TRUE(spot);
  testutil::runFor(*w, 1.f);
  float left = te::distance(man->position(), spot->position());
  EXPECT_GT(left, 1.f);
  EXPECT_TRUE(ia->filho->get<te::ClipAnimation>()->isPlaying("VilaoCaminha"));
  testutil::runFor(*w, 4.f);
  EXPECT_LT(te::distance(man->position(), spot->position()), 0.4f);
  EXPECT_TRUE(shows(ia->filho->get<te::ClipAnimation>(), "VilaoParado", "VilaoCaminha"));
  EXPECT_TRUE(ia->passivo);
}

}  // namespace
