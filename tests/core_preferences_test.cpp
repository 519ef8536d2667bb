// The preferences file against hostile disks: things in its place, stale
// temporaries, unwritable folders, a full disk and hard kills during saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "engine/platform/preferences.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

class PreferencesFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testutil::scratchDir(std::string("prefsfile_") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    path = (dir / "preferences").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  te::FilePreferences::Report collect() {
    return [this](const std::string& line) { said.push_back(line); };
  }
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> temporaries() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(".preferences.tmp", 0) == 0) out.push_back(e.path().filename().string());
    return out;
  }
  fs::path dir;
  std::string path;
  std::vector<std::string> said;
};

TEST_F(PreferencesFile, WhatIsNoStoreOfOursIsSetAsideWithOneLine) {
  const std::string good = te::FilePreferences::serialize({{"isave", 4}});
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* why;
  } cases[] = {
      {"folder", [](const std::string& p) { fs::create_directories(p + "/inside"); }, "is a folder"},
      // Nobody ever writes to it: a reader that waits would hang the start.
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
      {"link to an endless file", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       "is not a regular file"},
      {"too large",
       [&](const std::string& p) {
         std::ofstream(p, std::ios::binary) << good << std::string(te::FilePreferences::kMaxFileSize, '#');
       },
       "is larger than 256 KB"},
      {"foreign", [](const std::string& p) { std::ofstream(p) << "<map><int name=\"isave\" value=\"4\"/></map>"; },
       "is damaged"},
      {"torn", [&](const std::string& p) { std::ofstream(p) << good.substr(0, good.size() - 4); }, "is damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    said.clear();
    c.make(path);
    te::FilePreferences p(path, collect());
    EXPECT_TRUE(p.values().empty());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("'" + path + "' " + c.why), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("set aside as '" + path + ".damaged'"), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find('\n'), std::string::npos);
    EXPECT_TRUE(fs::exists(fs::symlink_status(path + ".damaged")));
    // Play goes on and saves again, into a fresh file.
    p.setInt("isave", 2);
    EXPECT_TRUE(p.lastWriteOk());
    EXPECT_EQ(te::FilePreferences(path).getInt("isave"), 2);
    EXPECT_EQ(said.size(), 1u);
  }
}

TEST_F(PreferencesFile, AnEmptyOrMissingFileReadsAsEmptyWithoutAWord) {
  te::FilePreferences missing(path, collect());
  std::ofstream(path).close();
  te::FilePreferences empty(path, collect());
  EXPECT_TRUE(empty.values().empty());
  EXPECT_TRUE(said.empty());
  EXPECT_FALSE(fs::exists(path + ".damaged"));
}

TEST_F(PreferencesFile, EachSetAsideKeepsTheEarlierOnes) {
  for (int i = 0; i < 3; ++i) {
    std::ofstream(path) << "junk " << i;
    te::FilePreferences p(path, collect());
  }
  EXPECT_EQ(slurp(path + ".damaged"), "junk 0");
  EXPECT_EQ(slurp(path + ".damaged-1"), "junk 1");
  EXPECT_EQ(slurp(path + ".damaged-2"), "junk 2");
}

TEST_F(PreferencesFile, StaleTemporariesOfDeadSavesAreRemovedAtStart) {
  pid_t dead = 999999;
  const std::string stale = ".preferences.tmp" + std::to_string(dead);
  const std::string ours = ".preferences.tmp" + std::to_string(::getpid());
  const std::string saving = ".preferences.tmp1";  // a save in progress holds its lock
  for (const std::string& n : {stale, ours, saving, std::string(".preferences.tmpx1"), std::string(".other.tmp9")})
    std::ofstream(dir / n) << "half a save";
  int held = ::open((dir / saving).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  { te::FilePreferences p(path, collect()); }
  EXPECT_FALSE(fs::exists(dir / stale));
  EXPECT_FALSE(fs::exists(dir / ours));
  EXPECT_TRUE(fs::exists(dir / saving));
  ::close(held);
  te::FilePreferences p(path, collect());
  EXPECT_FALSE(fs::exists(dir / saving)) << "its saver let go: now it is left over";
  EXPECT_TRUE(fs::exists(dir / ".preferences.tmpx1"));
  EXPECT_TRUE(fs::exists(dir / ".other.tmp9"));
  EXPECT_TRUE(said.empty());
}

TEST_F(PreferencesFile, AFolderThatCannotBeWrittenIsSaidOnceAndPlayGoesOnInMemory) {
  // Root may write anywhere, but not below a plain file.
  std::ofstream(dir / "plain") << "x";
  std::string inside = (dir / "plain" / "tressidor" / "preferences").string();
  te::FilePreferences p(inside, collect());
  for (int i = 1; i <= 5; ++i) p.setInt("isave", i);
  EXPECT_FALSE(p.lastWriteOk());
  EXPECT_EQ(p.getInt("isave"), 5);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("cannot save settings in '" + (dir / "plain" / "tressidor").string() + "'"),
            std::string::npos)
      << said[0];
  EXPECT_NE(said[0].find("kept in memory"), std::string::npos);
}

// A save on a full disk: the file size limit makes every write past it fail,
// as a full disk does. The child reports through a pipe.
TEST_F(PreferencesFile, AFullDiskLeavesTheOldFileAndSaysSoOnce) {
  std::map<std::string, int32_t> old = {{"isave", 3}, {"fazeatual1", 0}};
  { te::FilePreferences(path).setInt("isave", 3); }
  const std::string before = slurp(path);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing
    rlimit lim{before.size(), before.size()};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    te::FilePreferences p(path, [&](const std::string& line) {
      std::string l = line + "\n";
      (void)!::write(fds[1], l.data(), l.size());
    });
    for (int i = 0; i < 20; ++i) p.setInt("key" + std::to_string(i), 100000 + i);  // grows past the limit
    ::_exit(p.lastWriteOk() ? 1 : 0);
  }
  ::close(fds[1]);
  std::string report;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the last write must report failure";
  EXPECT_EQ(slurp(path), before);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_NE(report.find("cannot save settings"), std::string::npos) << report;
  EXPECT_NE(report.find("File too large"), std::string::npos) << report;
  EXPECT_TRUE(temporaries().empty());
}

// A child saves as fast as it can and is killed at random moments. Every
// store it writes is complete in itself: forty fixed keys and a counter
// that only grows. After each kill the file must be the old or a new whole
// store, never a torn one, and the next start removes the stray temporary.
TEST_F(PreferencesFile, HardKillsDuringSavesLeaveTheOldOrTheNewWholeFile) {
  constexpr int kKills = 300;
  {
    te::FilePreferences seed(path);
    for (int k = 0; k < 40; ++k) seed.setInt("fixed" + std::to_string(k), 1000 + k);
    seed.setInt("n", 0);
  }
  std::mt19937 rng(20261223);
  int intact = 0, advanced = 0, lastN = 0;
  for (int round = 0; round < kKills; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      te::FilePreferences p(path);
      (void)!::write(ready[1], "s", 1);  // saving starts now
      for (int32_t n = p.getInt("n") + 1;; ++n) p.setInt("n", n);
    }
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    // Anywhere within the next few saves, the first one included.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::map<std::string, int32_t> v;
    ASSERT_TRUE(te::FilePreferences::parse(slurp(path), v)) << "round " << round << ": torn file";
    ASSERT_EQ(v.size(), 41u) << "round " << round;
    for (int k = 0; k < 40; ++k) ASSERT_EQ(v["fixed" + std::to_string(k)], 1000 + k) << "round " << round;
    ASSERT_GE(v["n"], lastN) << "round " << round << ": the file went back to an older store";
    advanced += v["n"] > lastN;
    lastN = v["n"];
    ++intact;
  }
  EXPECT_EQ(intact, kKills);
  // How many kills land after a save has finished depends on the machine's
  // load; some must, or the test only ever saw the seed file.
  EXPECT_GT(advanced, 0) << "the kills should land while saves go on";
  te::FilePreferences next(path);
  EXPECT_EQ(next.getInt("n"), lastN);
  EXPECT_TRUE(temporaries().empty());
  std::printf("[ kills ] %d kills during saves, %d files intact, %d saves reached the disk\n", kKills, intact, lastN);
}

}  // namespace
