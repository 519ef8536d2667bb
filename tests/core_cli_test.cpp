// The game binary's command line, run as a separate process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene/json.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// A status of -1 means the process did not exit normally. No test expects that value, so a crash
// cannot pass as a refusal.
struct Outcome {
  int status = -1;
  std::string out, err;
};

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the running test's name, so tests do not find each other's traces,
    // scripts or settings.
    dir = testutil::scratchDir(std::string("cli_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the game with `args` (already shell-quoted by the test) and no display.
  Outcome run(const std::string& args) {
    std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    // Removing the display variables keeps a window from opening even on a desktop, and
    // XDG_DATA_HOME points saved data at the scratch folder. Input comes from /dev/null so that a
    // read ends at once. Paths stand in single quotes and so must not contain one.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME='" + dir.string() + "' '" +
                      std::string(TRESSIDOR_BINARY) + "' " + args + " >'" + out + "' 2>'" + err + "' </dev/null";
    int rc = std::system(cmd.c_str());
    Outcome r;
    // std::system returns a wait status, not an exit code. WEXITSTATUS has a meaning only when
    // WIFEXITED is true.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }
  // A file that cannot be opened gives an empty string, so a missing trace reads as one with no
  // lines.
  static std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string write(const std::string& name, const std::string& text) {
    std::string p = (dir / name).string();
    std::ofstream(p) << text;
    return p;
  }
  static std::string data(const std::string& name) { return std::string(TRESSIDOR_TEST_DATA) + "/" + name; }
  fs::path dir;
};

TEST_F(Cli, RunsASceneFileAndTracesEveryFrame) {
  std::string trace = (dir / "t.jsonl").string();
  // Watches one object that exists and one that does not, to see how the trace shows each.
  Outcome r = run("--headless --scene-file '" + data("doc_example.json") + "' --frames 30 --trace '" + trace +
              "' --watch Crate,Nobody");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(slurp(trace));
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    te::JsonValue v;
    te::JsonError e;
    // Each line has to be a complete JSON value by itself. The asserts stop the test before a
    // failed parse or missing member is used.
    ASSERT_TRUE(te::parseJson(line, v, e)) << line;
    // `n` rises once per line read, so this checks that frames are numbered from 0 without gaps or
    // repeats.
    EXPECT_EQ(v.find("frame")->number, n);
    EXPECT_EQ(v.find("scene")->string, "doc_example");
    ASSERT_NE(v.find("Jogador.vivo"), nullptr);
    EXPECT_EQ(v.find("Jogador.fazeatual")->number, 1);
    const te::JsonValue* w = v.find("watch");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->find("Crate")->find("active")->boolean);
    EXPECT_EQ(w->find("Crate")->find("position")->items.size(), 3u);
    // An unknown object is written as an explicit null and not left out, so every line has the
    // same members.
    EXPECT_TRUE(w->find("Nobody")->isNull());
  }
  // The loop checks nothing when the trace is empty. This count is what catches a missing or short
  // one.
  EXPECT_EQ(n, 30);
}

TEST_F(Cli, TraceEveryNFrames) {
  std::string trace = (dir / "t.jsonl").string();
  Outcome r = run("--headless --scene-file '" + data("doc_example.json") + "' --seconds 1 --trace '" + trace +
              "' --trace-every 10");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(slurp(trace));
  int n = 0;
  for (std::string line; std::getline(lines, line);) ++n;
  // One line per ten frames gives 60 / 10 = 6. An extra line for the end of the run would make it
  // 7.
  EXPECT_EQ(n, 6);  // 60 frames
}

TEST_F(Cli, BrokenScenesExitWithStatusOneAndOneLine) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"{\"objects\": [\n  {\"name\": \"A\" \"tag\": \"x\"}\n]}", ":2: syntax error"},
      {"{\"objects\": [\n  {\"name\": \"A\", \"components\": [{\"type\": \"Flying\"}]}\n]}",
       ":2: object 'A': component 'Flying': unknown component"},
      {"{\"objects\": [\n  {\"name\": \"A\", \"components\": [{\"type\": \"RigidBody\",\n \"mass\": \"heavy\"}]}\n]}",
       ":3: object 'A': component 'RigidBody': field 'mass': expected a number"},
      {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Button\", \"target\": \"@Ghost\"}]}]}",
       ":1: object 'A': component 'Button': field 'target': no object 'Ghost'"},
  };
  int i = 0;
  for (const auto& c : cases) {
    std::string file = write("bad" + std::to_string(i++) + ".json", c.text);
    std::string trace = (dir / "never.jsonl").string();
    Outcome r = run("--headless --frames 5 --scene-file '" + file + "' --trace '" + trace + "'");
    EXPECT_EQ(r.status, 1) << c.text;
    // rfind with position 0 can match at the very start only, so this means "begins with". The
    // other prefix checks in these tests work the same way.
    EXPECT_EQ(r.err.rfind(file + c.expect, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(trace)) << "nothing starts on a broken scene";
  }
}

TEST_F(Cli, BadOptionsSayWhatIsWrongAndPointToHelp) {
  // Several cases are spellings that the C number functions would take: 0x10 is 16, 0x1p-4 is
  // 0.0625, and inf is a number to strtod. The options must refuse them all the same.
  const struct {
    const char* args;
    const char* error;
  } cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"--frames", "option --frames needs a value"},
      {"--frames -1", "--frames needs a whole number"},
      {"--frames 0x10", "--frames needs a whole number"},
      {"--dt 0", "--dt needs seconds"},
      // So small that a 32-bit float frame time is 0: the clock would stand still.
      {"--headless --scene-file x.json --dt 1e-50 --seconds 1", "--dt needs seconds"},
      {"--dt 1e-300", "--dt needs seconds"},
      {"--dt 0x1p-4", "--dt needs seconds"},
      {"--seconds inf", "--seconds needs a number"},
      {"--seconds 1e999", "--seconds needs a number"},
      {"--lang fr", "--lang is en, pt or other"},
      {"--trace-every 0", "--trace-every needs a whole number"},
      {"--scene 1 --scene-file x.json", "--scene and --scene-file cannot be used together"},
      {"--size 10x", "--size needs WIDTHxHEIGHT"},
      {"--headless --screenshot s.png", "--screenshot draws a frame"},
      {"--ads maybe", "--ads is finished, skipped or failed"},
  };
  for (const auto& c : cases) {
    Outcome r = run(c.args);
    // A bad command line exits with 2, a broken scene with 1, so a calling script can tell them
    // apart.
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err.rfind(std::string("tressidor: ") + c.error, 0), 0u) << c.args << " -> " << r.err;
    // Two lines: the error, then the hint. The full usage text stays out, as it would push the
    // error out of sight.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    EXPECT_NE(r.err.find("\ntry 'tressidor --help'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("usage:"), std::string::npos) << r.err;
  }
  // Help that was asked for is a success and goes to standard output, where it can be piped.
  Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST_F(Cli, BadScriptStopsTheRunBeforeItStarts) {
  // The first line is valid, so the 2 in the message shows that lines are counted and that the
  // whole script is read before frame 0.
  std::string script = write("s.txt", "0 hold D\n1 fly away\n");
  Outcome r = run("--headless --frames 5 --scene-file '" + data("doc_example.json") + "' --script '" + script + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind(script + ":2: unknown verb 'fly'", 0), 0u) << r.err;
}

TEST_F(Cli, ScriptsAndScenesMustBeRegularFiles) {
  fs::create_directories(dir / "folder");
  std::string fifo = (dir / "fifo").string();
  // Mode 0600 lets the owner read it, so the refusal has to come from the kind of file and not
  // from its permissions.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string folder = (dir / "folder").string(), scene = data("doc_example.json");
  // The same fault exits with 2 for a script and 1 for a scene. The line number is 0 because no
  // line was ever read.
  const struct {
    std::string args;
    int status;
    std::string error;
  } cases[] = {
      {"--script '" + folder + "' --scene-file '" + scene + "'", 2, folder + ":0: cannot read the script: is a folder"},
      {"--script '" + fifo + "' --scene-file '" + scene + "'", 2, fifo + ":0: cannot read the script: is not a regular"},
      {"--script '" + folder + "/none' --scene-file '" + scene + "'", 2,
       folder + "/none:0: cannot read the script: no such file"},
      {"--scene-file '" + folder + "'", 1, folder + ":0: cannot read the scene: is a folder"},
      {"--scene-file '" + fifo + "'", 1, fifo + ":0: cannot read the scene: is not a regular file"},
  };
  for (const auto& c : cases) {
    // A FIFO nobody writes to would hang a reader that waits for it.
    Outcome r = run("--headless --frames 5 " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << c.args << " -> " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(Cli, TroubleWithTheSettingsFileIsOneLineAndPlayGoesOn) {
  std::string scene = data("doc_example.json");
  // A plain file where a parent folder is needed: "plain/sub" cannot be created under it. The next
  // line sets up the other fault, a folder where the settings file belongs.
  write("plain", "x");
  fs::create_directories(dir / "data" / "preferences");
  const struct {
    std::string dataDir, says;
  } cases[] = {
      {(dir / "plain" / "sub").string(), "tressidor: cannot save settings in '" + (dir / "plain" / "sub").string()},
      {(dir / "data").string(), "tressidor: settings file '" + (dir / "data" / "preferences").string() + "' is a folder"},
  };
  for (const auto& c : cases) {
    Outcome r = run("--headless --frames 3 --scene-file '" + scene + "' --data-dir '" + c.dataDir + "'");
    // Settings are not needed to play, so the run still succeeds and the trouble is a single
    // warning.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(Cli, UnknownSceneNameExitsOne) {
  Outcome r = run("--headless --frames 1 --scene NoSuchStage");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no scene named 'NoSuchStage'"), std::string::npos);
}

TEST_F(Cli, WithoutADisplayTheWindowedGameSaysHowToRun) {
  // The one run here with a valid scene and no --headless. run() has removed the display, so the
  // message must offer both ways on: --headless and the offscreen driver.
  Outcome r = run("--frames 1 --scene-file '" + data("doc_example.json") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--headless"), std::string::npos);
  EXPECT_NE(r.err.find("offscreen"), std::string::npos);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(Cli, ScriptQuitEndsTheRun) {
  // No --frames or --seconds is given, so the script's quit is what ends this run.
  std::string script = write("q.txt", "0.5 quit\n");
  std::string trace = (dir / "t.jsonl").string();
  Outcome r = run("--headless --scene-file '" + data("doc_example.json") + "' --script '" + script + "' --trace '" +
              trace + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(slurp(trace));
  int n = 0;
  for (std::string line; std::getline(lines, line);) ++n;
  // 0.5 s at 60 frames a second is frame 30, and counting from frame 0 makes 31 lines. The
  // tolerance allows for the frame on which the summed time reaches 0.5.
  EXPECT_NEAR(n, 31, 1);
}

}  // namespace
