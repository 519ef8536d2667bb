// Scene data: values, references, prefabs with overrides, and refusal of broken scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <algorithm>
#include <cctype>

#include "engine/scene/loader.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "hostile_scenes.h"
#include "support.h"

namespace {

// Has a field for each kind of value the tests write from scene text. `target` and `body` are both
// written as "@path", but `target` takes the named object while `body` takes the RigidBody on it.
// `calls` and `lastArg` are not registered as fields, so only the two handlers below change them.
class Fields : public te::Component {
 public:
  bool flag = false;
  int32_t count = 7;
  float speed = 2;
  te::Vec2 point{0.f};
  te::Vec3 dir{0.f};
  te::Vec4 tint{0.f};
  std::string word;
  te::Object* target = nullptr;
  te::RigidBody* body = nullptr;
  int32_t calls = 0;
  std::string lastArg;
  void Poke() { ++calls; }
  void Say(const std::string& a) { lastArg = a; }
};

// Gives each test its own asset root with three small prefabs. Tests that call `build` get the
// loader's result directly, without a World, so they can inspect the object list and its order
// before any scene adopts it.
class Loader : public ::testing::Test {
 protected:
  // Registration goes into the global registry and is never undone. BrokenScenes inherits this
  // function, so it runs again for that suite in the same process, and adding "TestFields" a
  // second time has to work.
  static void SetUpTestSuite() {
    te::Registry::global()
        .add<Fields>("TestFields")
        .field("flag", &Fields::flag)
        .field("count", &Fields::count)
        .field("speed", &Fields::speed)
        .field("point", &Fields::point)
        .field("dir", &Fields::dir)
        .field("tint", &Fields::tint)
        .field("word", &Fields::word)
        .field("target", &Fields::target)
        .field("body", &Fields::body)
        .handler("Poke", &Fields::Poke)
        .handler("Say", &Fields::Say);
  }
  void SetUp() override {
    // The asset root is global state, so the previous value is kept for TearDown to put back.
    // Without that, later tests would look for assets in a deleted directory.
    oldRoot = te::assetRoot();
    // The process id keeps test processes running at the same time out of each other's files.
    // Within one process the tests run in turn and share the name, which works because TearDown
    // removes the directory.
    root = std::filesystem::temp_directory_path() / ("tressidor-loader-" + std::to_string(::getpid()));
    // An ofstream does not create missing directories, so this has to come before the first
    // `writePrefab`.
    std::filesystem::create_directories(root / "prefabs");
    te::setAssetRoot(root.string());
    // The reference uses the prefab's own root name, "@Crate/Lid", although instances get other
    // names; the override test relies on that. The Lid's body gives no mass, so an instance
    // without an override shows the default of 1.
    writePrefab("Crate", R"({"objects":[{"name":"Crate","tag":"caixa","position":[0,1,0],
        "components":[{"type":"TestFields","word":"crate","target":"@Crate/Lid"}],
        "children":[{"name":"Lid","position":[0,0.5,0],"components":[{"type":"RigidBody"}]}]}]})");
    // Puts two Crates in one prefab, so the same inner name stands at two paths: an instance named
    // "Pile" holds both Pile/Bottom/Lid and Pile/Top/Lid.
    writePrefab("Stack", R"({"objects":[{"name":"Stack","children":[
        {"prefab":"Crate","name":"Bottom"},
        {"prefab":"Crate","name":"Top","position":[0,2,0]}]}]})");
    // This prefab instances itself. It is on disk for every test but is only refused when a scene
    // uses it, as the PrefabCycle row does.
    writePrefab("Loop", R"({"objects":[{"name":"Loop","children":[{"prefab":"Loop","name":"Again"}]}]})");
  }
  void TearDown() override {
    te::setAssetRoot(oldRoot);
    std::filesystem::remove_all(root);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // following `build` reads it. Writing a name again replaces the earlier file.
  void writePrefab(const std::string& name, const std::string& text) {
    std::ofstream(root / "prefabs" / (name + ".json")) << text;
  }
  // "scene.json" is only the name used in messages; no such file is written. Expected texts such
  // as "scene.json:2" depend on it.
  bool build(const std::string& text, te::SceneBuild& out, std::string& err) {
    return te::buildSceneText(text, "scene.json", te::Registry::global(), out, err);
  }
  // Compares full paths from the root, so a nested object needs "B/C", not "C". The loader refuses
  // two objects with one path, so the first match is the only one. Gives null when nothing
  // matches.
  te::Object* find(te::SceneBuild& b, const std::string& path) {
    for (auto& o : b.objects)
      if (o->path() == path) return o.get();
    return nullptr;
  }
  std::string oldRoot;
  std::filesystem::path root;
};

TEST_F(Loader, FillsEveryKindOfField) {
  te::SceneBuild b;
  std::string err;
  // Besides the values, the text checks leniency: it opens with a comment and the object list ends
  // in a trailing comma. Object A refers to "@B/C", which stands later in the file, so references
  // can only be resolved once the later objects are known.
  ASSERT_TRUE(build(R"(// comments are fine
  {"objects":[
    {"name":"A","tag":"chao","active":false,"position":[1,2,3],"rotation":[0,90,0],"scale":2,
     "components":[{"type":"TestFields","flag":true,"count":-3,"speed":1.5,"point":[4,5],"dir":[0,0,1],
                    "tint":"#ff8000","word":"olá","target":"@B/C","body":"@B/C"}]},
    {"name":"B","children":[{"name":"C","components":[{"type":"RigidBody","mass":3}]}]},
  ]})",
                    b, err))
      << err;
  te::Object* a = find(b, "A");
  ASSERT_NE(a, nullptr);
  auto* f = a->get<Fields>();
  EXPECT_EQ(a->tag, "chao");
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->localPosition(), te::Vec3(1, 2, 3));
  // A single number for the scale is spread over all three axes.
  EXPECT_EQ(a->localScale(), te::Vec3(2));
  EXPECT_TRUE(f->flag);
  EXPECT_EQ(f->count, -3);
  EXPECT_FLOAT_EQ(f->speed, 1.5f);
  EXPECT_EQ(f->point, te::Vec2(4, 5));
  // Colour strings become fractions of 255: the middle pair of "#ff8000" is hex 80, which is 128,
  // so green is 128 / 255, about 0.502.
  EXPECT_NEAR(f->tint.g, 128 / 255.f, 1e-6);
  EXPECT_EQ(f->word, "olá");
  EXPECT_EQ(f->target, find(b, "B/C"));
  ASSERT_NE(f->body, nullptr);
  EXPECT_FLOAT_EQ(f->body->mass, 3);
  // Children come after their parents.
  EXPECT_EQ(b.objects.front()->name, "A");
}

TEST_F(Loader, PrefabsInstanceWithOverridesAndOwnScope) {
  te::SceneBuild b;
  std::string err;
  // Keys in "set" are paths relative to the prefab's root, with "." for the root itself.
  // "components" beside "prefab" applies to the root too, and merges by type with what the prefab
  // already has there.
  ASSERT_TRUE(build(R"({"objects":[
    {"prefab":"Crate","name":"Box1","position":[5,0,0],
     "set":{".":{"tag":"caixamov"},"Lid":{"active":false,"components":[{"type":"RigidBody","mass":9}]}},
     "components":[{"type":"TestFields","count":42}]},
    {"prefab":"Crate","name":"Box2"},
    {"prefab":"Stack","name":"Pile","position":[10,0,0]},
    {"name":"Pointer","components":[{"type":"TestFields","target":"@Box2/Lid","body":"@Pile/Top/Lid"}]}
  ]})",
                    b, err))
      << err;
  te::Object* box1 = find(b, "Box1");
  ASSERT_NE(box1, nullptr);
  EXPECT_EQ(box1->tag, "caixamov");
  EXPECT_EQ(box1->localPosition(), te::Vec3(5, 0, 0));
  auto* f1 = box1->get<Fields>();
  EXPECT_EQ(f1->count, 42);       // merged into the prefab's component
  EXPECT_EQ(f1->word, "crate");   // the prefab's own value kept
  // Merging must not append: a second TestFields beside the prefab's own would make this 2.
  EXPECT_EQ(box1->getAll<Fields>().size(), 1u);
  // A reference inside the prefab names its own instance, whatever its name.
  EXPECT_EQ(f1->target, find(b, "Box1/Lid"));
  EXPECT_EQ(find(b, "Box2")->get<Fields>()->target, find(b, "Box2/Lid"));
  EXPECT_FALSE(find(b, "Box1/Lid")->activeSelf());
  EXPECT_FLOAT_EQ(find(b, "Box1/Lid")->get<te::RigidBody>()->mass, 9);
  // Box2 comes from the same prefab after Box1 set its Lid's mass to 9. Getting the default 1 here
  // shows that an override stays with its instance and does not leak into the shared prefab.
  EXPECT_FLOAT_EQ(find(b, "Box2/Lid")->get<te::RigidBody>()->mass, 1);
  // Nested prefabs, and scene references into instances.
  EXPECT_EQ(find(b, "Pile/Top")->get<Fields>()->target, find(b, "Pile/Top/Lid"));
  // Scene references reach into instances by the instance's name, through nested prefabs as well:
  // "@Pile/Top/Lid" passes from the Stack into its second Crate.
  auto* p = find(b, "Pointer")->get<Fields>();
  EXPECT_EQ(p->target, find(b, "Box2/Lid"));
  EXPECT_EQ(p->body, find(b, "Pile/Top/Lid")->get<te::RigidBody>());
}

// One row of the table of refused scenes. `name` becomes part of the test's name, so it must be
// unique and hold only letters and digits.
struct BadScene {
  const char* name;
  const char* text;
  const char* expected;  // the whole message must contain this
};

// Takes its set-up from Loader because some rows need the prefabs on disk: PrefabCycle uses Loop
// and OverrideMissingChild uses Crate.
class BrokenScenes : public Loader, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BrokenScenes, AreRefusedWithOneLineNamingThePlace) {
  te::SceneBuild b;
  std::string err;
  EXPECT_FALSE(build(GetParam().text, b, err));
  // A refusal must hand back nothing, even when objects before the faulty one could have been
  // built.
  EXPECT_TRUE(b.objects.empty());
  EXPECT_NE(err.find(GetParam().expected), std::string::npos) << err;
  // Names from the file end up in the message, so line breaks in them must be escaped. The
  // ControlCharacterInName row puts a real newline in a key to check this.
  EXPECT_EQ(err.find('\n'), std::string::npos) << err;
  // "file:line: ..." — the scene, or the prefab file where the fault is.
  size_t colon = err.find(".json:");
  ASSERT_NE(colon, std::string::npos) << err;
  EXPECT_EQ(err.substr(0, colon).find(' '), std::string::npos) << err;
  // Skips the six characters of ".json:". In "scene.json:2: syntax error" the search gives 5, the
  // digits start at 11 and end at 12, and ": " must stand there.
  size_t digits = colon + 6;
  while (digits < err.size() && std::isdigit(static_cast<unsigned char>(err[digits]))) ++digits;
  // At least one digit must have been passed, otherwise the message has no line number.
  EXPECT_GT(digits, colon + 6) << err;
  EXPECT_EQ(err.compare(digits, 2, ": "), 0) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenScenes,
    ::testing::Values(
        BadScene{"Syntax", "{\"objects\": [\n {\"name\": \"A\",,}\n]}", "scene.json:2: syntax error"},
        BadScene{"Unclosed", "{\"objects\": [\n", "syntax error"},
        BadScene{"NoObjects", "{\"things\": []}", "unknown key 'things'"},
        BadScene{"UnknownComponent", "{\"objects\":[\n{\"name\":\"A\",\"components\":[\n{\"type\":\"Nope\"}]}]}",
                 "scene.json:3: object 'A': component 'Nope': unknown component"},
        BadScene{"UnknownField",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"TestFields\",\n\"sped\":1}]}]}",
                 "scene.json:2: object 'A': component 'TestFields': field 'sped': unknown field"},
        BadScene{"WrongType", "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"TestFields\",\"flag\":1}]}]}",
                 "field 'flag': expected a boolean, found a number"},
        BadScene{"FractionForInt",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"TestFields\",\"count\":1.5}]}]}",
                 "field 'count': expected an integer"},
        BadScene{"ShortVector",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"TestFields\",\"dir\":[1,2]}]}]}",
                 "field 'dir': expected a vector"},
        BadScene{"Unresolved",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"TestFields\",\n\"target\":\"@Ghost\"}]}]}",
                 "scene.json:2: object 'A': component 'TestFields': field 'target': no object 'Ghost'"},
        BadScene{"MissingPart",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"TestFields\",\"body\":\"@A\"}]}]}",
                 "field 'body': object 'A' has no RigidBody"},
        BadScene{"RefWithoutAt",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"TestFields\",\"target\":\"A\"}]}]}",
                 "expected an object reference"},
        BadScene{"NoName", "{\"objects\":[{\"tag\":\"x\"}]}", "every object needs a \"name\""},
        BadScene{"DuplicatePath", "{\"objects\":[{\"name\":\"A\"},\n{\"name\":\"A\"}]}",
                 "scene.json:2: object 'A': two objects share the path 'A'"},
        BadScene{"UnknownPrefab", "{\"objects\":[{\"prefab\":\"Nothing\",\"name\":\"N\"}]}", "no prefab named 'Nothing'"},
        BadScene{"PrefabPath", "{\"objects\":[{\"prefab\":\"../secret\",\"name\":\"N\"}]}", "must be a plain name"},
        BadScene{"PrefabCycle", "{\"objects\":[{\"prefab\":\"Loop\",\"name\":\"L\"}]}", "contains itself"},
        BadScene{"OverrideMissingChild", "{\"objects\":[{\"prefab\":\"Crate\",\"name\":\"C\",\"set\":{\"Nope\":{}}}]}",
                 "the prefab has no object 'Nope'"},
        BadScene{"UnboundHandler",
                 "{\"objects\":[{\"name\":\"T\",\"components\":[{\"type\":\"TestFields\"}]},"
                 "{\"name\":\"B\",\"components\":[{\"type\":\"Button\",\"target\":\"@T\",\"component\":\"TestFields\","
                 "\"handler\":\"Missing\"}]}]}",
                 "has no handler 'Missing'"},
        // A button may answer several keys; each must be one the game knows.
        BadScene{"ButtonKeyUnknown",
                 "{\"objects\":[{\"name\":\"B\",\"components\":[{\"type\":\"Button\",\"key\":\"Space Jump\"}]}]}",
                 "field 'key': unknown key 'Jump'"},
        BadScene{"ParentCycle", "{\"objects\":[{\"name\":\"A\",\"parent\":\"@B\"},{\"name\":\"B\",\"parent\":\"@A\"}]}",
                 "inside itself"},
        // Numbers a 32-bit float cannot hold, and values no level needs.
        BadScene{"ScaleBeyondFloat", "{\"objects\":[{\"name\":\"Crate\",\n\"scale\":1e39}]}",
                 "scene.json:2: object 'Crate': 1e+39 is beyond the range of a 32-bit float"},
        BadScene{"PositionBeyondFloat", "{\"objects\":[{\"name\":\"A\",\"position\":[0,\n-1e39,\n0]}]}",
                 "scene.json:2: object 'A': -1e+39 is beyond the range"},
        BadScene{"RotationBeyondLimit", "{\"objects\":[{\"name\":\"A\",\"rotation\":[0,2e5,0]}]}",
                 "object 'A': \"rotation\": 200000 is beyond 100000 either way"},
        BadScene{"FieldBeyondFloat",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"TestFields\",\n\"speed\":3.5e38}]}]}",
                 "scene.json:2: object 'A': component 'TestFields': field 'speed': 3.5e+38 is beyond the range"},
        BadScene{"VectorItemBeyondFloat",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"TestFields\",\"tint\":[1,1,1e300]}]}]}",
                 "field 'tint': 1e+300 is beyond the range"},
        BadScene{"NestedScalesMultiply",
                 "{\"objects\":[{\"name\":\"P\",\"scale\":1000,\"children\":[\n{\"name\":\"C\",\"scale\":[1,1000,1]}]}]}",
                 "scene.json:2: object 'C': with its parents' placement its world scale 1e+06 is beyond 100000 either way"},
        BadScene{"ScaledParentThrowsTheChildFar",
                 "{\"objects\":[{\"name\":\"P\",\"scale\":100,\"children\":[\n{\"name\":\"C\",\"position\":[2000,0,0]}]}]}",
                 "object 'C': with its parents' placement its world position 200000 is beyond 100000 either way"},
        BadScene{"HugeMass",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"RigidBody\",\"mass\":1e7}]}]}",
                 "component 'RigidBody': field 'mass': must not be beyond 100000"},
        BadScene{"HugeCollider",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"BoxCollider\",\"size\":[1,2e5,1]}]}]}",
                 "component 'BoxCollider': field 'size': must not be beyond 100000"},
        BadScene{"FarPlaneBeyondFloat",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"Camera\",\"farPlane\":1e39}]}]}",
                 "component 'Camera': field 'farPlane': 1e+39 is beyond the range"},
        BadScene{"LightRange",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"Light\",\"range\":5e5}]}]}",
                 "component 'Light': field 'range': must not be beyond 100000"},
        BadScene{"ControlCharacterInName",
                 "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"TestFields\",\"r\\nge\":1}]}]}",
                 "field 'r\\nge': unknown field"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers both handler shapes: Poke takes nothing, while Say receives the button's "argument"
// string. Both buttons aim at one component, so `calls` staying at 1 also shows that the second
// press reached only Say.
TEST_F(Loader, ButtonCallsItsBoundHandler) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, R"({"objects":[
    {"name":"T","components":[{"type":"TestFields"}]},
    {"name":"B","components":[{"type":"Button","target":"@T","component":"TestFields","handler":"Poke"}]},
    {"name":"S","components":[{"type":"Button","target":"@T","component":"TestFields","handler":"Say","argument":"pt"}]}]})");
  EXPECT_TRUE(w->find("B")->get<te::Button>()->press());
  EXPECT_TRUE(w->find("S")->get<te::Button>()->press());
  auto* f = w->find("T")->get<Fields>();
  EXPECT_EQ(f->calls, 1);
  EXPECT_EQ(f->lastArg, "pt");
}

TEST_F(Loader, ABrokenSceneLeavesTheRunningSceneUntouched) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, R"({"objects":[{"name":"Keep"}]})", "1");
  std::string err;
  // The index and name differ from the running scene's, so the checks below would notice if either
  // the objects or the current name had been switched before the build failed.
  te::SceneSource bad{"2", "bad.json", R"({"objects":[{"name":"X","components":[{"type":"Nope"}]}]})", 2};
  EXPECT_FALSE(w->loadSceneNow(bad, err));
  EXPECT_NE(w->find("Keep"), nullptr);
  EXPECT_EQ(w->find("X"), nullptr);
  EXPECT_EQ(w->scenes().currentName(), "1");
}

}  // namespace

// Files made to exhaust the loader are refused in one line, before the
// memory or the stack they ask for is spent.
TEST_F(Loader, HostileScenesAreRefusedInOneLine) {
  // The hostile scenes are generated from the loader's own limits, so they follow when a limit
  // changes. The arguments are in the order depth, objects, components, JSON values.
  const auto all =
      hostile::scenes(te::kMaxHierarchyDepth, te::kMaxSceneObjects, te::kMaxSceneComponents, te::kMaxJsonValues);
  for (const hostile::Scene& h : all) {
    // The prefabs must be on disk before the scene that names them is built. They stay there for
    // the later cases until TearDown.
    for (const auto& [name, text] : h.prefabs) writePrefab(name, text);
    te::SceneBuild b;
    std::string err;
    EXPECT_FALSE(build(h.text, b, err)) << h.name;
    EXPECT_TRUE(b.objects.empty()) << h.name;
    EXPECT_NE(err.find(h.expected), std::string::npos) << h.name << ": " << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << h.name;
    // The place: the scene, or the prefab file where the limit is passed.
    EXPECT_TRUE(err.rfind("scene.json:", 0) == 0 || err.rfind((root / "prefabs").string(), 0) == 0)
        << h.name << ": " << err;
  }
}

// Up to the limits everything builds: the depth counts nesting, prefabs and
// "parent" links alike, and a long chain in any order of the file resolves.
TEST_F(Loader, HierarchiesUpToTheLimitsBuild) {
  const int deepest = te::kMaxHierarchyDepth;
  // With a depth of 3 this gives o0 under o1, o1 under o2, and o2 without a parent, so the root
  // stands last in the file. The loader has to turn the order round completely.
  std::string reversed = "{\"objects\":[";  // each object names the next one in the file as its parent
  for (int i = 0; i < deepest; ++i)
    reversed += std::string(i ? "," : "") + "{\"name\":\"o" + std::to_string(i) + "\"" +
                (i + 1 < deepest ? ",\"parent\":\"@o" + std::to_string(i + 1) + "\"" : "") + "}";
  reversed += "]}";
  // A "parent" link under a nested object, and a nested object under a link.
  std::string mixed = R"({"objects":[{"name":"a","children":[{"name":"b","children":[{"name":"c"}]}]},
                                     {"name":"d","parent":"@a/b/c","children":[{"name":"e"}]}]})";
  // `deepestPath` is compared with the name of the first object built, which is the root. `depth`
  // counts the objects from the root down to the deepest one, both included. The "o63" row holds
  // only while the depth limit is 64; a new limit needs a new name there.
  struct Case {
    const char* name;
    std::string text;
    const char* deepestPath;
    int depth;
  } cases[] = {
      {"nested", hostile::nested(deepest), "n0", deepest},
      {"chain in file order", hostile::parentChain(deepest), "o0", deepest},
      {"chain in reverse order", reversed, "o63", deepest},
      {"a prefab at the bottom", hostile::nested(deepest - 3, R"({"prefab":"Figure","name":"f"})"), "n0", deepest},
      {"links and nesting mixed", mixed, "a", 5},
  };
  // One row instances this prefab, so it has to be written before the loop builds that row.
  writePrefab(hostile::figure().first, hostile::figure().second);
  for (const Case& c : cases) {
    te::SceneBuild b;
    std::string err;
    // Stops the test on a failure, since the checks below read the first object of the list and an
    // empty list has none.
    ASSERT_TRUE(build(c.text, b, err)) << c.name << ": " << err;
    int most = 0;
    for (auto& o : b.objects) {
      // Counts the object itself and each parent above it, so a root gives 1. In the mixed case e
      // sits under d, c, b and a, which gives 5.
      int d = 0;
      for (te::Object* q = o.get(); q; q = q->parent()) ++d;
      most = std::max(most, d);
    }
    EXPECT_EQ(most, c.depth) << c.name;
    EXPECT_EQ(b.objects.front()->name, c.deepestPath) << c.name << ": the root comes first";
    // Walks the list once and requires each parent to have been seen already, so code that takes
    // the objects in order can rely on the parent being there first.
    std::set<const te::Object*> seen;
    for (auto& o : b.objects) {
      if (o->parent()) {
        EXPECT_TRUE(seen.count(o->parent())) << c.name << ": " << o->path() << " comes before its parent";
      }
      seen.insert(o.get());
    }
  }
}
