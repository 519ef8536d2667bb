// Scenery made from data: the Building part's pieces and window grids, and
// the glow of things in the player's reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/core/object.h"
#include "engine/render/building.h"
#include "engine/render/parts.h"
#include "engine/render/reach_glow.h"
#include "support.h"

namespace {

// Checks generated scenery by its results. For buildings, piecesOf flattens an object tree into a
// map from path to mesh facts, so a test can look a piece up by name or compare two buildings key
// by key; these tests run no frames of their own after loading. The glow test does step its world,
// moving a tagged object and reading both the glow's level and the highlight that reaches the
// meshes.
struct Piece {
  std::string shape;
  te::Vec3 size, position;
  bool windows;
  bool emissive;
};

// Every mesh below `root`, by path, in world space.
std::map<std::string, Piece> piecesOf(te::Object& root) {
  std::map<std::string, Piece> out;
  // An explicit stack walks the tree, root included, so a mesh on the root itself is recorded too.
  std::vector<te::Object*> todo{&root};
  while (!todo.empty()) {
    te::Object* o = todo.back();
    todo.pop_back();
    for (te::Object* c : o->children()) todo.push_back(c);
    if (const te::Mesh* m = o->get<te::Mesh>()) {
      // Siblings can share a name and hence a path. A "+" is added until the key is free, so a
      // twin does not overwrite an earlier piece and the map's size stays the number of meshes.
      std::string key = o->path();
      while (out.count(key)) key += "+";
      out[key] = {m->shape, m->size, o->position(), m->hasWindows(),
                  m->emissive.r + m->emissive.g + m->emissive.b > 0};
    }
  }
  return out;
}

// A and B differ only in name and position, and C also in its seed, so differences in layout can
// be put down to the seed. Bare switches off every extra and has a floor height of 0, which leaves
// no window grid.
const char* kTwoBuildings = R"({"objects": [
  {"name": "A", "position": [5, 0, 20], "components": [
    {"type": "Building", "size": [12, 20, 8], "seed": 3, "antennas": 3, "sign": "#ff4060"}]},
  {"name": "B", "position": [30, 0, 20], "components": [
    {"type": "Building", "size": [12, 20, 8], "seed": 3, "antennas": 3, "sign": "#ff4060"}]},
  {"name": "C", "position": [60, 0, 20], "components": [
    {"type": "Building", "size": [12, 20, 8], "seed": 4, "antennas": 3, "sign": "#ff4060"}]},
  {"name": "Bare", "components": [
    {"type": "Building", "size": [6, 9, 5], "antennas": 0, "waterTank": false, "stairHouse": false, "ledge": false,
     "floorHeight": 0}]}]})";

TEST(Building, BodyStandsOnItsFootprintAndPropsSitOnTheRoof) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, kTwoBuildings);
  auto a = piecesOf(*w->find("A"));
  // Checked before the lookup, since operator[] on a map would quietly insert an empty piece for a
  // missing path.
  ASSERT_TRUE(a.count("A/fachada"));
  const Piece& body = a["A/fachada"];
  EXPECT_EQ(body.shape, "box");
  EXPECT_TRUE(body.windows);
  // Positions are centres: a body 20 high standing on y 0 has its middle at 10.
  EXPECT_NEAR(body.position.y, 10.f, 1e-4f) << "the origin is at street level";
  EXPECT_NEAR(body.position.x, 5.f, 1e-4f);
  int antennas = 0, lit = 0;
  for (auto& [path, p] : a) {
    if (path == "A/fachada") continue;
    // Everything else is at or above the roof, and within the footprint (a sign may lean out at the front).
    EXPECT_GE(p.position.y - p.size.y * 0.5f, 20.f - 1e-3f) << path;
    // Half the width of 12 is 6, and half the depth of 8 is 4; both limits add 0.2 for the sign.
    // They apply to the centres of the pieces, not to their edges.
    EXPECT_LE(std::abs(p.position.x - 5.f), 6.2f) << path;
    EXPECT_LE(std::abs(p.position.z - 20.f), 4.2f) << path;
    if (path.find("antena") != std::string::npos) ++antennas;
    if (p.emissive) ++lit;
  }
  EXPECT_EQ(antennas, 3);
  EXPECT_GE(lit, 1) << "the sign glows";
  EXPECT_TRUE(a.count("A/caixaDagua/tanque"));
}

TEST(Building, SameSeedSameBuildingOtherSeedOtherRoof) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, kTwoBuildings);
  auto a = piecesOf(*w->find("A")), b = piecesOf(*w->find("B")), c = piecesOf(*w->find("C"));
  // With equal sizes, finding each of A's paths in B is enough to prove that both have the same
  // set of pieces.
  ASSERT_EQ(a.size(), b.size());
  bool differs = false;
  for (auto& [path, p] : a) {
    // Dropping the one-letter root name lets the rest of the path serve for another building:
    // "A/fachada" becomes "B/fachada".
    std::string other = "B" + path.substr(1);
    ASSERT_TRUE(b.count(other)) << other;
    // Each building's own x is taken off first, so a piece at 7 in A must be at 32 in B, both
    // being 2 from the origin.
    EXPECT_NEAR(b[other].position.x - 30.f, p.position.x - 5.f, 1e-4f) << path;
    EXPECT_NEAR(b[other].position.y, p.position.y, 1e-4f) << path;
    std::string third = "C" + path.substr(1);
    // A path missing from C already counts as a difference, and testing that first keeps c[third]
    // from inserting an empty piece.
    if (!c.count(third) || std::abs(c[third].position.x - 60.f - (p.position.x - 5.f)) > 0.01f ||
        std::abs(c[third].size.y - p.size.y) > 0.01f)
      differs = true;
  }
  EXPECT_TRUE(differs) << "another seed places the roof props elsewhere";
  // Everything switched off: the body alone, without windows.
  auto bare = piecesOf(*w->find("Bare"));
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_FALSE(bare.begin()->second.windows);
}

TEST(Building, BackdropAndLampPrefabsLoad) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, R"({"objects": [{"prefab": "CityBlock", "name": "Fundo", "position": [0, 0, 30]},
                                         {"prefab": "StreetLamp", "name": "Poste", "position": [0, 1.6, 1.6]}]})");
  int bodies = 0;
  for (auto& o : w->objects())
    if (o->name == "fachada") ++bodies;
  EXPECT_EQ(bodies, 4);
  const te::Light* lamp = w->find("Poste/luz")->get<te::Light>();
  ASSERT_NE(lamp, nullptr);
  EXPECT_GT(lamp->halo, 0.f);
  EXPECT_GT(lamp->cone, 0.f);
  // The post is placed at y 1.6, so 3.02 in world space puts the lamp 1.42 above the prefab's
  // origin.
  EXPECT_NEAR(w->find("Poste/luz")->position().y, 3.02f, 0.05f) << "the lamp hangs near the post's top";
}

TEST(Building, BuiltOnceEvenWhenAskedAgain) {
  auto w = testutil::makeWorld();
  te::Object& o = w->create("Made");
  te::Building& b = o.add<te::Building>();
  b.build();
  size_t n = o.children().size();
  // More than one child shows that the default building has pieces besides its body, so a second
  // build that added them again would change the count.
  EXPECT_GT(n, 1u);
  b.build();
  EXPECT_EQ(o.children().size(), n);
}

TEST(Building, SceneDataRefusesBadBuildingsAndWindows) {
  auto w = testutil::makeWorld();
  // Each row spoils one setting. The sphere's window counts are valid in themselves; it is the
  // shape that does not take windows.
  for (const char* bad : {
           R"({"type": "Building", "size": [0, 10, 5]})",
           R"({"type": "Building", "antennas": 5})",
           R"({"type": "Building", "windowLit": 1.5})",
           R"({"type": "Building", "texture": "marble"})",
           R"({"type": "Building", "windowPane": [0, 0.5]})",
           R"({"type": "Mesh", "shape": "sphere", "windows": [1, 2]})",
           R"({"type": "Mesh", "windows": [-1, 2]})",
           R"({"type": "Mesh", "windows": [1, 2], "windowLit": -0.1})",
       }) {
    testutil::expectFieldRefused(*w, testutil::oneComponentScene(bad));
  }
}

}  // namespace

namespace {

TEST(ReachGlow, GlowsWhileTheTaggedObjectIsInReachAndFadesOut) {
  auto w = testutil::makeWorld();
  testutil::loadText(*w, R"({"objects": [
    {"name": "Player", "tag": "jogador", "position": [-5, 0, 0]},
    {"name": "Crate", "position": [0, 0, 0], "components": [
      {"type": "Mesh"}, {"type": "ReachGlow", "reach": 1.5, "fade": 0.2, "color": [1, 1, 1, 0.5]}],
     "children": [{"name": "lid", "components": [{"type": "Mesh"}]}]}]})");
  te::Object* crate = w->find("Crate");
  te::ReachGlow* glow = crate->get<te::ReachGlow>();
  auto lit = [&](const char* path) { return w->find(path)->get<te::Mesh>()->highlight.r; };
  testutil::runFor(*w, 0.5f);
  EXPECT_FLOAT_EQ(glow->level(), 0.f) << "out of reach";
  EXPECT_FLOAT_EQ(lit("Crate"), 0.f);
  // The two origins are now exactly 1.5 apart, equal to the reach.
  w->find("Player")->setPosition(te::Vec3(-1.5f, 0, 0));  // the reach is inclusive
  // Half of the 0.2 s fade gives a level near 0.5; the wide bounds allow for frame rounding.
  testutil::runFor(*w, 0.1f);
  EXPECT_GT(glow->level(), 0.2f);
  EXPECT_LT(glow->level(), 0.8f) << "fading in";
  testutil::runFor(*w, 0.3f);
  EXPECT_FLOAT_EQ(glow->level(), 1.f);
  // At full level the highlight is the colour times its alpha: 1 * 0.5 = 0.5.
  EXPECT_NEAR(lit("Crate"), 0.5f, 1e-5f);
  EXPECT_NEAR(lit("Crate/lid"), 0.5f, 1e-5f) << "children glow too";
  w->find("Player")->setActive(false);
  // The player has not moved away, so only its being inactive can start the fade, and 0.3 s
  // outlasts the 0.2 s it takes.
  testutil::runFor(*w, 0.3f);
  EXPECT_FLOAT_EQ(lit("Crate"), 0.f) << "an inactive player is nowhere";
}

}  // namespace
