// The include check of the source tree's floors (scripts/check-layers): the
// real tree passes, and small trees that break the rule one way each are
// reported with the file and line at fault.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>

#include "support.h"

namespace {

// Outcome of one checker run. The status stays -1 when the command could not be started or was
// ended by a signal, so it matches neither the 0 nor the 1 the tests expect.
struct Result {
  int status = -1;
  std::string out;
};

// Runs the script through the shell and gathers all it prints. Standard error is merged into the
// output, so a Python traceback shows up in the failure message. The tree's path stands between
// single quotes: it may hold spaces but no single quote.
Result checkLayers(const std::string& tree) {
  Result r;
  std::string cmd = "python3 " + std::string(TRESSIDOR_CHECK_LAYERS) + " '" + tree + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  // The buffer sets no limit on the output: fgets hands over at most 511 characters at a time, and
  // a longer line is joined again piece by piece.
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  // pclose waits for the child and gives a wait status, not the exit code, so the code has to be
  // unpacked before it can be compared with 1.
  int s = pclose(p);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

// Core at the bottom, the scene layer on it, then physics and render side by
// side on the scene layer; two game subsystems share a floor on top.
const char* const kCmake = R"(
tressidor_library(te_core src/engine/core m)
tressidor_library(te_scene src/engine/scene te_core)
tressidor_library(te_physics src/engine/physics te_scene PkgConfig::BULLET)
tressidor_library(te_render src/engine/render te_scene
  PkgConfig::EPOXY)  # a call over two lines
tressidor_group(engine te_physics te_render)
tressidor_library(game_a src/game/a engine)
tressidor_library(game_b src/game/b engine)
tressidor_shared_floor(game_a game_b)
# tressidor_library(te_old src/engine/old te_core) is only a comment
)";

// Every file includes what its floor may: its own headers, and those below.
const std::map<std::string, std::string> kCleanTree = {
    {"src/engine/core/world.h", "#pragma once\n#include <vector>\n"},
    {"src/engine/core/world.cpp", "#include \"engine/core/world.h\"\n"},
    {"src/engine/scene/loader.h", "#pragma once\n#include \"engine/core/world.h\"\n"},
    {"src/engine/physics/body.cpp", "#include \"engine/scene/loader.h\"\n#include \"engine/core/world.h\"\n"},
    {"src/engine/render/mesh.h", "#pragma once\n#include \"engine/core/world.h\"\n"},
    {"src/game/a/jump.cpp", "#include \"engine/render/mesh.h\"\n#include \"game/b/box.h\"\n"},
    {"src/game/b/box.h", "#pragma once\n#include \"game/a/jump.h\"\n#include \"local.h\"\n"},
    {"src/game/a/jump.h", "#pragma once\n"},
};

// Lays out a source tree for the checker. The folder is emptied first, since a file left from an
// earlier run would be checked too. Each tree gets the same kCmake, so trees differ only in their
// sources.
void writeTree(const std::filesystem::path& dir, const std::map<std::string, std::string>& files) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The unnamed stream closes at the end of the statement, which puts the text on disk before the
  // checker's process reads it.
  std::ofstream(dir / "CMakeLists.txt") << kCmake;
  for (const auto& [path, text] : files) {
    // An ofstream creates no folders, and a breach may name one the clean tree lacks, such as
    // src/engine/audio.
    std::filesystem::create_directories((dir / path).parent_path());
    std::ofstream(dir / path) << text;
  }
}

TEST(Layers, TheGamesTreeHasNoUpwardIncludeAndNoFileOutsideALibrary) {
  Result r = checkLayers(TRESSIDOR_SOURCE_DIR);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

// The control for the breaches below: as kCleanTree gives no report, a report there comes from the
// one file changed. It also covers game_a and game_b including each other on their shared floor.
TEST(Layers, ATreeThatKeepsToItsFloorsPasses) {
  auto dir = testutil::scratchDir("layers_clean");
  writeTree(dir, kCleanTree);
  Result r = checkLayers(dir.string());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

// One change to kCleanTree and the whole output it must cause, without the final newline.
struct Breach {
  const char* name;
  const char* file;
  const char* text;
  const char* report;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Breach's namespace.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const Breach& b, std::ostream* os) { *os << b.name; }

class LayersBreach : public ::testing::TestWithParam<Breach> {};

TEST_P(LayersBreach, IsReportedWithTheFileAndLine) {
  const Breach& b = GetParam();
  auto files = kCleanTree;
  // Overwrites a file of the clean tree or adds one: core/world.cpp leaves eight files,
  // audio/mixer.cpp makes nine.
  files[b.file] = b.text;
  auto dir = testutil::scratchDir(std::string("layers_") + b.name);
  writeTree(dir, files);
  Result r = checkLayers(dir.string());
  EXPECT_EQ(r.status, 1) << r.out;
  // Python also exits with 1 on an uncaught exception, so the exact text is what proves the breach
  // was found, and found once.
  EXPECT_EQ(r.out, std::string(b.report) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Layers, LayersBreach,
    ::testing::Values(
        Breach{"core_reaches_up", "src/engine/core/world.cpp",
               "#include \"engine/core/world.h\"\n\n#include \"engine/scene/loader.h\"\n",
               "src/engine/core/world.cpp:3: includes \"engine/scene/loader.h\" of te_scene, which te_core does not "
               "stand on"},
        Breach{"header_reaches_up", "src/engine/scene/loader.h",
               "#pragma once\n  #  include \"engine/render/mesh.h\"\n",
               "src/engine/scene/loader.h:2: includes \"engine/render/mesh.h\" of te_render, which te_scene does not "
               "stand on"},
        Breach{"up_by_a_relative_path", "src/engine/core/world.cpp",
               "#include \"world.h\"\n#include \"../scene/loader.h\"\n",
               "src/engine/core/world.cpp:2: includes \"../scene/loader.h\" of te_scene, which te_core does not "
               "stand on"},
        Breach{"sideways_to_a_module_beside", "src/engine/physics/body.cpp",
               "#include \"engine/scene/loader.h\"\n#include \"engine/render/mesh.h\"\n",
               "src/engine/physics/body.cpp:2: includes \"engine/render/mesh.h\" of te_render, which te_physics does "
               "not stand on"},
        Breach{"engine_reaches_the_game", "src/engine/render/mesh.h", "#pragma once\n#include \"game/a/jump.h\"\n",
               "src/engine/render/mesh.h:2: includes \"game/a/jump.h\" of game_a, which te_render does not stand on"},
        Breach{"folder_without_a_library", "src/engine/audio/mixer.cpp", "#include \"engine/core/world.h\"\n",
               "src/engine/audio/mixer.cpp: belongs to no library"},
        Breach{"subfolder_of_a_module", "src/engine/render/passes/sky.cpp", "#include \"engine/render/mesh.h\"\n",
               "src/engine/render/passes/sky.cpp: belongs to no library"},
        Breach{"commented_out_library", "src/engine/old/old.cpp", "",
               "src/engine/old/old.cpp: belongs to no library"}),
    [](const ::testing::TestParamInfo<Breach>& i) { return std::string(i.param.name); });

}  // namespace
