// The game in a real window on a virtual X display: a mouse click on the
// pause button pauses it, a click on Continue resumes it. The clicks go
// through the X server (its XTest extension), so the whole path from the
// window system's events to the pause menu is the one a player's mouse takes.
// Skipped where Xvfb or the XTest library is missing.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/platform/preferences.h"
#include "scenario.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
  int devnull = open("/dev/null", O_WRONLY);
  if (devnull >= 0) {
    dup2(devnull, 1);
    dup2(devnull, 2);
  }
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

bool onPath(const char* program) {
  std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Clicks through the X server with the XTest extension, loaded at run time.
class XClicker {
 public:
  ~XClicker() { close(); }
  // Before the server goes: Xlib ends the process when its server vanishes.
  void close() {
    if (display_ && close_) close_(display_);
    display_ = nullptr;
  }
  bool open(const std::string& name) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst) return false;
    auto openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    flush_ = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFlush"));
    motion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(xtst, "XTestFakeMotionEvent"));
    button_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst, "XTestFakeButtonEvent"));
    if (!openDisplay || !close_ || !flush_ || !motion_ || !button_) return false;
    display_ = openDisplay(name.c_str());
    return display_ != nullptr;
  }
  // (x, y) from the top-left of the screen, as X counts.
  void click(int x, int y) {
    motion_(display_, 0, x, y, 0);
    flush_(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    button_(display_, 1, 1, 0);
    flush_(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    button_(display_, 1, 0, 0);
    flush_(display_);
  }

 private:
  void* display_ = nullptr;
  int (*close_)(void*) = nullptr;
  int (*flush_)(void*) = nullptr;
  int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
  int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
};

// The last whole line of the trace.
std::string lastLine(const fs::path& trace) {
  std::ifstream in(trace);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty() && line.back() == '}') last = line;
  return last;
}

template <class F>
bool waitFor(double seconds, F done) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

}  // namespace

TEST(WindowMenus, MouseClicksPauseAndResumeTheGame) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "no Xvfb";
  auto dir = testutil::scratchDir("window_menus");
  // A display number nobody holds, so the clicks reach no one else's screen.
  int n = 100 + getpid() % 400;
  while (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") && n < 1000) ++n;
  std::string display = ":" + std::to_string(n);
  pid_t xvfb = spawn({"Xvfb", display, "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, {});
  auto ours = [&] { return waitpid(xvfb, nullptr, WNOHANG) == 0; };
  XClicker x;
  bool up = waitFor(10, [&] { return ours() && x.open(display); }) && ours();
  if (!up) {
    x.close();
    stop(xvfb);
    GTEST_SKIP() << "no X display or no XTest library";
  }
  // The title menu was dismissed earlier in this launch.
  { te::FilePreferences((dir / "data" / "preferences").string()).setInt("i", 1); }
  fs::path trace = dir / "t.jsonl";
  pid_t game = spawn({TRESSIDOR_BINARY, "--scene", "1", "--seconds", "60", "--trace", trace.string(), "--data-dir",
                      (dir / "data").string()},
                     {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
  auto paused = [&] { return testutil::traceValue(lastLine(trace), "Pausa.pausado"); };
  bool running = waitFor(30, [&] { return paused() == 0 && testutil::traceValue(lastLine(trace), "timeScale") == 1; });
  EXPECT_TRUE(running) << "the game did not come up";
  if (running) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x.click(1210, 70);  // the pause button, top right
    EXPECT_TRUE(waitFor(15, [&] { return paused() == 1 && testutil::traceValue(lastLine(trace), "timeScale") == 0; }))
        << lastLine(trace).substr(0, 200);
    x.click(640, 215);  // Continue
    EXPECT_TRUE(waitFor(15, [&] { return paused() == 0 && testutil::traceValue(lastLine(trace), "timeScale") == 1; }));
  }
  stop(game);
  x.close();
  stop(xvfb);
  fs::remove_all(dir);
}
