// The frame contract: start-up, callback order, time, activation, scene loads.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "engine/core/scene_builder.h"
#include "engine/core/world.h"
#include "engine/scene/registry.h"
#include "support.h"

namespace {

// The registry creates the recorders, so they cannot be handed a log and reach it through this
// pointer. It is null outside a test, and logging then does nothing.
std::vector<std::string>* gLog = nullptr;

// Records every callback it receives.
class Recorder : public te::Component {
 public:
  std::string label = "r";
  // Starts at a value that no scene index in these tests has, so "never told" differs from every
  // real index.
  int32_t levelLoaded = -100;
  void start() override { log("start"); }
  void fixedUpdate() override { log("fixed"); }
  void update() override { log("update"); }
  void lateUpdate() override { log("late"); }
  void onLevelLoaded(int i) override {
    levelLoaded = i;
    log("loaded" + std::to_string(i));
  }
  void onEnable() override { log("enable"); }
  void onDisable() override { log("disable"); }
  // Entries read "label:what", such as "a:start". Lifecycle::only() depends on that form.
  void log(const std::string& what) {
    if (gLog) gLog->push_back(label + ":" + what);
  }
};

// Activates another object from its update, once.
class Activator : public te::Component {
 public:
  te::Object* other = nullptr;
  void update() override {
    if (other && !other->activeSelf()) other->setActive(true);
  }
};

// Marks its object to survive scene loads, every frame.
class Survivor : public te::Component {
 public:
  // Tests compare this before and after a load to see that the survivor still runs.
  int32_t updates = 0;
  void update() override {
    object().dontDestroyOnLoad();
    ++updates;
  }
};

// Requests a scene load from its update while `scene` is set.
class Loader : public te::Component {
 public:
  std::string scene;
  int32_t times = 1;
  void update() override {
    for (int i = 0; i < times; ++i)
      if (!scene.empty()) world().scenes().load(scene);
  }
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is global, so these types are added again for every test in the fixture.
    auto& r = te::Registry::global();
    r.add<Recorder>("TestRecorder").field("label", &Recorder::label);
    r.add<Activator>("TestActivator").field("other", &Activator::other);
    r.add<Survivor>("TestSurvivor");
    r.add<Loader>("TestLoader").field("scene", &Loader::scene).field("times", &Loader::times);
    gLog = &log;
    world = testutil::makeWorld();
  }
  void TearDown() override {
    // The world goes first, while gLog still points at the log, so callbacks made during its
    // destruction have somewhere to write. Clearing the pointer then keeps it from outliving the
    // fixture.
    world.reset();
    gLog = nullptr;
  }
  std::vector<std::string> log;
  std::unique_ptr<te::World> world;

  // Returns one recorder's entries in order, without the label: for "late", "late:start" becomes
  // "start". The colon belongs to the prefix, so label "a" does not match "ab:start".
  std::vector<std::string> only(const std::string& label) {
    std::vector<std::string> out;
    for (auto& l : log)
      if (l.rfind(label + ":", 0) == 0) out.push_back(l.substr(label.size() + 1));
    return out;
  }
};

TEST_F(Lifecycle, FrameRunsStartFixedUpdateLateInOrder) {
  testutil::loadText(*world, R"({"objects":[{"name":"A","components":[{"type":"TestRecorder","label":"a"}]}]})");
  // Drops what the load itself logged, so the comparison below begins with the first frame. That
  // "start" still appears shows it runs in the frame and not during the load.
  log.clear();
  // 0.05 s of frame time owes two whole physics steps of 0.02 s.
  world->frame(0.05f);
  EXPECT_EQ(only("a"), (std::vector<std::string>{"start", "fixed", "fixed", "update", "late"}));
  log.clear();
  // The remaining 0.01 s plus 0.01 s makes one more step.
  world->frame(0.01f);
  // No "start" this time: it comes once, before the first step.
  EXPECT_EQ(only("a"), (std::vector<std::string>{"fixed", "update", "late"}));
}

TEST_F(Lifecycle, TimeScaleZeroRunsNoPhysicsStepAndZeroDelta) {
  testutil::loadText(*world, R"({"objects":[{"name":"A","components":[{"type":"TestRecorder","label":"a"}]}]})");
  world->time().timeScale = 0;
  log.clear();
  for (int i = 0; i < 10; ++i) world->frame(1.0f / 60);
  // Objects still update on every frame while time stands still. What stops is the physics step,
  // as no time is ever owed.
  EXPECT_EQ(world->time().frameDt, 0.f);
  for (auto& l : only("a")) EXPECT_NE(l, "fixed");
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:update"), 10);
}

TEST_F(Lifecycle, FrameTimeIsCappedAtAThirdOfASecond) {
  testutil::loadText(*world, R"({"objects":[{"name":"A","components":[{"type":"TestRecorder","label":"a"}]}]})");
  log.clear();
  // Without the cap, 5 s would owe 250 steps in one frame. With it, 16 steps use 0.32 s of the
  // 0.333 s.
  world->frame(5.0f);
  EXPECT_FLOAT_EQ(world->time().frameDt, 1.0f / 3.0f);
  // 1/3 s owes 16 whole steps of 0.02 s.
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:fixed"), 16);
}

TEST_F(Lifecycle, InactiveObjectsStartWhenActivatedBeforeTheirFirstCallback) {
  testutil::loadText(*world, R"({"objects":[
    {"name":"Switch","components":[{"type":"TestActivator","other":"@Late"}]},
    {"name":"Late","active":false,"components":[{"type":"TestRecorder","label":"late"}],
     "children":[{"name":"Kid","components":[{"type":"TestRecorder","label":"kid"}]}]}
  ]})");
  // The switch turns "Late" on in the middle of the frame. All of enable, start and late update
  // must still fit into what is left of that same frame.
  world->frame(1.0f / 60);  // activated during update
  auto late = only("late");
  ASSERT_FALSE(late.empty());
  EXPECT_EQ(late[0], "enable");
  EXPECT_EQ(late[1], "start");  // started before its late update
  EXPECT_EQ(late.back(), "late");
  // The child is active in the hierarchy only now, and starts too.
  EXPECT_EQ(only("kid")[1], "start");
}

TEST_F(Lifecycle, DisabledComponentGetsNoCallbacksAndStartsWhenEnabled) {
  testutil::loadText(*world,
                     R"({"objects":[{"name":"A","components":[{"type":"TestRecorder","label":"a","enabled":false}]}]})");
  testutil::run(*world, 3);
  // Not even "enable" is logged while the component is off, although its object is active.
  EXPECT_TRUE(only("a").empty());
  auto* r = world->find("A")->get<Recorder>();
  r->setEnabled(true);
  world->frame(1.0f / 60);
  EXPECT_EQ(only("a")[0], "enable");
  EXPECT_EQ(only("a")[1], "start");
}

TEST_F(Lifecycle, ActiveInHierarchyFollowsParents) {
  te::Object& root = world->create("Root");
  te::Object& mid = world->create("Mid", &root);
  te::Object& leaf = world->create("Leaf", &mid);
  EXPECT_TRUE(leaf.activeInHierarchy());
  mid.setActive(false);
  // Turning a parent off leaves the child's own flag alone and changes just the combined answer.
  // That is why the leaf comes back below without being set itself, once both parents are on.
  EXPECT_TRUE(leaf.activeSelf());
  EXPECT_FALSE(leaf.activeInHierarchy());
  root.setActive(false);
  mid.setActive(true);
  // Mid is on again but Root is off, and one inactive ancestor is enough.
  EXPECT_FALSE(leaf.activeInHierarchy());
  root.setActive(true);
  EXPECT_TRUE(leaf.activeInHierarchy());
}

class SceneLoads : public Lifecycle {
 protected:
  void SetUp() override {
    // The base set-up has to run first, since it creates the world that the scenes are registered
    // with.
    Lifecycle::SetUp();
    world->scenes().registerText("1", R"({"objects":[
      {"name":"Keeper","components":[{"type":"TestSurvivor"},{"type":"TestRecorder","label":"keep"}]},
      {"name":"Stage","components":[{"type":"TestRecorder","label":"one"}]}]})");
    world->scenes().registerText("2", R"({"objects":[{"name":"Cut","components":[{"type":"TestRecorder","label":"two"}]}]})");
  }
};

TEST_F(SceneLoads, LoadHappensAtTheEndOfTheFrameAndSurvivorsStay) {
  te::SceneSource s;
  ASSERT_TRUE(world->scenes().resolve("1", s));
  std::string err;
  ASSERT_TRUE(world->loadSceneNow(s, err)) << err;
  // The keeper marks itself from its own update, so it needs a frame before the load or it would
  // go with the stage.
  testutil::run(*world, 2);
  // This pointer is used again after the load, which holds only because a survivor stays the same
  // object and is not built anew.
  auto* keeper = world->find("Keeper")->get<Survivor>();
  int before = keeper->updates;
  // This only files the request. The swap comes at the end of the next frame, so the old scene's
  // callbacks finish with their objects in place.
  world->scenes().load("2");
  EXPECT_NE(world->find("Stage"), nullptr);  // still here during the frame
  world->frame(1.0f / 60);
  EXPECT_EQ(world->find("Stage"), nullptr);
  ASSERT_NE(world->find("Cut"), nullptr);
  ASSERT_NE(world->find("Keeper"), nullptr);
  EXPECT_EQ(world->scenes().currentName(), "2");
  EXPECT_EQ(world->scenes().currentIndex(), 2);
  // The survivor and the new object are both told the index of the new scene.
  EXPECT_EQ(world->find("Keeper")->get<Recorder>()->levelLoaded, 2);
  EXPECT_EQ(world->find("Cut")->get<Recorder>()->levelLoaded, 2);
  EXPECT_GT(keeper->updates, before);
  // The destroyed stage object was disabled on its way out.
  auto one = only("one");
  EXPECT_EQ(one.back(), "disable");
}

TEST_F(SceneLoads, RepeatedRequestsAreOneLoad) {
  // A requester that asks three times per frame, and keeps asking after the load.
  world->scenes().registerText("3", R"({"objects":[{"name":"Again","components":[{"type":"TestLoader","scene":"3","times":3},{"type":"TestSurvivor"}]}]})");
  te::SceneSource s;
  ASSERT_TRUE(world->scenes().resolve("1", s));
  std::string err;
  ASSERT_TRUE(world->loadSceneNow(s, err));
  // Taken after the first load, so that the test counts just what follows, however that load was
  // counted.
  int loads0 = world->scenes().loadsPerformed();
  world->scenes().load("3");
  world->scenes().load("3");
  world->frame(1.0f / 60);
  // Two requests before the frame make one load. From then on the loaded object asks three more
  // times per frame, and the count must stay put.
  EXPECT_EQ(world->scenes().loadsPerformed(), loads0 + 1);
  // The survivor requests "3" again in the frame right after the load: the same load.
  world->frame(1.0f / 60);
  EXPECT_EQ(world->scenes().loadsPerformed(), loads0 + 1);
}

TEST_F(SceneLoads, UnknownSceneIsRefusedAndTheCurrentGoesOn) {
  te::SceneSource s;
  ASSERT_TRUE(world->scenes().resolve("1", s));
  std::string err;
  ASSERT_TRUE(world->loadSceneNow(s, err));
  // Capturing spans the requests and the frame, so the message is found whichever of the two
  // prints it.
  testing::internal::CaptureStderr();
  world->scenes().load("Nowhere");
  // A name that looks like a path must not lead anywhere either: after both requests the scene is
  // still "1".
  world->scenes().load("../../etc/passwd");
  world->frame(1.0f / 60);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("no scene named 'Nowhere'"), std::string::npos);
  EXPECT_EQ(world->scenes().currentName(), "1");
  EXPECT_NE(world->find("Stage"), nullptr);
}

TEST_F(SceneLoads, SurvivorReferencesToDestroyedObjectsBecomeEmpty) {
  world->scenes().registerText("4", R"({"objects":[
    {"name":"Holder","components":[{"type":"TestSurvivor"},{"type":"TestActivator","other":"@Gone"}]},
    {"name":"Gone"}]})");
  te::SceneSource s;
  ASSERT_TRUE(world->scenes().resolve("4", s));
  std::string err;
  ASSERT_TRUE(world->loadSceneNow(s, err));
  // The holder marks itself as a survivor in this frame, before the load that destroys the object
  // it points to.
  world->frame(1.0f / 60);
  world->scenes().load("2");
  world->frame(1.0f / 60);
  auto* holder = world->find("Holder");
  ASSERT_NE(holder, nullptr);
  // The reference is cleared, not left dangling. Activator tests it for null, which is what makes
  // the next frame harmless.
  EXPECT_EQ(holder->get<Activator>()->other, nullptr);
  world->frame(1.0f / 60);  // and its update does not crash
}

// Core builds no scene itself: a world adopts what the builder it was handed
// builds, and keeps its scene when the builder refuses or when it has none.
class OneObjectBuilder : public te::SceneBuilder {
 public:
  bool build(te::World&, const te::SceneSource& s, std::vector<std::unique_ptr<te::Object>>& out,
             std::string& error) override {
    if (s.name == "refused") {
      error = "refused by the builder";
      return false;
    }
    out.push_back(std::make_unique<te::Object>("built " + s.name));
    return true;
  }
  void clearReferences(te::Component&, const std::unordered_set<const te::Object*>&) override {}
};

TEST(SceneBuilderSeam, TheWorldTakesWhatItsBuilderBuildsAndKeepsItsSceneWithoutOne) {
  OneObjectBuilder builder;
  te::World w;
  w.setSceneBuilder(&builder);
  std::string err;
  ASSERT_TRUE(w.loadSceneNow({"a", "a.json", "", 1}, err)) << err;
  EXPECT_NE(w.find("built a"), nullptr);
  EXPECT_EQ(w.scenes().currentName(), "a");

  EXPECT_FALSE(w.loadSceneNow({"refused", "refused.json", "", 2}, err));
  EXPECT_EQ(err, "refused by the builder");
  w.setSceneBuilder(nullptr);
  EXPECT_FALSE(w.loadSceneNow({"b", "b.json", "", 3}, err));
  EXPECT_EQ(err, "b.json: no scene builder: the scene layer was not set up");
  EXPECT_NE(w.find("built a"), nullptr);
  EXPECT_EQ(w.scenes().currentName(), "a");
}

TEST(Transform, ReparentingKeepsTheWorldPose) {
  te::World w;
  te::Object& a = w.create("A");
  a.setLocalPosition({3, 1, 0});
  a.setLocalRotation(te::eulerDegrees({0, 90, 0}));
  a.setLocalScale({2, 2, 2});
  te::Object& b = w.create("B");
  b.setPosition({5, 1, 1});
  b.setRotation(te::eulerDegrees({0, 45, 0}));
  // The parent is turned, moved and scaled by 2, so the local values must all change for the world
  // pose to stay: the local scale, for one, becomes 0.5.
  b.setParent(&a);
  EXPECT_NEAR(te::distance(b.position(), {5, 1, 1}), 0, 1e-5);
  // For unit quaternions a dot product of 1 means the same rotation.
  EXPECT_NEAR(glm::dot(b.rotation(), te::eulerDegrees({0, 45, 0})), 1, 1e-5);
  // Moving the parent carries the child.
  a.setPosition({4, 1, 0});
  EXPECT_NEAR(te::distance(b.position(), {6, 1, 1}), 0, 1e-5);
  b.setParent(nullptr);
  EXPECT_NEAR(te::distance(b.position(), {6, 1, 1}), 0, 1e-5);
  EXPECT_NEAR(b.lossyScale().x, 1, 1e-5);
}

TEST(Transform, AxesRotateAndLook) {
  te::World w;
  te::Object& o = w.create("O");
  o.rotate({0, 90, 0});  // yaw left-handed about +y: forward becomes +x
  EXPECT_NEAR(te::distance(o.forward(), {1, 0, 0}), 0, 1e-5);
  EXPECT_NEAR(te::distance(o.right(), {0, 0, -1}), 0, 1e-5);
  EXPECT_NEAR(te::distance(o.transformDirection({0, -1, 0}), {0, -1, 0}), 0, 1e-5);
  // Here +z is forward and +y is up, so the two checks below see where those axes end up.
  te::Quat look = te::lookRotation({-1, 0, 0});
  EXPECT_NEAR(te::distance(look * te::Vec3(0, 0, 1), {-1, 0, 0}), 0, 1e-5);
  EXPECT_NEAR(te::distance(look * te::Vec3(0, 1, 0), {0, 1, 0}), 0, 1e-5);
  // Slerp clamps its fraction and takes the short way.
  te::Quat a = te::eulerDegrees({0, 0, 0}), b = te::eulerDegrees({0, 90, 0});
  // A fraction of 2 is taken as 1 and ends exactly at `b`, not 90 degrees beyond it.
  EXPECT_NEAR(glm::dot(te::slerp(a, b, 2.0f), b), 1, 1e-5);
  // -b is the same rotation as b with its sign flipped. Blending towards it directly would go the
  // long way round, so slerp has to notice the sign.
  te::Quat half = te::slerp(a, -b, 0.5f);
  // The result may come out with either sign, so the dot product is squared before it is compared
  // with 1.
  EXPECT_NEAR(glm::dot(half, te::eulerDegrees({0, 45, 0})) * glm::dot(half, te::eulerDegrees({0, 45, 0})), 1, 1e-5);
}

TEST(SharedState, ResetRestoresClassInitialValues) {
  te::SharedState& s = te::SharedState::global();
  // The pointer stays good across the reset, because values are restored in place. Each cast below
  // must match the field's real type, since `ptr` carries none.
  const auto* f = s.find("Jogador.fazeatual");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->initial, 1);
  *static_cast<int32_t*>(f->ptr) = 3;
  *static_cast<bool*>(s.find("Jogador.vivo")->ptr) = true;
  *static_cast<float*>(s.find("Jogador.tnochao")->ptr) = 2.5f;
  // An integer, a boolean and a float were each moved off their initial value, so a reset that
  // skipped one kind would show. The integer returns to 1, not to 0.
  te::resetSharedState();
  EXPECT_EQ(*static_cast<int32_t*>(f->ptr), 1);
  EXPECT_FALSE(*static_cast<bool*>(s.find("Jogador.vivo")->ptr));
  EXPECT_EQ(*static_cast<float*>(s.find("Jogador.tnochao")->ptr), 0.f);
  EXPECT_NE(s.jsonMembers().find("\"TouchScript.bpulo\":false"), std::string::npos);
}

}  // namespace

// A hierarchy as deep as a file can make (before the loader's limit refuses
// it, or through re-parenting in play) is walked without recursion:
// activation, paths and world poses on a thread with a small stack.
TEST_F(Lifecycle, DeepHierarchiesNeedNoDeepStack) {
  constexpr int kDepth = 5000;
  struct Result {
    te::World* world = nullptr;
    std::vector<std::string>* log = nullptr;
    std::string firstOff, lastOff, firstOn, lastOn, path;
    size_t offs = 0, ons = 0;
    float x = 0, movedX = 0;
  } r;
  r.world = world.get();
  r.log = &log;
  auto body = [](void* arg) -> void* {
    Result& r = *static_cast<Result*>(arg);
    te::Object* root = nullptr;
    te::Object* o = nullptr;
    for (int i = 0; i < kDepth; ++i) {
      o = &r.world->create("c" + std::to_string(i), o);
      o->setLocalPosition(te::Vec3(1, 0, 0));
      o->add<Recorder>().label = std::to_string(i);
      if (!root) root = o;
    }
    r.log->clear();
    root->setActive(false);
    r.offs = r.log->size();
    r.firstOff = r.log->front();
    r.lastOff = r.log->back();
    r.log->clear();
    root->setActive(true);
    r.ons = r.log->size();
    r.firstOn = r.log->front();
    r.lastOn = r.log->back();
    r.path = o->path();
    r.x = o->position().x;
    root->setLocalPosition(te::Vec3(11, 0, 0));
    r.movedX = o->position().x;
    return nullptr;
  };
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 128 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, body, &r), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  // Children go out before their parents, and come back after them.
  EXPECT_EQ(r.offs, size_t(kDepth));
  EXPECT_EQ(r.firstOff, std::to_string(kDepth - 1) + ":disable");
  EXPECT_EQ(r.lastOff, "0:disable");
  EXPECT_EQ(r.ons, size_t(kDepth));
  EXPECT_EQ(r.firstOn, "0:enable");
  EXPECT_EQ(r.lastOn, std::to_string(kDepth - 1) + ":enable");
  EXPECT_EQ(r.path.substr(0, 6), "c0/c1/");
  EXPECT_EQ(r.path.substr(r.path.size() - 12), "/c4998/c4999");
  EXPECT_FLOAT_EQ(r.x, float(kDepth));
  EXPECT_FLOAT_EQ(r.movedX, float(kDepth + 10));
}

// findWithTag answers from an index: after any mix of creations, tag writes,
// destructions and scene loads it gives what a scan of the scene in order
// would, the first object with the tag, active or not.
TEST(Tags, FindWithTagIsTheFirstInSceneOrderThroughEveryChange) {
  auto w = testutil::makeWorld();
  const char* const tags[] = {"caixa", "chao", "parede", "Untagged"};
  auto scan = [&](std::string_view tag) -> te::Object* {
    for (auto& o : w->objects())
      if (o->tag == tag) return o.get();
    return nullptr;
  };
  auto agree = [&](const std::string& when) {
    for (const char* t : tags) EXPECT_EQ(w->findWithTag(t), scan(t)) << t << ", " << when;
    EXPECT_EQ(w->findWithTag("nenhuma"), nullptr) << when;
  };
  uint32_t seed = 7;
  auto roll = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::vector<te::Object*> made;
  for (int i = 0; i < 300; ++i) {
    const uint32_t op = roll(10);
    std::string when = "op " + std::to_string(i);
    if (op < 4 || made.empty()) {  // a new object, maybe under another, maybe inactive
      te::Object* parent = !made.empty() && roll(2) ? made[roll(uint32_t(made.size()))] : nullptr;
      te::Object& o = w->create("o" + std::to_string(i), parent);
      o.tag = tags[roll(4)];
      if (roll(3) == 0) o.setActive(false);
      made.push_back(&o);
    } else if (op < 7) {  // a tag written, sometimes to the same value
      made[roll(uint32_t(made.size()))]->tag = tags[roll(4)];
    } else if (op < 9) {  // destroyed with its children at the end of the frame
      te::Object* doomed = made[roll(uint32_t(made.size()))];
      w->destroy(doomed);
      w->frame(0.001f);
      made.clear();
      for (auto& o : w->objects()) made.push_back(o.get());
    } else {  // a scene load: everything goes, the scene's objects come
      testutil::loadText(*w, R"({"objects": [{"name": "A", "tag": "chao"}, {"name": "B", "tag": "caixa",
                                 "children": [{"name": "C", "tag": "chao"}]}]})");
      made.clear();
      for (auto& o : w->objects()) made.push_back(o.get());
      EXPECT_EQ(w->findWithTag("chao"), w->find("A")) << when;
    }
    agree(when);
  }
}
