// The truck cut scene in its real scene: the truck arrives by itself, the
// driver's shadow follows, stage 3 comes, and the pause button never shows.
#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/parts.h"
#include "engine/render/rig_pose.h"
#include "scenario.h"

// Steps the real session one frame at a time on scene 2, noting when the truck first comes within
// 2.5 of its arrival point and when the shadow first becomes active, then compares both times with
// the change to scene 3. The 20 second cap makes a scene that never changes fail the checks
// instead of looping forever. The times are sampled once per frame, so the 1.4 and 7.6 second gaps
// are allowed two frames of error.
TEST(TruckCutScene, ArrivesShowsTheShadowAndLeadsIntoStage3WithThePauseButtonHidden) {
  testutil::ScenarioRun s("truck", "", "2");
  ASSERT_TRUE(s.started());
  te::World& w = s.world();
  te::Object* truck = w.find("Caminhao");
  te::Object* arrival = w.find("Chegada");
  te::Object* shadow = w.find("Sombra");
  te::Object* pause = w.find("StageUi/objetos/BotaoPausa");
  ASSERT_TRUE(truck && arrival && shadow && pause);
  double t = 0, arrived = -1, shadowAt = -1;
  bool pauseShown = false, shadowEarly = false;
  while (t < 20 && w.scenes().currentName() == "2") {
    s.frame();
    t += 1.0 / 60;
    // The pointers above were looked up in scene 2, so a frame that changed the scene must leave
    // the loop before they are read again.
    if (w.scenes().currentName() != "2") break;
    if (arrived < 0 && te::distance(truck->position(), arrival->position()) < 2.5f) arrived = t;
    if (shadowAt < 0 && shadow->activeInHierarchy()) shadowAt = t;
    if (arrived < 0 && shadow->activeInHierarchy()) shadowEarly = true;
    pauseShown = pauseShown || pause->activeInHierarchy();
  }
  ASSERT_GT(arrived, 2.0) << "the truck drives in first";
  EXPECT_NEAR(shadowAt - arrived, 1.4, 2.0 / 60);
  EXPECT_FALSE(shadowEarly) << "no shadow before the truck is there";
  EXPECT_FALSE(pauseShown);
  EXPECT_EQ(w.scenes().currentName(), "3");
  EXPECT_NEAR(t - arrived, 7.6, 2.0 / 60);
  EXPECT_GE(t, 10.0);
  EXPECT_LE(t, 15.0);
}

// The player crouches in the grass beside the van. The renderer draws a rig
// whose animation has run (a rig switched off before it ever started has no
// pose), so his figure must have one to show through the grass.
TEST(TruckCutScene, ThePlayerHidingInTheGrassHasAPoseToDraw) {
  testutil::ScenarioRun s("truck_player", "", "2");
  ASSERT_TRUE(s.started());
  te::World& w = s.world();
  te::Object* player = w.find("Jogador");
  ASSERT_TRUE(player);
  auto* rig = player->get<te::ClipAnimation>();
  ASSERT_TRUE(rig);
  ASSERT_TRUE(player->get<te::Silhouette>()) << "seen where the grass hides him";
  w.app().drawn = true;  // as in a run that draws
  for (int i = 0; i < 120; ++i) s.frame();
  EXPECT_TRUE(player->activeInHierarchy());
  EXPECT_TRUE(rig->live() || rig->started()) << "an animation that never ran is not drawn";
  te::RigPose pose;
  ASSERT_TRUE(rig->currentPose(pose));
  EXPECT_FALSE(pose.bones.empty());
  // Crouched, not standing: his head is lower than a standing player's.
  int head = rig->jointIndex("head");
  ASSERT_GE(head, 0);
  EXPECT_LT(rig->jointWorldPosition(head).y - player->position().y, 1.4f);
}
