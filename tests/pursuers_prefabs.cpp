// The pursuer prefabs as level designers get them, and the sandbox area.
#include <gtest/gtest.h>

#include <tuple>

#include "game/objects/pega_caixa.h"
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

// A fresh component holds the designers' defaults; every field is read from
// scene data under its own name into its own member.
// The dog's bite ray looks for the player by tag, and the first thing of his
// it meets may be one of his extra colliders: the wider one during a stumble
// (wider than his capsule) or the carried box's in front of his chest. The dog
// stands so that its ray ends short of the capsule and reaches those alone.
TEST(PursuersPrefabs, TheDogBitesThePlayerThroughHisExtraColliders) {
  struct Case {
    const char* name;
    float dogHeight;  // of the dog's feet; its rays start 0.35 higher
    bool stumbling, carrying;
    bool bites;
  } cases[] = {
      {"capsule out of reach", 0.2f, false, false, false},
      {"stumbling: the wider collider", 0.2f, true, false, true},
      {"carrying: the carried box's collider", 0.5f, false, true, true},
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    auto w = testutil::makeWorld();
    testutil::loadText(*w, scene(R"(
      {"name": "Chao", "tag": "chao", "position": [0, -0.25, 0], "components": [{"type": "BoxCollider", "size": [40, 0.5, 4]}]},
      {"prefab": "Player", "name": "Player", "position": [0, 0.1, 0]},
      {"prefab": "Dog", "name": "Dog", "position": [1.65, )" + num(c.dogHeight) + R"(, 0],
       "set": {"corpo": {"components": [{"type": "IaCachorro", "jogador": "@Player"}]},
               "ativa": {"position": [30, 0, 0]}}})"));
    ASSERT_TRUE(raysWork(*w));
    te::Object* player = w->find("Player");
    IaCachorro* dog = w->find("Dog/corpo")->get<IaCachorro>();
    auto* clips = player->findDescendant("boneco")->get<te::ClipAnimation>();
    te::Object* wide = player->findDescendant("colisorgordo");
    te::Object* carried = player->findDescendant("boneco/colisorcaixa");
    bool wideOn = false, carriedOn = false;
    w->frame(kStep);
    for (int i = 0; i < 30 && !dog->ataque; ++i) {
      if (c.stumbling) clips->crossFade("Tropeco");  // the wider collider is on while it plays
      tressidor::PegaCaixa::pega = c.carrying;       // the box's collider is on from 0.4 s
      w->frame(kStep);
      wideOn = wideOn || te::isActive(wide);
      carriedOn = carriedOn || te::isActive(carried);
    }
    EXPECT_EQ(wideOn, c.stumbling) << c.name;
    EXPECT_EQ(carriedOn, c.carrying) << c.name;
    EXPECT_EQ(dog->ataque, c.bites) << c.name;
  }
}

TEST(PursuersPrefabs, FieldsDefaultsAndNames) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, scene(R"({"name": "Fresh", "components": [{"type": "IaCachorro"}, {"type": "IaHumano"}]},
    {"name": "D", "components": [{"type": "IaCachorro", "jogador": "@O1", "dist": 1.5, "passivo": false,
      "rotacao": 2.5, "vel": 3.5, "mindist": 6.5, "distpega": 0.25, "deitado": true, "ativa": "@O2",
      "fwd": [1, 2, 3], "hit": null, "distancia": 7.5, "para": true, "scorre": "@O3", "sataque": "@O4",
      "scabeca": "@O5", "scheira": "@O6", "schora": "@O7", "ataque": true, "tataque": 0.75,
      "posacerto": "@O8", "filho": "@O9"}]},
    {"name": "H", "components": [{"type": "IaHumano", "jogador": "@O1", "dist": 1.5, "passivo": false,
      "rotacao": 2.5, "vel": 3.5, "mindist": 6.5, "distpega": 0.25, "deitado": true, "ativa": "@O2",
      "fwd": [1, 2, 3], "hit": null, "distancia": 7.5, "para": true, "scorre": "@O3", "sataque": "@O4",
      "scabeca": "@O5", "ataque": true, "tataque": 0.75, "posacerto": "@O8", "filho": "@O9",
      "segue": "@O6", "transitavel": true, "pegavel": true}]},
    {"name": "O1"}, {"name": "O2"}, {"name": "O3"}, {"name": "O4"}, {"name": "O5"},
    {"name": "O6"}, {"name": "O7"}, {"name": "O8"}, {"name": "O9"})"));
  auto o = [&](const char* n) { return w->find(n); };

  const IaCachorro* fd = o("Fresh")->get<IaCachorro>();
  const IaHumano* fh = o("Fresh")->get<IaHumano>();
  ASSERT_TRUE(fd && fh);
  for (auto [dist, passivo, rotacao, vel, mindist, distpega, deitado, distancia, para, ataque, tataque] :
       {std::tuple{fd->dist, fd->passivo, fd->rotacao, fd->vel, fd->mindist, fd->distpega, fd->deitado,
                   fd->distancia, fd->para, fd->ataque, fd->tataque},
        std::tuple{fh->dist, fh->passivo, fh->rotacao, fh->vel, fh->mindist, fh->distpega, fh->deitado,
                   fh->distancia, fh->para, fh->ataque, fh->tataque}}) {
    EXPECT_EQ(dist, 3.f);
    EXPECT_TRUE(passivo);
    EXPECT_EQ(rotacao, 5.f);
    EXPECT_EQ(vel, 4.5f);
    EXPECT_EQ(mindist, 4.f);
    EXPECT_EQ(distpega, 0.5f);
    EXPECT_FALSE(deitado);
    EXPECT_EQ(distancia, 4.5f);
    EXPECT_FALSE(para);
    EXPECT_FALSE(ataque);
    EXPECT_EQ(tataque, 0.f);
  }
  EXPECT_FALSE(fh->transitavel);
  EXPECT_FALSE(fh->pegavel);
  EXPECT_FALSE(fd->hit.has_value());

  const IaCachorro* d = o("D")->get<IaCachorro>();
  const IaHumano* h = o("H")->get<IaHumano>();
  ASSERT_TRUE(d && h);
  for (auto [dist, passivo, rotacao, vel, mindist, distpega, deitado, distancia, para, ataque, tataque, fwd] :
       {std::tuple{d->dist, d->passivo, d->rotacao, d->vel, d->mindist, d->distpega, d->deitado, d->distancia,
                   d->para, d->ataque, d->tataque, d->fwd},
        std::tuple{h->dist, h->passivo, h->rotacao, h->vel, h->mindist, h->distpega, h->deitado, h->distancia,
                   h->para, h->ataque, h->tataque, h->fwd}}) {
    EXPECT_EQ(dist, 1.5f);
    EXPECT_FALSE(passivo);
    EXPECT_EQ(rotacao, 2.5f);
    EXPECT_EQ(vel, 3.5f);
    EXPECT_EQ(mindist, 6.5f);
    EXPECT_EQ(distpega, 0.25f);
    EXPECT_TRUE(deitado);
    EXPECT_EQ(distancia, 7.5f);
    EXPECT_TRUE(para);
    EXPECT_TRUE(ataque);
    EXPECT_EQ(tataque, 0.75f);
    EXPECT_EQ(fwd, te::Vec3(1, 2, 3));
  }
  EXPECT_EQ(d->jogador, o("O1"));
  EXPECT_EQ(d->ativa, o("O2"));
  EXPECT_EQ(d->scorre, o("O3"));
  EXPECT_EQ(d->sataque, o("O4"));
  EXPECT_EQ(d->scabeca, o("O5"));
  EXPECT_EQ(d->scheira, o("O6"));
  EXPECT_EQ(d->schora, o("O7"));
  EXPECT_EQ(d->posacerto, o("O8"));
  EXPECT_EQ(d->filho, o("O9"));
  EXPECT_EQ(h->jogador, o("O1"));
  EXPECT_EQ(h->ativa, o("O2"));
  EXPECT_EQ(h->scorre, o("O3"));
  EXPECT_EQ(h->sataque, o("O4"));
  EXPECT_EQ(h->scabeca, o("O5"));
  EXPECT_EQ(h->segue, o("O6"));
  EXPECT_EQ(h->posacerto, o("O8"));
  EXPECT_EQ(h->filho, o("O9"));
  EXPECT_TRUE(h->transitavel);
  EXPECT_TRUE(h->pegavel);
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
