// Preferences on disk, system language, URL opening.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "engine/platform/platform.h"
#include "engine/platform/preferences.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// Gives each Preferences test its own folder, named after the running test, and deletes it
// afterwards. The tests look at FilePreferences from outside, by building a second object on the
// same path or by listing the folder.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testutil::scratchDir(std::string("prefs_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

using Preferences = TempDir;

// The first object goes out of scope before the second is built, so whatever the second reads must
// have come from the file. isave is set to 7 and then to the smallest int32, and the later value
// has to win.
TEST_F(Preferences, WritesReachTheDiskAndSurviveARestart) {
  std::string path = (dir / "sub" / "preferences").string();
  te::ensureFolder((dir / "sub").string());
  {
    te::FilePreferences p(path);
    EXPECT_EQ(p.getInt("isave"), 0);  // absent reads 0
    p.setInt("isave", 7);
    p.setInt("fazeatual1", 3);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would not give an int constant.
    p.setInt("isave", -2147483647 - 1);
    EXPECT_TRUE(p.lastWriteOk());
  }
  te::FilePreferences again(path);
  EXPECT_EQ(again.getInt("isave"), INT32_MIN);
  EXPECT_EQ(again.getInt("fazeatual1"), 3);
  // No temporary files are left behind.
  int files = 0;
  for (auto& e : fs::directory_iterator(dir / "sub")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// A damaged file must read as wholly empty, not in part: in "bad count" the entry i 1 is well
// formed, yet it is dropped because the end line says 5.
TEST_F(Preferences, DamagedFilesReadAsEmpty) {
  fs::create_directories(dir);
  std::string good = te::FilePreferences::serialize({{"i", 1}, {"isom", 1}});
  // The binary case passes its length, 4, because its text begins with a NUL and would otherwise
  // end there.
  const std::map<std::string, std::string> cases = {
      {"empty", ""},
      {"foreign", "<?xml version=\"1.0\"?><map/>"},
      {"truncated", good.substr(0, good.size() - 6)},
      {"garbage value", "tressidor-preferences 1\ni abc\nend 1\n"},
      {"overflow", "tressidor-preferences 1\ni 99999999999\nend 1\n"},
      {"bad count", "tressidor-preferences 1\ni 1\nend 5\n"},
      {"binary", std::string("\0\x01\x02\xff", 4)},
  };
  for (const auto& [name, text] : cases) {
    std::string path = (dir / name).string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before FilePreferences opens it.
    std::ofstream(path, std::ios::binary) << text;
    te::FilePreferences p(path);
    EXPECT_EQ(p.getInt("i"), 0) << name;
    EXPECT_TRUE(p.values().empty()) << name;
    // Writing over a damaged file gives a good one.
    p.setInt("i", 1);
    // p is still alive here, so setInt must have put the value on disk before it returned, not
    // when p is destroyed.
    te::FilePreferences q(path);
    EXPECT_EQ(q.getInt("i"), 1) << name;
  }
  te::FilePreferences missing((dir / "never-written").string());
  EXPECT_EQ(missing.getInt("i"), 0);
}

TEST(PreferencesFolder, FollowsDataDirThenXdgThenHome) {
  EXPECT_EQ(te::preferencesFolder("/tmp/x"), "/tmp/x");
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copied, because the pointer from getenv may go stale once setenv changes the variable.
  std::string keep = oldXdg ? oldXdg : "";
  const char* oldHome = std::getenv("HOME");
  std::string keepHome = oldHome ? oldHome : "";
  ::setenv("XDG_DATA_HOME", "/data/home", 1);
  // The program's subfolder is added to XDG_DATA_HOME, while the folder passed in explicitly came
  // back unchanged.
  EXPECT_EQ(te::preferencesFolder(""), "/data/home/tressidor");
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  ::setenv("HOME", "/home/player", 1);
  EXPECT_EQ(te::preferencesFolder(""), "/home/player/.local/share/tressidor");
  if (oldHome) ::setenv("HOME", keepHome.c_str(), 1);
  if (oldXdg) ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
}

// LC_ALL beats LC_MESSAGES, which beats LANG. LANGUAGE goes before LANG, except when the locale is
// C: LANG=C with LANGUAGE=pt_BR gives English.
TEST(SystemLanguage, ReadsPreferredLocalesThenTheLocaleVariables) {
  struct Case {
    std::map<std::string, std::string> env;
    te::Language expected;
  } cases[] = {
      {{{"LANG", "pt_BR.UTF-8"}}, te::Language::Portuguese},
      {{{"LANG", "en_US.UTF-8"}}, te::Language::English},
      {{{"LANG", "de_DE.UTF-8"}}, te::Language::Other},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "pt_PT"}}, te::Language::Portuguese},
      {{{"LC_ALL", "fr_FR"}, {"LC_MESSAGES", "pt_PT"}}, te::Language::Other},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "pt_BR:en"}}, te::Language::Portuguese},
      {{{"LANG", "C"}, {"LANGUAGE", "pt_BR"}}, te::Language::English},
      {{}, te::Language::English},
  };
  for (const auto& c : cases) {
    // Stands in for getenv, null for an absent name included, so the process environment is not
    // touched.
    auto get = [&](const char* n) -> const char* {
      auto it = c.env.find(n);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(te::systemLanguage(get), c.expected);
  }
}

TEST(OpenUrl, HeadlessRecordsAndOnlyWebAddressesAreOpened) {
  te::Platform p;
  // Must be set before openUrl, so that the address lands in openedUrls instead of being opened.
  p.recordUrlsOnly = true;
  p.openUrl("https://example.org/game");
  ASSERT_EQ(p.openedUrls.size(), 1u);
  EXPECT_TRUE(te::isOpenableUrl("https://example.org/a?b=c&d=$(id);x"));  // one argument, no shell
  EXPECT_FALSE(te::isOpenableUrl("file:///etc/passwd"));
  EXPECT_FALSE(te::isOpenableUrl("https://x.org/ a"));
  EXPECT_FALSE(te::isOpenableUrl("--help"));
}

TEST(OpenUrl, SpawnsWithoutAShellAndPassesTheAddressAsOneArgument) {
  // The process id keeps parallel runs apart, and removing a leftover keeps the wait below from
  // ending on an old file.
  fs::path out = fs::temp_directory_path() / ("tressidor-spawn-" + std::to_string(::getpid()));
  fs::remove(out);
  // `printf %s ARG` writes its single argument back untouched.
  std::string tricky = "https://x.org/?q=';touch /tmp/pwned;'&a=$(id)";
  // With sh -c, the word after the script becomes $0, so tricky is $1 and the output path is $2.
  ASSERT_TRUE(te::spawnDetached("sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", tricky, out.string()}));
  for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The shell creates the file for the redirection before printf writes to it, so the file may
  // exist while still empty.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(out);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, tricky);
  fs::remove(out);
  EXPECT_FALSE(te::spawnDetached("no-such-program-tressidor", {}));
}

}  // namespace
