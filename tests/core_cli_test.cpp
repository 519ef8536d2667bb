// The game binary's command line, run as a separate process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/one_line.h"
#include "engine/platform/platform.h"
#include "engine/scene/json.h"
#include "scenario.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// What one run left behind. The status is the exit code, or -1 if the shell did not exit normally.
// A game killed by a signal shows as -1 or as a code above 128, so it cannot be mistaken for the
// 0, 1 or 2 the tests expect.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// The tests reach the game through its command line, exit code and files. Scenes, scripts,
// captured output and the game's own data go into a scratch folder that lasts for one test.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the running test, so two tests of this suite do not share files.
    dir = testutil::scratchDir(std::string("cli_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the game with `args` (already shell-quoted by the test) and no display.
  Outcome run(const std::string& args) { return run("", args); }
  // The same with variables set for the game (`env`: "NAME=value ...").
  Outcome run(const std::string& env, const std::string& args) {
    std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    // The display variables are removed first and `env` is applied after, so a test can set
    // SDL_VIDEODRIVER again. XDG_DATA_HOME keeps settings inside the scratch folder. `args`
    // reaches the shell unquoted, which lets a test build odd bytes with printf; paths in it must
    // bring their own quotes.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME='" + dir.string() + "' " +
                      env + " '" + std::string(TRESSIDOR_BINARY) + "' " + args + " >'" + out + "' 2>'" + err +
                      "' </dev/null";
    int rc = std::system(cmd.c_str());
    Outcome r;
    // std::system returns a wait status, not an exit code: an exit with 2 has to be unpacked
    // before it compares equal to 2.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }
  // A file that cannot be opened reads as an empty string, so a missing trace shows up as zero
  // lines and not as an error of its own.
  static std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string write(const std::string& name, const std::string& text) {
    std::string p = (dir / name).string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is handed to the game. A folder in `name` must already exist.
    std::ofstream(p) << text;
    return p;
  }
  static std::string data(const std::string& name) { return std::string(TRESSIDOR_TEST_DATA) + "/" + name; }
  fs::path dir;
};

TEST_F(Cli, RunsASceneFileAndTracesEveryFrame) {
  std::string trace = (dir / "t.jsonl").string();
  // The watch list names one object the scene has and one it lacks, to pin down how both appear in
  // the trace.
  Outcome r = run("--headless --scene-file '" + data("doc_example.json") + "' --frames 30 --trace '" + trace +
              "' --watch Crate,Nobody");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(slurp(trace));
  int n = 0;
  // Each line is a JSON document of its own. Counting in the loop header gives the expected frame
  // number, which starts at 0.
  for (std::string line; std::getline(lines, line); ++n) {
    te::JsonValue v;
    te::JsonError e;
    ASSERT_TRUE(te::parseJson(line, v, e)) << line;
    EXPECT_EQ(v.find("frame")->number, n);
    EXPECT_EQ(v.find("scene")->string, "doc_example");
    // The dot is part of the key: these values sit flat in the frame's object, not in a nested
    // one.
    ASSERT_NE(v.find("Jogador.vivo"), nullptr);
    EXPECT_EQ(v.find("Jogador.fazeatual")->number, 1);
    const te::JsonValue* w = v.find("watch");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->find("Crate")->find("active")->boolean);
    EXPECT_EQ(w->find("Crate")->find("position")->items.size(), 3u);
    // An unknown name still gets an entry, set to null, so a reader can tell an absent object from
    // one that was not watched.
    EXPECT_TRUE(w->find("Nobody")->isNull());
  }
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
  // One second is 60 steps by default, and one in ten is written: 60 / 10 = 6.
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
    // A new file name for each case makes the path in the message belong to this case alone.
    std::string file = write("bad" + std::to_string(i++) + ".json", c.text);
    std::string trace = (dir / "never.jsonl").string();
    Outcome r = run("--headless --frames 5 --scene-file '" + file + "' --trace '" + trace + "'");
    EXPECT_EQ(r.status, 1) << c.text;
    // rfind with position 0 can match only at the start, so this tests a prefix: the message must
    // begin with the file's path, with no program name before it.
    EXPECT_EQ(r.err.rfind(file + c.expect, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The scene has to be loaded before the trace is opened, or a failed run would leave an empty
    // file behind.
    EXPECT_FALSE(fs::exists(trace)) << "nothing starts on a broken scene";
  }
}

// A wrong command line exits with 2, which a calling script can tell from the 1 of a scene that
// cannot be loaded.
TEST_F(Cli, BadOptionsSayWhatIsWrongAndPointToHelp) {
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
      // What was typed is echoed escaped, on one line.
      {"\"$(printf -- '--bo\\ngus')\"", "unknown option '--bo\\ngus'"},
      {"\"$(printf -- '--x\\033[2J')\"", "unknown option '--x\\x1b[2J'"},
  };
  for (const auto& c : cases) {
    // The shell expands these arguments, so the printf cases hand the game a real line break and a
    // real escape byte. The expected text has them spelled out as \n and \x1b.
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err.rfind(std::string("tressidor: ") + c.error, 0), 0u) << c.args << " -> " << r.err;
    // Two line ends: the error itself and the hint that follows. An unescaped line break in the
    // echoed option would make it three.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    EXPECT_NE(r.err.find("\ntry 'tressidor --help'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("usage:"), std::string::npos) << r.err;
  }
  Outcome help = run("--help");
  // Help that was asked for is a success and goes to standard output, whereas errors go to
  // standard error.
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST_F(Cli, BadScriptStopsTheRunBeforeItStarts) {
  const struct {
    // These are std::string because one script holds a NUL. It is built with an explicit length of
    // 7, since a plain literal would stop at the NUL after four characters.
    std::string text, error;  // the error after "FILE:"
  } cases[] = {
      {"0 hold D\n1 fly away\n", "2: unknown verb 'fly'"},
      // What the message quotes is escaped: a NUL once cut it, an escape sequence acted on the terminal.
      {std::string("1 fl\0y\n", 7), "1: unknown verb 'fl\\x00y'"},
      {"1 \x1b[2Jfly\n", "1: unknown verb '\\x1b[2Jfly'"},
      // A section waiting for a scene that does not exist would never run.
      {"0 hold D\nfrom Nowhere\n1 hold D\n", "2: from: no scene named 'Nowhere'"},
  };
  for (const auto& c : cases) {
    std::string script = write("s.txt", c.text);
    Outcome r = run("--headless --frames 5 --scene-file '" + data("doc_example.json") + "' --script '" + script + "'");
    EXPECT_EQ(r.status, 2) << c.error;
    // The whole output is compared, so the message must be the one line with the script's path and
    // line number and nothing more.
    EXPECT_EQ(r.err, script + ":" + c.error + "\n");
  }
  // A section for a scene that exists is fine.
  std::string script = write("s.txt", "0 hold D\nfrom 1\n1 hold D\n");
  // Five frames are about 0.08 s, far short of the section's one second mark, so this shows that
  // the section is accepted, not that it plays.
  Outcome ok = run("--headless --frames 5 --scene-file '" + data("doc_example.json") + "' --script '" + script + "'");
  EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST_F(Cli, ScriptsAndScenesMustBeRegularFiles) {
  fs::create_directories(dir / "folder");
  std::string fifo = (dir / "fifo").string();
  // If the FIFO were not created, the cases using it would quietly test a missing file instead.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string folder = (dir / "folder").string(), scene = data("doc_example.json");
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
  // A plain file stands where a folder is needed, so "plain/sub" cannot be created under it.
  write("plain", "x");
  // Here the data folder itself is fine, but a folder occupies the name of the settings file.
  fs::create_directories(dir / "data" / "preferences");
  const struct {
    std::string dataDir, says;
  } cases[] = {
      {(dir / "plain" / "sub").string(), "tressidor: cannot save settings in '" + (dir / "plain" / "sub").string()},
      {(dir / "data").string(), "tressidor: settings file '" + (dir / "data" / "preferences").string() + "' is a folder"},
  };
  for (const auto& c : cases) {
    Outcome r = run("--headless --frames 3 --scene-file '" + scene + "' --data-dir '" + c.dataDir + "'");
    // Unlike a broken scene or script, unusable settings do not change the exit code: the run
    // completes and a single line tells of the trouble.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(Cli, UnknownSceneNameExitsOne) {
  // The name is looked up among the game's own scenes; no file is involved, so the message carries
  // no path or line.
  Outcome r = run("--headless --frames 1 --scene NoSuchStage");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no scene named 'NoSuchStage'"), std::string::npos);
}

TEST_F(Cli, WithoutADisplayTheWindowedGameSaysHowToRun) {
  // Without --headless the game wants a window, and run() has taken the display variables away.
  // The single line must name both ways out: --headless and the offscreen driver.
  Outcome r = run("--frames 1 --scene-file '" + data("doc_example.json") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--headless"), std::string::npos);
  EXPECT_NE(r.err.find("offscreen"), std::string::npos);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(Cli, ScriptQuitEndsTheRun) {
  // No --frames or --seconds is given, so this quit is what ends the run; if it were ignored the
  // test would hang.
  std::string script = write("q.txt", "0.5 quit\n");
  std::string trace = (dir / "t.jsonl").string();
  Outcome r = run("--headless --scene-file '" + data("doc_example.json") + "' --script '" + script + "' --trace '" +
              trace + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(slurp(trace));
  int n = 0;
  for (std::string line; std::getline(lines, line);) ++n;
  // Half a second is 30 frames, plus the one in which the quit takes effect. The margin of 1
  // allows for rounding of the time.
  EXPECT_NEAR(n, 31, 1);
}

// No file the run writes may replace one it reads, whatever its spelling;
// the refusal comes before any output is opened, so the inputs (and a file
// already at an output's place) are left byte for byte as they were.
TEST_F(Cli, AnOutputNamingAnInputIsRefusedAndTheInputsStayAsTheyWere) {
  const std::string script = write("my.script", "include part.script\n0.2 hold D\n0.6 release D\n");
  const std::string part = write("part.script", "0.1 press Space\n");
  // A copy of the scene is used because the cases name it as an output, and the shared test data
  // must not be what gets overwritten if a check fails.
  const std::string scene = write("scene.json", slurp(data("doc_example.json")));
  const std::string kept = write("kept.txt", "was here\n");
  fs::create_directories(dir / "d");
  const std::string prefs = write("d/preferences", "tressidor-preferences 1\ni 1\nisave 3\nend 2\n");
  // The hard link and the symbolic link reach the script by other names. Comparing paths as text
  // would miss them, so the check has to recognise the file itself.
  fs::create_hard_link(script, dir / "hard.script");
  fs::create_symlink(script, dir / "soft.script");
  const std::string files[] = {script, part, scene, kept, prefs};
  std::vector<std::string> before;
  // The contents are remembered before the first run, and each later comparison is against these,
  // so damage done by one case cannot become the next one's baseline.
  for (const auto& f : files) before.push_back(slurp(f));

  // The data folder is the one holding the prepared preferences file, which makes that file an
  // input of the run too.
  const std::string base = "--headless --frames 30 --data-dir '" + (dir / "d").string() + "' --scene-file '" + scene + "'";
  const std::string withScript = base + " --script '" + script + "'";
  const struct {
    std::string args, says;
  } cases[] = {
      {withScript + " --record '" + script + "'", "--record would overwrite the --script it plays"},
      {withScript + " --record '" + (dir / "." / "my.script").string() + "'", "is the --script file"},
      {withScript + " --record '" + (dir / "hard.script").string() + "'", "is the --script file"},
      {withScript + " --trace '" + (dir / "soft.script").string() + "'", "is the --script file"},
      {withScript + " --trace '" + part + "'", "is a script the --script file includes"},
      {withScript + " --trace '" + scene + "'", "is the scene file"},
      {withScript + " --record '" + prefs + "'", "is the preferences file"},
      {withScript + " --trace '" + kept + "' --record '" + (dir / "." / "kept.txt").string() + "'",
       "is also the --record file"},
      {base + " --script '" + (dir / "missing.script").string() + "' --record '" + kept + "'",
       "cannot read the script: no such file"},
  };
  for (const auto& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << " -> " << r.err;
    // A message starting with an option's name is a command line error and brings the help hint,
    // so it has two lines. The others, found while checking files, have one.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.says[0] == '-' ? 2 : 1) << r.err;
    // All five files are compared after each case, not just the one named, since the refusal has
    // to come before any output is opened. In the last case the script is missing, and kept.txt
    // must still hold its text.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(slurp(files[i]), before[i]) << c.args << ": " << files[i];
  }
  // The same outputs elsewhere are written.
  const std::string trace = (dir / "t.jsonl").string(), record = (dir / "r.script").string();
  // The same inputs with harmless output paths must work, or a game that refused everything would
  // pass the cases above.
  Outcome r = run(withScript + " --trace '" + trace + "' --record '" + record + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string traced = slurp(trace);
  EXPECT_EQ(std::count(traced.begin(), traced.end(), '\n'), 30);
  // The recording closes with a quit, so playing it back ends as the original run did.
  EXPECT_NE(slurp(record).find("quit"), std::string::npos);
}

// A write that fails (a full disk; /dev/full stands for one) is a failure:
// the run ends, exits 2 and says in one line which file could not be written.
TEST_F(Cli, FailedWritesExitNonZeroNamingTheFile) {
  const std::string scene = data("doc_example.json");
  // /dev/full opens without trouble and fails on writing, so checking the open alone would miss
  // it. A buffered writer may learn of the failure only on flushing or closing, which matters for
  // the short recording.
  const struct {
    std::string args;
  } cases[] = {
      {"--headless --frames 600 --trace /dev/full"},
      {"--headless --frames 600 --record /dev/full --script '" + write("s.script", "0.1 hold D\n") + "'"},
  };
  for (const auto& c : cases) {
    Outcome r = run(c.args + " --scene-file '" + scene + "'");
    EXPECT_EQ(r.status, 2) << c.args << ": " << r.err;
    // An exact match: a second complaint about the same file, for instance from closing it, would
    // fail here.
    EXPECT_EQ(r.err, "tressidor: /dev/full: cannot write: No space left on device\n") << c.args;
  }
}

// The same for the picture of the last frame, which is drawn offscreen (a
// GL context: the suite's name says it draws).
class CliRender : public Cli {};

TEST_F(CliRender, AScreenshotIsWrittenWholeOrItsFailureNamesTheFile) {
  const std::string scene = data("doc_example.json");
  // These are set after run() has cleared the display variables, so drawing works without a screen
  // and sound without a device.
  const std::string env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";
  // The folder "none" is not created, so here the open fails, whereas /dev/full fails on the
  // write.
  const std::string nowhere = (dir / "none" / "s.png").string();
  const struct {
    std::string file, says;
  } cases[] = {
      {"/dev/full", "tressidor: /dev/full: cannot write: No space left on device"},
      {nowhere, "tressidor: " + nowhere + ": cannot write: No such file or directory"},
  };
  for (const auto& c : cases) {
    Outcome r = run(env, "--frames 3 --size 64x48 --screenshot '" + c.file + "' --scene-file '" + scene + "'");
    EXPECT_EQ(r.status, 2) << c.file << ": " << r.err;
    EXPECT_EQ(r.err, c.says + "\n") << c.file;
  }
  // Written whole through a file beside it: a picture over an old one replaces it, and nothing else is left.
  const std::string png = write("s.png", "old");
  Outcome r = run(env, "--frames 3 --size 64x48 --screenshot '" + png + "' --scene-file '" + scene + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  // A PNG begins with a fixed signature of eight bytes: 0x89, the letters PNG, CR, LF, 0x1a and
  // LF.
  EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
  int files = 0;
  // Adds 1 for each entry whose name starts with "s.png", so a leftover such as "s.png.tmp" would
  // bring the count to 2.
  for (const auto& e : fs::directory_iterator(dir)) files += e.path().filename().string().rfind("s.png", 0) == 0;
  EXPECT_EQ(files, 1);
}

// Names that are not UTF-8 (a scene file's name, a watched object's name
// and its text) reach the trace replaced, so every line is valid JSON.
TEST_F(Cli, EveryTraceLineIsValidJsonWhateverTheNamesHold) {
  // 0xff cannot occur in UTF-8 at all, and 0xc3 opens a two-byte character that the bracket does
  // not complete. Each broken byte is to be replaced by itself, and the bracket must survive.
  const std::string bad = "x\xff\xc3(";
  const std::string scene = write("scene" + bad + ".json", R"({"objects":[{"name":")" + bad +
                                                                  R"(","components":[{"type":"TextLabel","text":")" + bad + R"("}]}]})");
  const std::string trace = (dir / "t.jsonl").string();
  Outcome r = run("--headless --frames 3 --scene-file '" + scene + "' --watch '" + bad + "' --trace '" + trace + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(slurp(trace));
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    te::JsonValue v;
    te::JsonError e;
    EXPECT_TRUE(te::parseJson(line, v, e)) << e.message;
    // Parsing alone may let raw bytes through, so the line is also walked character by character.
    // A length of 0 marks an invalid sequence; stopping there also keeps the loop from standing
    // still.
    for (size_t i = 0; i < line.size();) {
      size_t len = te::utf8Sequence(line, i);
      ASSERT_GT(len, 0u) << "line " << n << ", byte " << i << ": " << line;
      i += len;
    }
    ASSERT_NE(v.find("watch"), nullptr) << line;
    // U+FFFD is written as ef bf bd, so the two broken bytes become two of them between the x and
    // the bracket. The key is replaced in the same way as the text, so the watched object is found
    // under its changed name.
    const te::JsonValue* w = v.find("watch")->find("x\xef\xbf\xbd\xef\xbf\xbd(");
    ASSERT_NE(w, nullptr) << line;
    EXPECT_EQ(w->find("text")->string, "x\xef\xbf\xbd\xef\xbf\xbd(");
  }
  EXPECT_EQ(n, 3);
}

}  // namespace

namespace {

// The store page opens in a program the game starts: it must inherit none of
// the files the game writes (it could hold a trace open, or write into it).
TEST(OutputFiles, AProgramTheGameStartsInheritsNoneOfThem) {
  const auto dir = testutil::scratchDir("cloexec");
  tressidor::Options o;
  o.sceneFile = testutil::testData("doc_example.json");
  o.trace = (dir / "t.jsonl").string();
  o.record = (dir / "r.script").string();
  // The scenario runs inside this process, so the trace and recording are open here, where the
  // child process is about to be started.
  testutil::ScenarioRun run("cloexec_run", o, "0.1 hold D\n");
  ASSERT_TRUE(run.started());
  run.seconds(0.2);
  // A file opened the plain way, to show that the child's list does show inherited files.
  const std::string marker = (dir / "inherited.txt").string();
  // Opened without O_CLOEXEC, so this descriptor survives into the started program, which is
  // exactly what the game's own files must not do.
  int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  const std::string out = (dir / "fds.txt").string();
  // The shell lists its own descriptors, $$ being its process number, with the files they lead to.
  // Writing to a .part file and renaming it means that once fds.txt exists it is complete.
  ASSERT_TRUE(te::spawnDetached("sh", {"-c", "ls -l /proc/$$/fd > '" + out + ".part'; mv '" + out + ".part' '" + out + "'"}));
  // The child is detached and cannot be waited for, so its file is polled for: 500 tries of 10 ms,
  // about five seconds at most. The marker's descriptor has to stay open until then.
  for (int i = 0; i < 500 && !fs::exists(out); ++i) ::usleep(10000);
  ::close(fd);
  std::ifstream in(out);
  std::stringstream fds;
  fds << in.rdbuf();
  // This must hold before the next two checks mean anything: if the child never wrote its list,
  // the text would be empty and both absences would pass.
  ASSERT_NE(fds.str().find(marker), std::string::npos) << fds.str();
  EXPECT_EQ(fds.str().find(o.trace), std::string::npos) << fds.str();
  EXPECT_EQ(fds.str().find(o.record), std::string::npos) << fds.str();
  fs::remove_all(dir);
}

}  // namespace
