// Clip animation: cross-fades, blends, once / hold / loop clips, speeds,
// freezing, and the request rules game code relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/scene/json.h"
#include "support.h"

namespace {

using te::ClipAnimation;

// The fixture's tests step at this rate, so times and fades move in steps of about 0.017 s, and
// the tolerances below allow for that.
constexpr float kDt = 1.0f / 60.0f;

// A two-armed rig and a handful of clips with easy numbers: each clip holds
// the left arm at its own angle, so the pose tells which clips show.
const char* kRig = R"({"joints": [
  {"name": "root", "offset": [0, 1, 0], "tip": [0, 0.5, 0]},
  {"name": "arm_l", "parent": "root", "offset": [-0.2, 0.5, 0], "tip": [0, -0.5, 0]},
  {"name": "arm_r", "parent": "root", "offset": [0.2, 0.5, 0], "tip": [0, -0.5, 0]}
]})";

// A negative turn about x swings the arm forward, which armAngle() reports as positive: Raise
// reads 90, the end of Hit 60, the end of Land 40. Stand reads 0, so a mix of Stand and Raise
// shows their shares directly.
const char* kClips = R"({"rig": "test", "clips": {
  "Stand": {"length": 2.0, "wrap": "loop", "keys": [{"t": 0, "pose": {"arm_l": [0, 0, 0]}}]},
  "Raise": {"length": 1.0, "wrap": "loop", "keys": [{"t": 0, "pose": {"arm_l": [-90, 0, 0]}}]},
  "Swing": {"length": 1.0, "wrap": "loop", "smooth": false, "keys": [
     {"t": 0, "pose": {"arm_l": [0, 0, 0]}}, {"t": 0.5, "pose": {"arm_l": [-80, 0, 0]}}]},
  "Hit":   {"length": 0.5, "wrap": "once", "smooth": false, "keys": [
     {"t": 0, "pose": {"arm_l": [0, 0, 0]}}, {"t": 0.5, "pose": {"arm_l": [-60, 0, 0]}}]},
  "Land":  {"length": 0.5, "wrap": "hold", "smooth": false, "keys": [
     {"t": 0, "pose": {"arm_l": [0, 0, 0]}}, {"t": 0.5, "pose": {"arm_l": [-40, 0, 0]}}]}
}})";

// Parsed once, on the first call, and shared by every test as const data. The checks inside are
// EXPECT because the lambda returns a value, which ASSERT does not allow.
std::shared_ptr<const te::Rig> testRig() {
  static std::shared_ptr<const te::Rig> rig = [] {
    te::JsonValue doc;
    te::JsonError je;
    EXPECT_TRUE(te::parseJson(kRig, doc, je)) << je.message;
    auto r = std::make_shared<te::Rig>();
    std::string e;
    EXPECT_TRUE(te::parseRig(doc, "test", "test.rig.json", *r, e)) << e;
    return r;
  }();
  return rig;
}

std::shared_ptr<const te::ClipLibrary> testLibrary() {
  static std::shared_ptr<const te::ClipLibrary> lib = [] {
    te::JsonValue doc;
    te::JsonError je;
    EXPECT_TRUE(te::parseJson(kClips, doc, je)) << je.message;
    auto l = std::make_shared<te::ClipLibrary>();
    std::string e;
    // The clips are parsed against testRig(), the same rig SetUp() hands to the component, so the
    // joint names in the clips and the joints posed belong together.
    EXPECT_TRUE(te::parseClipLibrary(doc, "test", "test.clips.json", *testRig(), *l, e)) << e;
    return l;
  }();
  return lib;
}

// The left arm's swing forward in degrees (positive forward).
float armAngle(const ClipAnimation& a) {
  // Index 1 is arm_l, the second joint in kRig; reordering the joints there would measure another
  // one. The arm hangs along -y at rest, so an unturned joint gives 0 degrees.
  te::Vec3 dir = a.jointRotations()[1] * te::Vec3(0, -1, 0);
  return glm::degrees(std::atan2(dir.z, -dir.y));
}

// Game code stand-in: runs the requests it is given in its frame update.
class Requester : public te::Component {
 public:
  ClipAnimation* anim = nullptr;
  // Runs once per update while set. Tests that install a callback capture their own locals by
  // reference, so it must not run after those are gone.
  std::function<void(ClipAnimation&)> onUpdate;
  void update() override {
    if (onUpdate && anim) onUpdate(*anim);
  }
};

class ClipAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = testutil::makeWorld();
    te::Object& o = world->create("model");
    anim = &o.add<ClipAnimation>();
    // The data is handed over directly instead of being named in the component's fields, so these
    // tests depend on no asset files.
    anim->setData(testRig(), testLibrary());
    requester = &o.add<Requester>();
    requester->anim = anim;
    world->frame(kDt);  // start-ups
  }
  void runFor(float seconds) { testutil::runFor(*world, seconds, kDt); }

  std::unique_ptr<te::World> world;
  // Both pointers lead to components on an object of `world`, and hold only as long as it does.
  ClipAnimation* anim = nullptr;
  Requester* requester = nullptr;
};

// Each fade length is sampled shortly before and shortly after its end: the 0.3 s fade at 0.25 s
// and at 0.35 s. Until the end both clips play and their weights add up to 1; after it the old
// clip must be stopped, not merely at weight 0.
TEST_F(ClipAnimationTest, CrossFadeStopsTheOthersWhenTheirFadeEndsAndNotBefore) {
  struct Case {
    float fade, before, after;
  };
  for (Case c : {Case{0.3f, 0.25f, 0.35f}, Case{1.0f, 0.9f, 1.05f}, Case{0.1f, 0.08f, 0.13f}}) {
    SCOPED_TRACE(c.fade);
    // The component is the same one in every round, so what the round before left playing is
    // cleared first.
    anim->stopAll();
    anim->crossFade("Stand", 0);
    runFor(0.5f);
    anim->crossFade("Raise", c.fade);
    runFor(c.before);
    EXPECT_TRUE(anim->isPlaying("Stand")) << "fading out still counts as playing";
    EXPECT_GT(anim->weight("Stand"), 0.f);
    EXPECT_LT(anim->weight("Stand"), 1.f);
    EXPECT_NEAR(anim->weight("Stand") + anim->weight("Raise"), 1.f, 1e-4f);
    // Runs just the remainder, so the fade has had c.after seconds in all.
    runFor(c.after - c.before);
    EXPECT_FALSE(anim->isPlaying("Stand"));
    EXPECT_EQ(anim->weight("Stand"), 0.f);
    EXPECT_TRUE(anim->isPlaying("Raise"));
    EXPECT_FLOAT_EQ(anim->weight("Raise"), 1.f);
    EXPECT_NEAR(armAngle(*anim), 90.f, 0.1f);
  }
}

TEST_F(ClipAnimationTest, DefaultFadeIsThreeTenthsOfASecond) {
  anim->crossFade("Stand", 0);
  runFor(0.2f);
  anim->crossFade("Raise");
  runFor(0.15f);
  // 0.15 s is half of 0.3 s, so Raise stands at 0.5 and the arm midway between 0 and 90 degrees.
  EXPECT_NEAR(anim->weight("Raise"), 0.5f, 0.02f);
  EXPECT_NEAR(armAngle(*anim), 45.f, 3.f);
  runFor(0.2f);
  EXPECT_FALSE(anim->isPlaying("Stand"));
}

// Swing runs 0.4 s and then 0.1 s more while fading out, so its time is near 0.5 when it is asked
// for again, and it must go on from there. Only after a zero fade has really stopped it does a new
// request begin at 0.
TEST_F(ClipAnimationTest, AClipNotPlayingStartsFromItsBeginningOneFadingOutKeepsItsTime) {
  anim->crossFade("Swing", 0);
  runFor(0.4f);
  anim->crossFade("Stand");
  runFor(0.1f);
  ASSERT_TRUE(anim->isPlaying("Swing"));
  float t = anim->clipTime("Swing");
  EXPECT_NEAR(t, 0.5f, 0.02f);
  anim->crossFade("Swing");  // back while it is still fading out
  runFor(0.1f);
  EXPECT_NEAR(anim->clipTime("Swing"), t + 0.1f, 0.02f);
  anim->crossFade("Stand", 0);
  ASSERT_FALSE(anim->isPlaying("Swing"));
  anim->crossFade("Swing", 0);
  // No frame has run since the request, so the time is exactly 0 and needs no tolerance.
  EXPECT_EQ(anim->clipTime("Swing"), 0.f);
}

TEST_F(ClipAnimationTest, OnceClipStopsAtItsEndAndACrossFadeStartsItAgain) {
  struct Case {
    float speed, playingAt, stoppedAt;
  };
  // 0.5 s long: at speed 2 it ends after 0.25 s; backwards it runs from its end.
  for (Case c : {Case{1.f, 0.45f, 0.55f}, Case{2.f, 0.22f, 0.28f}, Case{-1.f, 0.45f, 0.55f}}) {
    SCOPED_TRACE(c.speed);
    anim->stopAll();
    // The speed is set while the clip is stopped, so the start already knows its direction: at -1
    // it begins at 0.5 s and runs down to 0.
    anim->setSpeed("Hit", c.speed);
    anim->crossFade("Hit", 0);
    runFor(c.playingAt);
    EXPECT_TRUE(anim->isPlaying("Hit"));
    runFor(c.stoppedAt - c.playingAt);
    EXPECT_FALSE(anim->isPlaying("Hit"));
    // Nothing else plays: the last pose holds (the end the clip ran to).
    EXPECT_NEAR(armAngle(*anim), c.speed > 0 ? 60.f : 0.f, 2.f);
    anim->crossFade("Hit");
    EXPECT_TRUE(anim->isPlaying("Hit"));
    // Even at speed 2 this covers just 0.2 s of the 0.5 s clip, so a clip that really started
    // again is still playing.
    runFor(0.1f);
    EXPECT_TRUE(anim->isPlaying("Hit"));
  }
}

TEST_F(ClipAnimationTest, HoldClipKeepsItsLastPoseAndGoesOnPlaying) {
  anim->crossFade("Land", 0);
  // Four times the clip's length: the time must stay at 0.5 instead of wrapping or running on,
  // while the clip still counts as playing.
  runFor(2.0f);
  EXPECT_TRUE(anim->isPlaying("Land"));
  EXPECT_FLOAT_EQ(anim->clipTime("Land"), 0.5f);
  EXPECT_NEAR(armAngle(*anim), 40.f, 0.1f);
  anim->crossFade("Land");  // asking again does not restart it
  runFor(0.1f);
  EXPECT_FLOAT_EQ(anim->clipTime("Land"), 0.5f);
}

// A blend raises its own clip to full weight and lowers no other, so the weights here add up to 2.
// The pose goes by each clip's share of that sum: (0 + 90) / 2 = 45 degrees.
TEST_F(ClipAnimationTest, BlendFadesInWithoutTouchingTheOthers) {
  anim->crossFade("Stand", 0);
  runFor(0.3f);
  anim->blend("Raise");
  runFor(1.0f);
  EXPECT_TRUE(anim->isPlaying("Stand"));
  EXPECT_FLOAT_EQ(anim->weight("Stand"), 1.f);
  EXPECT_FLOAT_EQ(anim->weight("Raise"), 1.f);
  EXPECT_NEAR(armAngle(*anim), 45.f, 0.5f) << "equal weights blend halfway";
  // A cross-fade afterwards replaces both.
  anim->crossFade("Swing");
  // Just past the default 0.3 s fade, so both earlier clips must have stopped.
  runFor(0.35f);
  EXPECT_FALSE(anim->isPlaying("Stand"));
  EXPECT_FALSE(anim->isPlaying("Raise"));
}

TEST_F(ClipAnimationTest, NegativeSpeedRunsBackwardsFromWhereItIs) {
  anim->crossFade("Swing", 0);
  runFor(0.6f);
  EXPECT_NEAR(anim->clipTime("Swing"), 0.6f, 0.01f);
  // Changing the speed keeps the clip's time; only the direction turns.
  anim->setSpeed("Swing", -1);
  runFor(0.2f);
  EXPECT_NEAR(anim->clipTime("Swing"), 0.4f, 0.01f);
  // 0.4 - 0.5 = -0.1, which in a clip 1 s long wraps to 0.9.
  runFor(0.5f);  // a loop wraps round below 0
  EXPECT_NEAR(anim->clipTime("Swing"), 0.9f, 0.01f);
  EXPECT_FLOAT_EQ(anim->speed("Swing"), -1.f);
  anim->setSpeed("Swing", 1);
  runFor(0.05f);
  EXPECT_NEAR(anim->clipTime("Swing"), 0.95f, 0.01f);
}

// The component is switched off in the middle of a fade, so that time, weight and pose are all
// moving when they freeze. The comparisons are exact, since a frozen component may not advance
// even by a rounding error.
TEST_F(ClipAnimationTest, DisabledComponentFreezesTimeFadesAndPose) {
  anim->crossFade("Swing", 0);
  runFor(0.2f);
  anim->crossFade("Raise");
  runFor(0.1f);
  float t = anim->clipTime("Swing"), w = anim->weight("Raise");
  std::vector<te::Mat4> pose = anim->jointMatrices();
  anim->setEnabled(false);
  runFor(1.0f);
  EXPECT_EQ(anim->clipTime("Swing"), t);
  EXPECT_EQ(anim->weight("Raise"), w);
  EXPECT_TRUE(anim->isPlaying("Swing"));
  EXPECT_EQ(anim->jointMatrices(), pose);
  anim->setEnabled(true);
  // The second spent disabled is not caught up. The fade has now had 0.2 s of its 0.3 s, so Swing
  // still plays and its time can be read.
  runFor(0.1f);
  EXPECT_NEAR(anim->clipTime("Swing"), t + 0.1f, 0.02f);
}

// The seconds given to runFor() are unscaled: at a scale of 0 a whole second adds nothing, and at
// 0.5 the 0.2 s run moves the clip by 0.1 s.
TEST_F(ClipAnimationTest, TimeScaleZeroFreezesAndHalfRunsAtHalfSpeed) {
  anim->crossFade("Swing", 0);
  runFor(0.2f);
  float t = anim->clipTime("Swing");
  world->time().timeScale = 0;
  runFor(1.0f);
  EXPECT_EQ(anim->clipTime("Swing"), t);
  world->time().timeScale = 0.5f;
  runFor(0.2f);
  EXPECT_NEAR(anim->clipTime("Swing"), t + 0.1f, 0.01f);
}

// The callback makes its whole list of requests anew in every frame, and just the last one may
// show. In the third case Stand is playing beforehand and is asked for each frame, yet it must
// still fade out under Swing.
TEST_F(ClipAnimationTest, TheLastRequestInACallbackWins) {
  struct Case {
    std::vector<std::string> requests;
    std::string shows;
  };
  const std::vector<Case> cases = {
      {{"Swing", "Raise"}, "Raise"},
      {{"Raise", "Swing", "Raise"}, "Raise"},
      {{"Stand", "Hit", "Swing"}, "Swing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    anim->stopAll();
    anim->crossFade("Stand", 0);
    runFor(0.1f);
    requester->onUpdate = [&](ClipAnimation& a) {
      for (const auto& r : c.requests) a.crossFade(r);
    };
    runFor(0.5f);
    EXPECT_EQ(anim->strongestClip(), c.shows);
    EXPECT_FLOAT_EQ(anim->weight(c.shows), 1.f);
    for (const auto& r : c.requests) {
      // The winner may also stand earlier in the list, as Raise does in the second case, and is
      // not to be checked as a loser.
      if (r != c.shows) {
        EXPECT_FALSE(anim->isPlaying(r)) << r << " was overridden in every frame";
      }
    }
    // Without this the next round would still run these requests during its opening 0.1 s of
    // Stand.
    requester->onUpdate = nullptr;
  }
}

// Time and weight are noted right after each request, inside the callback, so a restart would show
// as a time falling back to 0. The run of 0.45 s stays below Swing's length of 1 s, since a loop
// wrapping round would break the rising order too.
TEST_F(ClipAnimationTest, RequestingTheSameClipEveryFrameDoesNotRestartOrSlowIt) {
  anim->crossFade("Stand", 0);
  runFor(0.2f);
  std::vector<float> times, weights;
  requester->onUpdate = [&](ClipAnimation& a) {
    a.crossFade("Swing");
    times.push_back(a.clipTime("Swing"));
    weights.push_back(a.weight("Swing"));
  };
  runFor(0.45f);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GT(times[i], times[i - 1]) << "frame " << i;
    EXPECT_GE(weights[i], weights[i - 1]) << "frame " << i;
  }
  EXPECT_NEAR(anim->clipTime("Swing"), 0.45f, 0.02f);
  EXPECT_FLOAT_EQ(anim->weight("Swing"), 1.f) << "the fade ends after 0.3 s however often it is asked for";
  EXPECT_FALSE(anim->isPlaying("Stand"));
}

// Every request and query is tried with a name the library lacks: requests change nothing, and
// queries answer false or 0.
TEST_F(ClipAnimationTest, UnknownClipNamesAreIgnored) {
  anim->crossFade("Stand", 0);
  runFor(0.1f);
  anim->crossFade("Nonexistent");
  anim->blend("Nonexistent");
  anim->setSpeed("Nonexistent", -1);
  anim->stop("Nonexistent");
  runFor(0.5f);
  EXPECT_FALSE(anim->isPlaying("Nonexistent"));
  EXPECT_FALSE(anim->hasClip("Nonexistent"));
  EXPECT_EQ(anim->weight("Nonexistent"), 0.f);
  EXPECT_EQ(anim->clipLength("Nonexistent"), 0.f);
  EXPECT_TRUE(anim->isPlaying("Stand")) << "a request for an unknown clip fades nothing out";
  EXPECT_FLOAT_EQ(anim->weight("Stand"), 1.f);
}

TEST_F(ClipAnimationTest, ZeroFadeSwitchesAtOnce) {
  anim->crossFade("Stand", 0);
  runFor(0.1f);
  anim->crossFade("Raise", 0);
  // The old clip stops within the request itself, before any frame has run; the arm's angle is
  // read one frame later.
  EXPECT_FALSE(anim->isPlaying("Stand"));
  runFor(kDt);
  EXPECT_NEAR(armAngle(*anim), 90.f, 0.1f);
}

// Uses no fixture, because setData() would bypass the loading by name that is tested here. Frames,
// requests and queries must all cope with a component that has no joints.
TEST(ClipAnimationNames, AnUnloadableRigLeavesTheComponentHarmless) {
  auto world = testutil::makeWorld();
  te::Object& o = world->create("model");
  auto& a = o.add<ClipAnimation>();
  a.rig = "no_such_rig";
  a.clip = "Parado";
  testutil::run(*world, 3);
  a.crossFade("Parado");
  EXPECT_FALSE(a.isPlaying("Parado"));
  EXPECT_EQ(a.jointCount(), 0);
  EXPECT_TRUE(a.bones().empty());
  std::string error;
  EXPECT_FALSE(a.prepare(error));
  // The message has to name the field at fault.
  EXPECT_NE(error.find("field 'rig'"), std::string::npos) << error;
  // Naming a usable rig later binds it.
  a.rig = "humanoid";
  EXPECT_TRUE(a.prepare(error)) << error;
  a.crossFade("Parado");
  EXPECT_TRUE(a.isPlaying("Parado"));
}

// ---- joint followers: the hand object and what it carries ----

TEST(JointFollowerTest, HandObjectFollowsTheHandJointAndACarriedBoxRidesIt) {
  auto world = testutil::makeWorld();
  testutil::loadText(*world, R"({"objects": [
    {"name": "Player", "position": [3, 0.5, 0], "children": [
      {"name": "boneco", "rotation": [0, 90, 0], "components": [
        {"type": "ClipAnimation", "rig": "humanoid", "library": "player", "clip": "Parado"}]},
      {"name": "mao", "components": [
        {"type": "JointFollower", "animation": "@Player/boneco", "joint": "hand_r", "offset": [0, -0.05, 0]}],
       "children": [{"name": "caixa", "position": [0, -0.2, 0]}]}
    ]}
  ]})");
  // No drawing is needed for the hand to be placed; the frames alone bring the model, its pose and
  // the follower up to date.
  testutil::run(*world, 2);
  te::Object* boneco = world->find("Player/boneco");
  te::Object* mao = world->find("Player/mao");
  te::Object* caixa = world->find("Player/mao/caixa");
  ASSERT_TRUE(boneco && mao && caixa);
  auto* a = boneco->get<ClipAnimation>();
  int hand = a->jointIndex("hand_r");
  ASSERT_GE(hand, 0);
  // Worked out afresh at each call from the joint's current matrix, with the same offset as in the
  // scene above, so it stays valid after the pose or the player changes.
  auto expected = [&] { return te::Vec3(a->jointWorldMatrix(hand) * te::Vec4(0, -0.05f, 0, 1)); };
  EXPECT_LT(te::distance(mao->position(), expected()), 1e-4f);
  // The model faces +x: the hand hangs at the player's side, not behind him.
  EXPECT_NEAR(mao->position().y, 0.5f + 0.80f, 0.15f);
  float idleHeight = mao->position().y;

  // Carrying: the arms come up in front and the box goes with the hand.
  a->crossFade("Parado_Caixa", 0);
  testutil::run(*world, 3);
  EXPECT_LT(te::distance(mao->position(), expected()), 1e-4f);
  EXPECT_GT(mao->position().y, idleHeight + 0.25f);
  EXPECT_GT(mao->position().x, 3.2f) << "held out in front of a model that faces +x";
  // The box is a plain child of the hand object with no follower of its own, so its place is its
  // local offset carried through the hand's transform.
  EXPECT_LT(te::distance(caixa->position(), mao->transformPoint(te::Vec3(0, -0.2f, 0))), 1e-4f);

  // The player moves: the hand keeps up in the same frame.
  world->find("Player")->setPosition(te::Vec3(10, 0.5f, 0));
  // One frame only: a follower that read the joint before the model had moved would still be near
  // x = 3.
  testutil::run(*world, 1);
  EXPECT_LT(te::distance(mao->position(), expected()), 1e-4f);
  EXPECT_GT(mao->position().x, 10.2f);
}

// A run that draws nothing poses only the joints something follows: the
// player's hand and foot must land exactly where a drawn run puts them,
// through clip changes and a stretch with the hand's follower switched off,
// while a rig nobody follows keeps its clips' times and ends but is left unposed.
TEST(JointFollowerTest, ARunThatDrawsNothingPosesTheFollowedJointsExactlyAsADrawnRun) {
  const char* scene = R"({"objects": [
    {"name": "Player", "position": [3, 0.5, 0], "children": [
      {"name": "boneco", "rotation": [0, 90, 0], "components": [
        {"type": "ClipAnimation", "rig": "humanoid", "library": "player", "clip": "Parado"}]},
      {"name": "mao", "components": [
        {"type": "JointFollower", "animation": "@Player/boneco", "joint": "hand_r", "offset": [0, -0.05, 0]}]},
      {"name": "pe", "components": [{"type": "JointFollower", "animation": "@Player/boneco", "joint": "foot_l"}]}
    ]},
    {"name": "Guard", "position": [9, 0, 0], "components": [
      {"type": "ClipAnimation", "rig": "vilao", "library": "vilao", "clip": "VilaoParado"}]}
  ]})";
  auto drawn = testutil::makeWorld();
  auto undrawn = testutil::makeWorld();
  // Set before the scene is loaded and before any frame, so this world is never run as a drawn
  // one.
  undrawn->app().drawn = false;
  testutil::loadText(*drawn, scene);
  testutil::loadText(*undrawn, scene);
  struct Run {
    te::World& w;
    ClipAnimation* player;
    ClipAnimation* guard;
    te::Object* hand;
    te::Object* foot;
  };
  auto parts = [](te::World& w) {
    return Run{w, w.find("Player/boneco")->get<ClipAnimation>(), w.find("Guard")->get<ClipAnimation>(),
               w.find("Player/mao"), w.find("Player/pe")};
  };
  Run runs[2] = {parts(*drawn), parts(*undrawn)};
  ASSERT_TRUE(runs[1].player && runs[1].guard && runs[1].hand);
  testutil::run(*undrawn, 1);
  // Taken after the first frame as the pose to compare with at the end. The drawn world then gets
  // its first frame too, so both enter the loop level.
  const std::vector<te::Mat4> guardAtStart = runs[1].guard->jointMatrices();
  testutil::run(*drawn, 1);
  for (int frame = 1; frame < 240; ++frame) {
    // Both worlds get the same requests before the same frame, so any difference comes from the
    // drawing switch alone.
    for (Run& r : runs) {
      if (frame == 40) r.player->crossFade("Correndo_Caixa");
      if (frame == 60) r.guard->crossFade("Golpe", 0.2f);
      // From frame 90 to 149 the hand's follower is off while the foot's stays on, so in the
      // undrawn run the set of followed joints shrinks and grows again.
      if (frame == 90) r.hand->setActive(false);
      if (frame == 120) {  // from the pose held so far: a blend that needs the frames before
        r.player->stopAll();
        r.player->crossFade("Salto", 1.0f);
      }
      if (frame == 150) r.hand->setActive(true);
      if (frame == 200) r.player->blend("Parado_Caixa", 0.5f);
      testutil::run(r.w, 1);
    }
    // Exact equality, not nearness: the undrawn run must reach the same values, not similar ones.
    ASSERT_EQ(runs[0].hand->position(), runs[1].hand->position()) << "frame " << frame;
    ASSERT_EQ(runs[0].hand->rotation(), runs[1].hand->rotation()) << "frame " << frame;
    ASSERT_EQ(runs[0].foot->position(), runs[1].foot->position()) << "frame " << frame;
    // The guard's time and weight must agree in every frame although his joints are not posed.
    ASSERT_EQ(runs[0].guard->clipTime("Golpe"), runs[1].guard->clipTime("Golpe")) << "frame " << frame;
    ASSERT_EQ(runs[0].guard->weight("VilaoParado"), runs[1].guard->weight("VilaoParado")) << "frame " << frame;
  }
  EXPECT_FALSE(runs[1].guard->isPlaying("VilaoParado")) << "faded out and stopped as in the drawn run";
  EXPECT_EQ(runs[1].guard->jointMatrices(), guardAtStart) << "nobody follows or draws the guard";
  // The drawn guard did move, which shows that the equality above is not down to clips that leave
  // the pose alone.
  EXPECT_NE(runs[0].guard->jointMatrices(), guardAtStart);
}

// With no animation named, the follower must leave its object where it was put and not pull it to
// the origin.
TEST(JointFollowerTest, AnEmptyAnimationReferenceFollowsNothing) {
  auto world = testutil::makeWorld();
  te::Object& o = world->create("mao");
  o.setPosition(te::Vec3(1, 2, 3));
  o.add<te::JointFollower>();
  testutil::run(*world, 3);
  EXPECT_EQ(o.position(), te::Vec3(1, 2, 3));
}

}  // namespace
