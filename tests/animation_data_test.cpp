// The rigs and clip libraries in assets/clips: every clip the game asks for,
// lengths that fit the timers that watch them, poses that read, and the
// refusals of broken data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/scene/json.h"
#include "support.h"

namespace {

using te::ClipAnimation;
using te::Vec3;

// Ties one rig and one clip library to the clip names expected in it. Rig and library names need
// not match: the library "dog" sits on the rig "quadruped". Both go straight into a ClipAnimation
// through make().
struct Library {
  const char* rig;
  const char* library;
  std::vector<const char*> clips;
};

// Built once, on the first call, and handed out by reference. The lists have to match the
// libraries exactly, 25 clips for the player, 5 for the dog and 7 for the enemy, because the first
// test compares the counts as well as the names.
const std::vector<Library>& gameClips() {
  static const std::vector<Library> libs = {
      {"humanoid", "player",
       {"Parado", "Parado_Caixa", "Furtivo_Parado", "Furtivo_Corre", "Correndo", "Correndo20", "Correndo_Caixa",
        "EmpurraCaixa", "Salto", "Caindo", "MovimentoAereo", "Colide_Leve", "Colide_Longo", "Tropeco", "Deslize",
        "Subir", "SubirEscada", "ParadoEscada", "ApertaBotao", "PuxaCorda", "Pega_Caixa", "Levantar", "Ajoelhar",
        "Engatinha", "Engatinha2"}},
      {"quadruped", "dog",
       {"Cachorro_Parado", "Cachorro_Deitado", "Cachorro_Morde", "Cachorro_Corre", "Cachorro_Ataque"}},
      {"vilao", "vilao",
       {"VilaoParado", "VilaoDeitado", "VilaoCaminha", "VilaoCorre", "Golpe", "VilaoEmpurra", "VilaoAgaixa"}},
  };
  return libs;
}

// The component belongs to the object passed in, so the returned reference must not be used after
// that object is gone. Only the names are set here; apart from the first test, callers go straight
// to queries such as jointIndex() without calling prepare().
ClipAnimation& make(te::Object& o, const char* rig, const char* library) {
  auto& a = o.add<ClipAnimation>();
  a.rig = rig;
  a.library = library;
  return a;
}

TEST(ClipData, EveryClipTheGameRequestsExistsInItsRigsLibrary) {
  for (const Library& l : gameClips()) {
    te::Object o("model");
    ClipAnimation& a = make(o, l.rig, l.library);
    std::string error;
    // An ASSERT, since the clip checks below mean nothing without loaded data. It ends the whole
    // test, so the libraries after a failing one are not looked at in that run.
    ASSERT_TRUE(a.prepare(error)) << l.library << ": " << error;
    for (const char* c : l.clips) {
      EXPECT_TRUE(a.hasClip(c)) << l.library << " has no clip " << c;
      EXPECT_GE(a.clipLength(c), 0.3f) << c;
      EXPECT_LE(a.clipLength(c), 6.0f) << c;
    }
    // With every listed name found above and no name listed twice, equal counts mean the two sets
    // are the same. A clip added to a library therefore also needs an entry in gameClips().
    EXPECT_EQ(a.libraryData()->clips.size(), l.clips.size()) << l.library << " holds clips nobody asks for";
  }
}

TEST(ClipData, TheHumanoidRigHasTheJointsTheGameAndTheRendererUse) {
  te::Object o("model");
  ClipAnimation& player = make(o, "humanoid", "player");
  te::Object v("vilao");
  ClipAnimation& enemy = make(v, "vilao", "vilao");
  for (const char* j : {"hips", "spine", "chest", "neck", "head", "upperarm_l", "lowerarm_l", "hand_l", "upperarm_r",
                        "lowerarm_r", "hand_r", "upperleg_l", "lowerleg_l", "foot_l", "upperleg_r", "lowerleg_r",
                        "foot_r"}) {
    // A negative index means the joint is missing. EXPECT keeps the loop going, so one run reports
    // every missing joint of both rigs.
    EXPECT_GE(player.jointIndex(j), 0) << j;
    EXPECT_GE(enemy.jointIndex(j), 0) << j;
  }
  // The enemy is the same rig with another build: taller and broader.
  int head = player.jointIndex("head");
  // Column 3 of a joint matrix holds its position. The player's index is used on both rigs, which
  // relies on the head standing at the same place in both joint lists.
  EXPECT_GT(enemy.jointMatrices()[size_t(head)][3].y, player.jointMatrices()[size_t(head)][3].y + 0.1f);
  EXPECT_TRUE(enemy.rigData()->isA("humanoid"));
  // One bone for each joint, no more and no fewer.
  EXPECT_EQ(player.bones().size(), player.rigData()->joints.size());
}

// How the game drives these clips: requested in every frame for `span`
// seconds; a once-clip shorter than that would restart under the request.
TEST(ClipData, LengthsFitTheTimersThatWatchThem) {
  struct Case {
    const char* clip;
    te::WrapMode wrap;   // required wrap mode
    float minLength;
    float maxLength;
  };
  using W = te::WrapMode;
  // The lower bound keeps a once-clip from ending while it is still being requested, the upper one
  // keeps it from outstaying its action. A clip that holds its last pose may be shorter than the
  // request, as it stays there instead of restarting.
  const std::vector<Case> cases = {
      {"Colide_Longo", W::Once, 1.2f, 1.4f},   // plays through the 1.2 s recovery, then ends
      {"Colide_Leve", W::Once, 0.4f, 0.7f},    // the light landing lasts 0.4 s
      {"Tropeco", W::Once, 0.5f, 0.95f},       // ends the stumble before its 1.0 s timer would
      {"ApertaBotao", W::Once, 2.0f, 2.3f},    // the 2 s button press
      {"Pega_Caixa", W::Once, 0.5f, 0.7f},     // the first 0.5 s of a grab
      {"Levantar", W::HoldLast, 4.9f, 5.2f},   // the 4.9 s stand-up, asked for all along
      {"Ajoelhar", W::HoldLast, 0.5f, 2.0f},   // kneels, then stays down for as long as asked
      {"Salto", W::HoldLast, 0.5f, 0.9f},      // asked for until the jump timer reaches 0.9 s
      {"Subir", W::HoldLast, 0.8f, 2.0f},      // a ledge climb takes as long as the glides do
  };
  te::Object o("model");
  ClipAnimation& a = make(o, "humanoid", "player");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    // find() gives null for an unknown name, so the check that follows has to come before any use
    // of the clip.
    const te::Clip* clip = a.libraryData()->find(c.clip);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->wrap, c.wrap) << te::wrapModeName(clip->wrap);
    EXPECT_GE(clip->length, c.minLength);
    EXPECT_LE(clip->length, c.maxLength);
  }
  // Every looped action of the player, dog and enemy is a loop (asked for
  // every frame for as long as the action lasts).
  for (const char* loopClip : {"Parado", "Correndo", "Correndo20", "Caindo", "SubirEscada", "PuxaCorda", "Engatinha",
                               "Engatinha2", "Deslize"})
    EXPECT_EQ(a.libraryData()->find(loopClip)->wrap, W::Loop) << loopClip;
}

// Checks at run time what the length table promises: repeating crossFade() for a clip that is
// already playing must let it go on, not start it again.
TEST(ClipData, HardLandingPlaysForTheWholeRecoveryWhenAskedForEveryFrame) {
  auto world = testutil::makeWorld();
  te::Object& o = world->create("boneco");
  ClipAnimation& a = make(o, "humanoid", "player");
  a.clip = "Correndo";
  testutil::run(*world, 5);
  // The landing step asks for it in every frame of the 1.2 s recovery.
  float last = -1;
  // 72 frames at 1/60 s make the 1.2 s of the recovery. The clip must be at least that long, or it
  // would end inside this loop and begin anew.
  for (int f = 0; f < 72; ++f) {
    a.crossFade("Colide_Longo");
    world->frame(1.0f / 60.0f);
    ASSERT_TRUE(a.isPlaying("Colide_Longo")) << "frame " << f;
    // Strictly growing time is the proof that nothing restarted, as a restart would drop the time
    // back towards 0. Because last begins at -1, the first frame passes even at time 0.
    ASSERT_GT(a.clipTime("Colide_Longo"), last) << "restarted at frame " << f;
    last = a.clipTime("Colide_Longo");
  }
  // Once nobody asks any more it runs out and stops.
  testutil::runFor(*world, 0.3f);
  // 1.2 s of requests plus 0.3 s without them make 1.5 s, beyond the 1.4 s the clip may last at
  // most.
  EXPECT_FALSE(a.isPlaying("Colide_Longo"));
}

// ---- poses that read from the side ----

struct Shape {
  // Takes the bone's thickness into account, so it can lie below every joint position.
  float lowest;            // lowest surface point of any bone
  Vec3 head, hips, chest;  // joint positions
  Vec3 handL, handR, footL, footR, kneeL, kneeR;
};

// Poses the model at one moment of one clip and measures it. Stopping everything first and fading
// over 0 s keeps the previous sample from blending in, so calls can come in any order and for
// different clips on the same component.
Shape shapeAt(ClipAnimation& a, const std::string& clip, float t) {
  a.stopAll();
  a.crossFade(clip, 0);
  // A step of no time poses the model at the very start of the clip; only then is it moved on by
  // t. For t = 0 this is the whole sampling.
  a.advance(0);
  if (t > 0) a.advance(t);
  Shape s;
  // Higher than any bone, so the first one measured always replaces it.
  s.lowest = 1e9f;
  for (const auto& b : a.bones()) {
    // Half the thinner side serves as the bone's radius. A bone of 0.2 by 0.1 gets r = 0.05, so an
    // end at y = 0.04 counts as reaching down to -0.01.
    float r = 0.5f * std::min(b.size.x, b.size.z);
    s.lowest = std::min({s.lowest, b.from.y - r, b.to.y - r});
  }
  // Each joint asked for must exist in the rig, since a negative index turned into size_t would
  // lie far outside the array. The dog is measured through hipsOf instead, which needs the hips
  // alone.
  auto at = [&](const char* j) { return Vec3(a.jointMatrices()[size_t(a.jointIndex(j))][3]); };
  s.head = at("head");
  s.hips = at("hips");
  s.chest = at("chest");
  s.handL = at("hand_l");
  s.handR = at("hand_r");
  s.footL = at("foot_l");
  s.footR = at("foot_r");
  // The lower leg's joint sits at its upper end, which makes it the knee.
  s.kneeL = at("lowerleg_l");
  s.kneeR = at("lowerleg_r");
  return s;
}

TEST(ClipPoses, ARunLooksLikeARun) {
  te::Object o("model");
  ClipAnimation& a = make(o, "humanoid", "player");
  float maxSpread = 0, maxLift = 0, lean = 0;
  for (int i = 0; i < 20; ++i) {
    // Samples at 0/20 to 19/20 of the length. The end itself is left out, because in a loop it is
    // the same moment as the start.
    Shape s = shapeAt(a, "Correndo20", a.clipLength("Correndo20") * float(i) / 20.f);
    // Forward is z, so this is the stride seen from the side. The largest value over the cycle
    // counts, as the feet pass each other in between.
    maxSpread = std::max(maxSpread, std::fabs(s.footL.z - s.footR.z));
    maxLift = std::max(maxLift, std::max(s.footL.y, s.footR.y));
    // Each sample adds a twentieth, which leaves the average lean over the cycle. A single upright
    // frame does not fail the run.
    lean += (s.head.z - s.hips.z) / 20.f;
  }
  EXPECT_GT(maxSpread, 0.6f) << "long strides";
  EXPECT_GT(maxLift, 0.3f) << "the back foot kicks up";
  EXPECT_GT(lean, 0.1f) << "leaning into the run";
  Shape stand = shapeAt(a, "Parado", 0);
  EXPECT_LT(std::fabs(stand.head.z - stand.hips.z), 0.05f);
  EXPECT_GT(stand.head.y, 1.45f) << "the head joint sits on the neck";
}

TEST(ClipPoses, ACrawlLooksLikeACrawl) {
  te::Object o("model");
  ClipAnimation& a = make(o, "humanoid", "player");
  for (const char* clip : {"Engatinha", "Engatinha2"}) {
    for (int i = 0; i < 8; ++i) {
      Shape s = shapeAt(a, clip, a.clipLength(clip) * float(i) / 8.f);
      SCOPED_TRACE(std::string(clip) + " " + std::to_string(i));
      EXPECT_LT(s.hips.y, 0.6f);
      EXPECT_LT(s.head.y, 0.85f);
      // The back runs roughly level, head forward.
      Vec3 back = s.chest - s.hips;
      // The rise may be at most half the run, about 27 degrees from level. With the chest 0.4
      // ahead of the hips, it must be less than 0.2 higher or lower.
      EXPECT_LT(std::fabs(back.y), 0.5f * std::fabs(back.z));
      EXPECT_GT(s.head.z, s.hips.z + 0.4f);
      // Hands and knees low, on or near the ground.
      EXPECT_LT(std::min(s.handL.y, s.handR.y), 0.15f);
      // The lower of the two knees counts, as with the hands above: one side may be lifted to move
      // forward while the other carries the weight.
      EXPECT_LT(std::min(s.kneeL.y, s.kneeR.y), 0.15f);
    }
  }
}

TEST(ClipPoses, StanceClipsStartAndEndWhereTheyShould) {
  te::Object o("model");
  ClipAnimation& a = make(o, "humanoid", "player");
  EXPECT_LT(shapeAt(a, "Levantar", 0).head.y, 0.4f) << "starts lying on the ground";
  // The same head height that the standing pose has to reach, so the stand-up can hand over to it
  // without a drop.
  EXPECT_GT(shapeAt(a, "Levantar", 4.9f).head.y, 1.45f) << "ends standing";
  EXPECT_LT(shapeAt(a, "Ajoelhar", 1.0f).hips.y, 0.6f) << "kneeling";
  Shape climb = shapeAt(a, "Subir", 0);
  EXPECT_GT(std::max(climb.handL.y, climb.handR.y), climb.head.y) << "reaching up for the ledge";
  // Two moments of the same clip: at 0.22 s the hand is down at the box, at 0.55 s it is up and in
  // front of the body.
  Shape grab = shapeAt(a, "Pega_Caixa", 0.22f);
  EXPECT_LT(grab.handR.y, 0.55f) << "bends down to the box";
  Shape carry = shapeAt(a, "Pega_Caixa", 0.55f);
  EXPECT_GT(carry.handR.y, 1.0f) << "and lifts it to the chest";
  EXPECT_GT(carry.handR.z, 0.25f);

  te::Object d("dog");
  ClipAnimation& dog = make(d, "quadruped", "dog");
  // Returns a copy of the hips' position, so two clips can be compared in one expression although
  // both use the same component.
  auto hipsOf = [&](const char* clip) {
    dog.stopAll();
    dog.crossFade(clip, 0);
    dog.advance(0.1f);
    return Vec3(dog.jointMatrices()[size_t(dog.jointIndex("hips"))][3]);
  };
  EXPECT_LT(hipsOf("Cachorro_Deitado").y, hipsOf("Cachorro_Parado").y - 0.3f) << "the dog lies down";

  te::Object v("vilao");
  ClipAnimation& enemy = make(v, "vilao", "vilao");
  EXPECT_LT(shapeAt(enemy, "VilaoDeitado", 0).head.y, 0.4f);
  EXPECT_LT(shapeAt(enemy, "VilaoAgaixa", 0.8f).hips.y, 0.65f);
}

TEST(ClipPoses, NoClipPushesABoneIntoTheGround) {
  for (const Library& l : gameClips()) {
    te::Object o("model");
    ClipAnimation& a = make(o, l.rig, l.library);
    // Walks the loaded library rather than the names in gameClips(), so the clip lengths and names
    // come from the data itself.
    for (const auto& clip : a.libraryData()->clips) {
      for (int i = 0; i <= 24; ++i) {
        float t = clip.length * float(i) / 24.f;
        a.stopAll();
        a.crossFade(clip.name, 0);
        a.advance(0);
        // Stops just short of the end, where a once-clip would be over and a loop back at its
        // start. For a 2 s clip the last sample is at 1.998 s.
        if (t > 0) a.advance(std::min(t, clip.length * 0.999f));
        float lowest = 1e9f;
        for (const auto& b : a.bones()) {
          float r = 0.5f * std::min(b.size.x, b.size.z);
          lowest = std::min({lowest, b.from.y - r, b.to.y - r});
        }
        // Feet and hands may sink up to 0.07 below the ground at y = 0.
        EXPECT_GT(lowest, -0.07f) << l.library << " " << clip.name << " at " << t;
      }
    }
  }
}

// ---- broken data is refused with its place ----

TEST(ClipDataErrors, SceneNamingAnUnusableRigLibraryOrClipIsRefused) {
  struct Case {
    const char* component;
    const char* expected;
  };
  // Fields left out fall back to defaults: the last row names no library, yet the message speaks
  // of 'player'.
  const std::vector<Case> cases = {
      {R"({"type": "ClipAnimation", "rig": "robot"})", "field 'rig': no rig 'robot'"},
      {R"({"type": "ClipAnimation", "library": "cat"})", "field 'library': no clip library 'cat'"},
      {R"({"type": "ClipAnimation", "rig": "../prefabs/x"})", "field 'rig': a rig name is a plain name"},
      {R"({"type": "ClipAnimation", "rig": "humanoid", "library": "dog"})",
       "field 'library': clip library 'dog' is made for rig 'quadruped', not for rig 'humanoid'"},
      {R"({"type": "ClipAnimation", "rig": "humanoid", "library": "vilao"})", "made for rig 'vilao'"},
      {R"({"type": "ClipAnimation", "clip": "Voando"})", "field 'clip': clip library 'player' has no clip 'Voando'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    std::string text = std::string(R"({"objects": [{"name": "boneco", "components": [)") + c.component + "]}]}";
    te::SceneBuild build;
    std::string error;
    EXPECT_FALSE(te::buildSceneText(text, "stage.json", te::Registry::global(), build, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // rfind() with position 0 tests that the message begins with this text, while find() above
    // accepts the reason anywhere.
    EXPECT_EQ(error.rfind("stage.json:1: object 'boneco': component 'ClipAnimation': ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  }
}

// The animation itself is valid here, so the blame must fall on the follower, the object that
// names the joint.
TEST(ClipDataErrors, JointFollowerNamingAnUnknownJointIsRefused) {
  const char* text = R"({"objects": [
    {"name": "boneco", "components": [{"type": "ClipAnimation"}]},
    {"name": "mao", "components": [{"type": "JointFollower", "animation": "@boneco", "joint": "hand_x"}]}
  ]})";
  te::SceneBuild build;
  std::string error;
  EXPECT_FALSE(te::buildSceneText(text, "stage.json", te::Registry::global(), build, error));
  EXPECT_NE(error.find("object 'mao': component 'JointFollower': field 'joint': rig 'humanoid' has no joint 'hand_x'"),
            std::string::npos)
      << error;
}

TEST(ClipDataErrors, BrokenRigAndClipFilesNameTheirLine) {
  // Filled once with the joints root and arm, then used by every clip case below; its name "t" is
  // the one those clips give as their rig.
  te::Rig rig;
  std::string error;
  {
    te::JsonValue doc;
    te::JsonError je;
    ASSERT_TRUE(te::parseJson(R"({"joints": [{"name": "root"}, {"name": "arm", "parent": "root"}]})", doc, je));
    ASSERT_TRUE(te::parseRig(doc, "t", "t.rig.json", rig, error)) << error;
  }
  struct Case {
    bool isRig;
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {true, "{\"joints\": [{\"name\": \"a\"},\n {\"name\": \"b\", \"parent\": \"c\"}]}",
       "x.json:2: joint 'b': parent 'c' is not defined above it"},
      {true, "{\"joints\": [{\"name\": \"a\"},\n {\"name\": \"a\", \"parent\": \"a\"}]}", "x.json:2: two joints are named 'a'"},
      {true, "{\"joints\": [{\"name\": \"a\", \"shape\": \"cone\"}]}", "unknown shape 'cone'"},
      {true, "{\"joints\": []}", "a rig needs at least one joint"},
      {false, "{\"rig\": \"t\", \"clips\": {\"A\": {\"keys\": [{\"t\": 0}]}}}", "clip 'A': a clip needs a \"length\""},
      {false, "{\"rig\": \"t\", \"clips\": {\"A\": {\"length\": 1, \"keys\": [\n{\"t\": 0, \"pose\": {\"leg\": [0, 0, 0]}}]}}}",
       "x.json:2: clip 'A': rig 't' has no joint 'leg' (root, arm)"},
      {false, "{\"rig\": \"t\", \"clips\": {\"A\": {\"length\": 1, \"keys\": [{\"t\": 0.5}, {\"t\": 0.2}]}}}",
       "keys must be in order of time"},
      {false, "{\"rig\": \"t\", \"clips\": {\"A\": {\"length\": 1, \"keys\": [{\"t\": 1.5}]}}}",
       "\"t\" must lie between 0 and the clip's length"},
      {false, "{\"rig\": \"t\", \"clips\": {\"A\": {\"length\": 1, \"keys\": [{\"t\": 0, \"mirror\": 0}]}}}",
       "\"mirror\" must be the number of an earlier key"},
      {false, "{\"rig\": \"t\", \"clips\": {\"A\": {\"length\": 1, \"wrap\": \"bounce\", \"keys\": [{\"t\": 0}]}}}",
       "\"wrap\" must be \"loop\", \"once\" or \"hold\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    te::JsonValue doc;
    te::JsonError je;
    // The texts are valid JSON, so the refusal has to come from the rig or clip parser and not
    // from the syntax.
    ASSERT_TRUE(te::parseJson(c.text, doc, je)) << je.message;
    // Keeps the message of one case from satisfying the next.
    error.clear();
    bool ok;
    if (c.isRig) {
      te::Rig out;
      ok = te::parseRig(doc, "x", "x.json", out, error);
    } else {
      te::ClipLibrary out;
      ok = te::parseClipLibrary(doc, "x", "x.json", rig, out, error);
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(ClipDataErrors, MirroredKeysSwapTheSides) {
  te::JsonValue doc;
  te::JsonError je;
  ASSERT_TRUE(te::parseJson(R"({"joints": [{"name": "root"}, {"name": "leg_l", "parent": "root"},
                                            {"name": "leg_r", "parent": "root"}]})",
                            doc, je));
  te::Rig rig;
  std::string error;
  ASSERT_TRUE(te::parseRig(doc, "t", "t.rig.json", rig, error)) << error;
  // The second key has no pose of its own and takes that of key 0 with left and right swapped.
  // With smoothing off, values between keys run straight, so x at 0.75 is halfway from -0.1 back
  // to 0.1, which is 0.
  ASSERT_TRUE(te::parseJson(R"({"rig": "t", "clips": {"Walk": {"length": 1, "smooth": false, "keys": [
      {"t": 0, "root": [0.1, -0.05, 0], "pose": {"leg_l": [-30, 10, 5], "leg_r": [20, 0, 0]}},
      {"t": 0.5, "mirror": 0}]}}})",
                            doc, je));
  te::ClipLibrary lib;
  ASSERT_TRUE(te::parseClipLibrary(doc, "t", "t.clips.json", rig, lib, error)) << error;
  const te::Clip& walk = lib.clips[0];
  for (const auto& tr : walk.tracks) {
    Vec3 at0 = walk.sampleEuler(tr, 0), atHalf = walk.sampleEuler(tr, 0.5f);
    if (tr.joint == "leg_r") {
      // The left leg's (-30, 10, 5) arrives on the right: the bend about x stays, the turns about
      // y and z change sign.
      EXPECT_EQ(atHalf, Vec3(-30, -10, -5));
    } else if (tr.joint == "leg_l") {
      EXPECT_EQ(atHalf, Vec3(20, 0, 0));
      EXPECT_EQ(at0, Vec3(-30, 10, 5));
    }
  }
  // Only the sideways x of the root is mirrored; height and depth stay as they were.
  EXPECT_EQ(walk.sampleRoot(0.5f), Vec3(-0.1f, -0.05f, 0));
  // A loop runs from its last key back into its first.
  EXPECT_NEAR(walk.sampleRoot(0.75f).x, 0.f, 1e-5f);
}

}  // namespace
