// Checkpoints: markers taken by the living player in order and only upward,
// the stored one placing the player at start-up, and the progress reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "game/player/jogador.h"
#include "game/progress/salvar.h"
#include "game/scenes/naoapaga.h"
#include "game/ui/pausa.h"
#include "progress_fixture.h"

using namespace tressidor;
using progresstest::FlowWorld;
using progresstest::Writes;

namespace {

// The tests compare this text whole with the request the platform recorded, so the address in the
// game and this one must change together.
constexpr const char* kStorePage = "https://play.google.com/store/apps/details?id=com.Pimbrook.Tressidor";

// The player at (-50, 0, 0), markers at the given x (y 0), a confirmation panel.
std::string stage(const std::map<int, float>& markers, bool cena3) {
  // objs gathers the marker objects and refs the Salvar component's references to them. An objs
  // entry ends with a comma, while a refs entry starts with one because it follows the cena3 value
  // in the component.
  std::string objs, refs;
  for (auto [n, x] : markers) {
    std::string name = "save" + std::to_string(n);
    objs += R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", 0, 0]},";
    refs += R"(, ")" + name + R"(": "@Marcos/)" + name + R"(")";
  }
  // JSON allows no comma before the closing bracket, so the last one goes. The check matters
  // because pop_back on an empty string is undefined, which a stage without markers would reach.
  if (!objs.empty()) objs.pop_back();
  return R"({"objects": [
    {"name": "Player", "tag": "jogador", "position": [-50, 0, 0]},
    {"name": "Marcos", "children": [)" + objs + R"(]},
    {"name": "aviso"},
    {"name": "Salvar", "components": [{"type": "Salvar", "jogador": "@Player", "aviso": "@aviso", "cena3": )" +
         std::string(cena3 ? "true" : "false") + refs + R"(}]}
  ]})";
}

std::map<int, float> allMarkers() {
  std::map<int, float> m;
  // Marker n stands at x = 10n, so 5 is at 50. Neighbours are 10 apart and the reach is 3, so the
  // player is never within reach of two at once; cases that need two pass their own map.
  for (int n : Salvar::kPlayOrder) m[n] = 10.f * float(n);
  return m;
}

// Builds a stage and runs it through start-up. Jogador::vivo is static and is read during that
// first frame, so a test that depends on it sets it before constructing a Stage.
struct Stage : FlowWorld {
  explicit Stage(bool cena3, std::map<int, float> markers = allMarkers(), int stored = 0) {
    // The number has to be stored before the scene loads, or start-up would not find it. seed
    // leaves no entry in prefs.writes, so that list holds only what the game stores itself. With 0
    // the key stays absent, as on a first run.
    if (stored != 0) prefs.seed("isave", stored);
    load(stage(markers, cena3));
    frames(1);
  }
  te::Object& player() { return obj("Player"); }
  Salvar& salvar() { return comp<Salvar>("Salvar"); }
  // With y and z at 0 the distance to a marker from stage() is simply the difference in x.
  void putPlayerAt(float x) { player().setPosition(te::Vec3(x, 0, 0)); }
};

TEST(Checkpoints, StartUpPutsThePlayerOnTheStoredMarkerOfHisStage) {
  struct Case {
    const char* name;
    int stored;
    bool cena3;
    float x;    // where the player is after start-up
    int isave;  // what the stage goes on with
  };
  // A number the game never writes counts as no checkpoint (else it would
  // stop every later marker); 10 to 12 in stage 1 are the game's own numbers.
  const Case cases[] = {
      {"nothing stored", 0, false, -50, 0},
      {"stage-1 marker in stage 1", 5, false, 50, 5},
      {"stage-1 marker in stage 3", 9, true, 90, 9},
      {"stage-3 marker in stage 3", 11, true, 110, 11},
      {"marker 3 in stage 1", 3, false, 30, 3},
      {"checkpoint 12 in stage 3", 12, true, 120, 12},
      {"stage-3 marker in stage 1: nobody moves", 11, false, -50, 11},
      {"the last marker", Salvar::kMarkers, true, 10.f * Salvar::kMarkers, Salvar::kMarkers},
      {"past the last marker", Salvar::kMarkers + 1, true, -50, 0},
      {"a later stage-1 marker in stage 1", 21, false, 210, 21},
      {"a stage-3 marker placed later in play than its number", 17, true, 170, 17},
      {"far past it, stage 1", 99, false, -50, 0},
      {"the largest number", INT32_MAX, true, -50, 0},
      {"a negative number", -4, true, -50, 0},
      {"the smallest number", INT32_MIN, false, -50, 0},
  };
  for (const Case& c : cases) {
    // The static members outlive the world of the previous case, so they are reset before the next
    // Stage is built, and Jogador::vivo is set after the reset.
    te::resetSharedState();
    Jogador::vivo = false;  // nothing is taken after start-up
    Stage s(c.cena3, allMarkers(), c.stored);
    EXPECT_FLOAT_EQ(s.player().position().x, c.x) << c.name;
    EXPECT_EQ(Salvar::isave, c.isave) << c.name;
    EXPECT_FALSE(s.obj("aviso").activeSelf()) << c.name << ": the confirmation starts closed";
    // An unknown number is dropped in memory only: with 99 stored, Salvar::isave becomes 0, but
    // start-up writes nothing back.
    EXPECT_TRUE(s.prefs.writes.empty()) << c.name;
  }
}

TEST(Checkpoints, StartUpWithAMissingMarkerLeavesThePlayerWhereHeIs) {
  Jogador::vivo = true;
  // Marker 2 is stored but absent from the scene. The player stays at -50, 60 away from marker 1,
  // so although he is alive nothing is taken and the number 2 is kept.
  Stage s(false, {{1, 10.f}, {3, 30.f}}, 2);
  EXPECT_FLOAT_EQ(s.player().position().x, -50);
  EXPECT_EQ(Salvar::isave, 2);
}

TEST(Checkpoints, MarkersAreTakenUpwardInOrderByTheLivingPlayer) {
  struct Case {
    const char* name;
    bool cena3;
    std::map<int, float> markers;
    int stored;
    bool alive;
    float x;  // where the player stands for one frame
    Writes writes;
    int isave;
  };
  // The reach is 3: at x 13 marker 1 is exactly 3 away and is taken, at 13.01 it is not. With
  // markers at 10 and 12 and the player at 11, both are 1 away and are taken in the same frame,
  // the second one counting from the first.
  const Case cases[] = {
      {"first marker", false, allMarkers(), 0, true, 10, {{"isave", 1}}, 1},
      {"reach is inclusive", false, allMarkers(), 0, true, 13, {{"isave", 1}}, 1},
      {"just out of reach", false, allMarkers(), 0, true, 13.01f, {}, 0},
      {"back at a lower marker", false, allMarkers(), 4, true, 20, {}, 4},
      {"at the marker taken", false, allMarkers(), 4, true, 40, {}, 4},
      {"ahead: the ones between are skipped", false, allMarkers(), 2, true, 50, {{"isave", 5}}, 5},
      {"two in reach: both, in order", false, {{1, 10}, {2, 12}, {3, 30}}, 0, true, 11, {{"isave", 1}, {"isave", 2}}, 2},
      {"two in reach, listed from the higher", false, {{4, 12}, {3, 10}}, 0, true, 11, {{"isave", 3}, {"isave", 4}}, 4},
      {"dead: nothing", false, allMarkers(), 0, false, 10, {}, 0},
      {"stage 1 ignores stage-3 markers", false, allMarkers(), 0, true, 100, {}, 0},
      {"stage 3 ignores stage-1 markers", true, allMarkers(), 0, true, 30, {}, 0},
      {"stage 1 after a stage-3 marker takes none", false, allMarkers(), 11, true, 90, {}, 11},
      {"stage 1 after a number never written takes the first", false, allMarkers(), 99, true, 10, {{"isave", 1}}, 1},
      {"stage 3 after a negative number", true, allMarkers(), -1, true, 100, {{"isave", 10}, {"fazeatual1", 3}}, 10},
      {"stage-3 marker: the stage is stored after the marker", true, allMarkers(), 9, true, 110,
       {{"isave", 11}, {"fazeatual1", 3}}, 11},
      // Stage 1's later markers come between its 7 and 8 in play, whatever their numbers.
      {"after 7, a later-numbered marker", false, allMarkers(), 7, true, 200, {{"isave", 20}}, 20},
      {"after it, 8", false, allMarkers(), 20, true, 80, {{"isave", 8}}, 8},
      {"after 8, the later-numbered one is passed by", false, allMarkers(), 8, true, 200, {}, 8},
      // Stage 1's last marker stores no stage: the next launch starts in stage 1 at it.
      {"the last stage-1 marker stores no stage", false, allMarkers(), 8, true, 90, {{"isave", 9}}, 9},
      {"two in reach: in play order, not number", false, {{8, 12}, {21, 10}}, 7, true, 11,
       {{"isave", 21}, {"isave", 8}}, 8},
      {"stage 3 after a later stage-1 marker", true, allMarkers(), 25, true, 100, {{"isave", 10}, {"fazeatual1", 3}},
       10},
      {"stage-3 markers two in reach", true, {{10, 10}, {11, 12}, {12, 60}}, 0, true, 11,
       {{"isave", 10}, {"fazeatual1", 3}, {"isave", 11}, {"fazeatual1", 3}}, 11},
  };
  for (const Case& c : cases) {
    te::resetSharedState();
    Jogador::vivo = c.alive;
    Stage s(c.cena3, c.markers, c.stored);
    // He is moved only after construction, because start-up puts him on the stored marker and
    // would override an earlier position.
    s.putPlayerAt(c.x);
    s.frames(1);
    EXPECT_EQ(s.prefs.writes, c.writes) << c.name;
    EXPECT_EQ(Salvar::isave, c.isave) << c.name;
    // Where nothing is taken the store must still hold the seeded number, or read as 0 if none was
    // seeded.
    EXPECT_EQ(s.prefs.getInt("isave"), c.writes.empty() ? c.stored : c.isave) << c.name;
    if (c.cena3 && !c.writes.empty()) {
      // The static copy has to follow the stored fazeatual1, not just the preference.
      EXPECT_EQ(Naoapaga::fazeatual, 3) << c.name;
    }
  }
}

// Markers inside a moved group count by their world positions, for the reach
// and for the placement, and the placement keeps the player's orientation.
TEST(Checkpoints, MarkersCountWhereTheyStandInTheWorld) {
  const char* scene = R"({"objects": [
    {"name": "Player", "position": [-50, 0, 0], "rotation": [0, 90, 0]},
    {"name": "Grupo", "position": [100, 2, 0], "rotation": [0, 0, 0], "children": [
      {"name": "save1", "position": [10, 0, 0], "rotation": [0, 45, 0]},
      {"name": "save2", "position": [20, 0, 0]}]},
    {"name": "Salvar", "components": [{"type": "Salvar", "jogador": "@Player",
      "save1": "@Grupo/save1", "save2": "@Grupo/save2"}]}
  ]})";
  FlowWorld w;
  // With 1 stored, start-up places the player on save1, whose world position is (100 + 10, 2, 0).
  w.prefs.seed("isave", 1);
  Jogador::vivo = true;
  w.load(scene);
  w.frames(1);
  te::Object& player = w.obj("Player");
  EXPECT_EQ(player.position(), te::Vec3(110, 2, 0)) << "placed on the marker's world position";
  // His 90 degree turn sends (0, 0, 1) to (1, 0, 0). The marker's 45 degrees would give about
  // (0.71, 0, 0.71), which is 0.77 off and far beyond the tolerance.
  EXPECT_NEAR(te::distance(player.transformDirection({0, 0, 1}), te::Vec3(1, 0, 0)), 0, 1e-5)
      << "facing as before, not as the marker";
  // Measured against save2's local (20, 0, 0) he would be only 2 away and within reach, so a check
  // using local positions would wrongly take it here.
  player.setPosition(te::Vec3(20, 2, 0));  // on the marker's local position: 100 from it
  w.frames(1);
  EXPECT_EQ(Salvar::isave, 1);
  // save2 is at 120 in the world, 2.5 away and so within reach.
  player.setPosition(te::Vec3(117.5f, 2, 0));
  w.frames(1);
  EXPECT_EQ(Salvar::isave, 2);
}

TEST(Checkpoints, AMarkerIsTakenOnceAndAgainOnlyAfterAReset) {
  Jogador::vivo = true;
  Stage s(false);
  s.putPlayerAt(20);
  s.frames(3);
  // Three frames on the same marker give a single write.
  EXPECT_EQ(s.prefs.writes, (Writes{{"isave", 2}}));
  s.salvar().LinkeRestaura();
  // The reset writes its own zeros; clearing them leaves only the marker taken again. The player
  // has not moved and is still alive, so one frame is enough.
  s.prefs.writes.clear();
  s.frames(1);
  EXPECT_EQ(s.prefs.writes, (Writes{{"isave", 2}})) << "after the reset the marker counts again";
}

TEST(Checkpoints, TheConfirmationOpensAndClosesWithoutTouchingTheProgress) {
  Stage s(false, allMarkers(), 3);
  s.salvar().Aviso();
  EXPECT_TRUE(s.obj("aviso").activeSelf());
  s.salvar().FechaAviso();
  EXPECT_FALSE(s.obj("aviso").activeSelf());
  EXPECT_EQ(Salvar::isave, 3);
  EXPECT_TRUE(s.prefs.writes.empty());
}

TEST(Checkpoints, DeletingWhilePausedKillsThePlayerAndResetsTheStage) {
  for (bool cena3 : {false, true}) {
    te::resetSharedState();
    Jogador::vivo = true;
    // Each stage starts from one of its own markers, 11 for stage 3 and 4 for stage 1, so there is
    // progress to delete.
    Stage s(cena3, allMarkers(), cena3 ? 11 : 4);
    // These three settings share the store with the progress. They are seeded so that a reset
    // which emptied the whole store would fail the checks below.
    s.prefs.seed("i", 1);
    s.prefs.seed("isom", 1);
    s.prefs.seed("igraficos", 1);
    s.prefs.seed("fazeatual1", 3);
    Jogador::fazeatual = cena3 ? 3 : 1;
    Naoapaga::fazeatual = 3;
    Pausa::pausado = true;
    s.salvar().Aviso();
    s.salvar().Apaga();
    EXPECT_FALSE(s.obj("aviso").activeSelf());
    EXPECT_FALSE(Jogador::vivo);
    EXPECT_FALSE(Pausa::pausado) << "the pause menu closes";
    EXPECT_EQ(Jogador::fazeatual, 1) << "the restart goes to scene 1";
    EXPECT_EQ(Naoapaga::fazeatual, 0);
    EXPECT_EQ(Salvar::isave, 0);
    // No frame runs after Apaga, so these effects come from the call itself. The keys are set to 0
    // rather than removed, isave first.
    EXPECT_EQ(s.prefs.writes, (Writes{{"isave", 0}, {"fazeatual1", 0}}));
    EXPECT_EQ(s.prefs.getInt("i"), 1);
    EXPECT_EQ(s.prefs.getInt("isom"), 1);
    EXPECT_EQ(s.prefs.getInt("igraficos"), 1);
    EXPECT_TRUE(s.platform.openedUrls.empty());
  }
}

TEST(Checkpoints, RateAndStartOverInStage3GoesOnPlaying) {
  Jogador::vivo = true;
  Stage s(true, allMarkers(), 10);
  Jogador::fazeatual = 3;
  Naoapaga::fazeatual = 3;
  Pausa::pausado = true;
  s.salvar().Aviso();
  // Unlike Apaga, this opens the store page and leaves the player alive, the game paused and the
  // panel open; only the progress is reset.
  s.salvar().LinkeRestaura();
  EXPECT_EQ(s.platform.openedUrls, (std::vector<std::string>{kStorePage}));
  EXPECT_TRUE(Jogador::vivo);
  EXPECT_TRUE(Pausa::pausado);
  EXPECT_TRUE(s.obj("aviso").activeSelf());
  EXPECT_EQ(Jogador::fazeatual, 1) << "a later death restarts scene 1";
  EXPECT_EQ(s.prefs.writes, (Writes{{"isave", 0}, {"fazeatual1", 0}}));
  // Reaching a stage-3 marker afterwards still makes stage 3 the one to resume.
  s.prefs.writes.clear();
  s.putPlayerAt(100);
  // Pausa::pausado is still true, so the marker check does not wait for the pause to end. With
  // isave back at 0, marker 10 counts as new.
  s.frames(1);
  EXPECT_EQ(s.prefs.writes, (Writes{{"isave", 10}, {"fazeatual1", 3}}));
}

TEST(Checkpoints, RateOpensTheStorePageOnly) {
  Stage s(false, allMarkers(), 2);
  s.salvar().Link();
  EXPECT_EQ(s.platform.openedUrls, (std::vector<std::string>{kStorePage}));
  EXPECT_TRUE(te::isOpenableUrl(s.platform.openedUrls[0]));
  EXPECT_TRUE(s.prefs.writes.empty());
  EXPECT_EQ(Salvar::isave, 2);
}

TEST(Checkpoints, EmptyReferencesDoNothing) {
  FlowWorld w;
  w.prefs.seed("isave", 3);
  // Alive, so that the marker check is not skipped merely because he is dead and really meets the
  // empty references.
  Jogador::vivo = true;
  w.load(R"({"objects": [{"name": "Salvar", "components": [{"type": "Salvar"}]}]})");
  w.frames(2);
  Salvar& s = w.comp<Salvar>("Salvar");
  s.Aviso();
  s.FechaAviso();
  s.Apaga();
  // Apaga resets the progress even with no player or panel to act on, and the two frames and the
  // panel calls before it write nothing.
  EXPECT_EQ(w.prefs.writes, (Writes{{"isave", 0}, {"fazeatual1", 0}}));
}

}  // namespace
