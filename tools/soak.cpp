// The monkey soak: plays scenes headless with seeded random input for as long
// as asked, checks the world after every frame and samples memory and the
// engine's live counts. A failure prints the seed and the frame to replay it.
//
//   soak [--scene NAME]... [--seconds S | --frames N] [--seed N] [--dt S] [--report-every S]
//        [--trace FILE [--trace-every N]] [--render-every N]
//
// --render-every N draws one frame in N offscreen (SDL_VIDEODRIVER=offscreen
// without a display) so that the samples count GL textures and buffers too.
//
// Without --scene it plays every scene in the asset folder, starting in the
// intro as a launch does and changing between the others at random.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/live_counts.h"
#include "app/monkey.h"
#include "app/session.h"
#include "engine/core/numbers.h"
#include "engine/core/world.h"
#include "engine/core/system.h"
#include "engine/platform/platform.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_window.h"
#include "engine/scene/loader.h"

namespace fs = std::filesystem;

namespace {

struct SoakOptions {
  std::vector<std::string> scenes;
  double seconds = 600;
  int64_t frames = -1;  // instead of --seconds: exactly this many frames
  uint64_t seed = 1;
  double dt = 1.0 / 60.0;
  double reportEvery = 600;
  std::string trace;  // the game's trace, as tressidor --trace writes it
  int traceEvery = 1;
  int renderEvery = 0;  // draw every Nth frame offscreen (0: never), to count GL textures and buffers
};

// Draws one frame in N through the real renderer: its meshes, text textures
// and buffers grow as the game shows new things, and must stop growing.
class SampledRenderer : public te::System {
 public:
  SampledRenderer(te::GlRenderer& r, int every) : renderer_(r), every_(every) {}
  void render(te::World& w) override {
    if (++frame_ % every_ == 0) renderer_.render(w);
  }

 private:
  te::GlRenderer& renderer_;
  int every_;
  long frame_ = 0;
};

int usage(const std::string& error) {
  std::fprintf(stderr, "soak: %s\nusage: soak [--scene NAME]... [--seconds S | --frames N] [--seed N] [--dt S] [--report-every S]\n"
               "            [--trace FILE [--trace-every N]] [--render-every N]\n",
               error.c_str());
  return 2;
}

std::vector<std::string> everyScene() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(te::assetRoot() + "/scenes", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

const te::GlRenderer* gRenderer = nullptr;

void sample(const char* what, double t, int64_t frames, te::World& w) {
  std::printf("soak: %-5s t=%.0fs frames=%lld scene=%s loads=%d rss=%ldKB %s\n", what, t, (long long)frames,
              w.scenes().currentName().c_str(), w.scenes().loadsPerformed(), tressidor::residentKb(),
              tressidor::liveCounts(w, gRenderer).describe().c_str());
}

// Reads the command line into `o`; false with the message in `error`.
bool parseArgs(int argc, char** argv, SoakOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return error = "option " + a + " needs a value", false;
    std::string v = argv[++i];
    double d = 0;
    if (a == "--scene") o.scenes.push_back(v);
    else if (a == "--seconds" && te::parseDecimal(v, d) && d > 0) o.seconds = d;
    else if (a == "--frames" && te::parseDecimal(v, d) && d >= 1 && d <= 1e12 && d == std::floor(d)) o.frames = int64_t(d);
    else if (a == "--seed" && te::parseDecimal(v, d) && d >= 0 && d < 1e15 && d == std::floor(d)) o.seed = uint64_t(d);
    else if (a == "--dt" && te::parseDecimal(v, d) && d >= 0.0001 && d <= 1) o.dt = d;
    else if (a == "--report-every" && te::parseDecimal(v, d) && d > 0) o.reportEvery = d;
    else if (a == "--trace") o.trace = v;
    else if (a == "--trace-every" && te::parseDecimal(v, d) && d >= 1 && d <= 1e6) o.traceEvery = int(d);
    else if (a == "--render-every" && te::parseDecimal(v, d) && d >= 1 && d <= 1e6) o.renderEvery = int(d);
    else return error = "bad option or value: " + a + " " + v, false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  SoakOptions o;
  std::string argError;
  if (!parseArgs(argc, argv, o, argError)) return usage(argError);
  if (o.scenes.empty()) o.scenes = everyScene();
  if (o.scenes.empty()) return usage("no scenes in " + te::assetRoot() + "/scenes");
  // The intro opens a launch, once: a run that plays it starts there, and it
  // is never a scene to change to (what it leaves alive would be made twice).
  std::vector<std::string> changes;
  for (const auto& s : o.scenes)
    if (s != "Intro") changes.push_back(s);
  if (changes.size() != o.scenes.size()) {
    o.scenes = changes;
    o.scenes.insert(o.scenes.begin(), "Intro");
  }

  fs::path data = fs::temp_directory_path() / ("tressidor-soak-" + std::to_string(::getpid()));
  tressidor::Options opts;
  opts.headless = true;
  opts.scene = o.scenes.front();
  opts.dataDir = data.string();
  opts.dt = o.dt;
  opts.trace = o.trace;
  opts.traceEvery = o.traceEvery;
  opts.watch = {"Player"};
  int status = 0;
  int64_t frames = 0;
  te::GlWindow window;
  std::unique_ptr<te::GlRenderer> renderer;
  if (o.renderEvery > 0) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    if (!window.open("soak", 640, 360, true, error)) return usage("--render-every needs a GL context: " + error);
    renderer = std::make_unique<te::GlRenderer>();
    if (!renderer->init(error)) return usage("--render-every: " + error);
    renderer->setViewport(640, 360);
    gRenderer = renderer.get();
  }
  {
    tressidor::Session session(opts);
    std::string error;
    if (!session.start(error, status)) {
      std::fprintf(stderr, "soak: %s\n", error.c_str());
      fs::remove_all(data);
      return status ? status : 1;
    }
    te::World& w = session.world();
    if (renderer) w.addSystem(std::make_unique<SampledRenderer>(*renderer, o.renderEvery));
    tressidor::MonkeySettings ms;
    ms.seed = o.seed;
    if (changes.size() > 1 || changes.size() != o.scenes.size()) ms.scenes = changes;
    tressidor::Monkey monkey(w, ms);
    w.setInputBackend(&monkey);

    std::printf("soak: seed %llu, %.0f s of game time at dt %g on", (unsigned long long)o.seed, o.seconds, o.dt);
    for (const auto& s : o.scenes) std::printf(" %s", s.c_str());
    std::printf("\n");
    sample("start", 0, 0, w);
    long rssStart = tressidor::residentKb(), rssMax = rssStart;
    double t = 0, nextReport = o.reportEvery;
    const float dt = float(o.dt);
    std::string failure;
    if (o.frames > 0) o.seconds = double(o.frames) * o.dt;
    while (o.frames > 0 ? frames < o.frames : t + 1e-9 < o.seconds) {
      session.step(dt);
      ++frames;
      t += o.dt;
      failure = monkey.check();
      if (!failure.empty()) break;
      // The monkey may press exit or a store link: neither ends a soak.
      w.app().quitRequested = false;
      w.platform().openedUrls.clear();
      if (t >= nextReport) {
        nextReport += o.reportEvery;
        rssMax = std::max(rssMax, tressidor::residentKb());
        sample("at", t, frames, w);
      }
    }
    if (!failure.empty()) {
      std::printf("soak: FAILED at frame %lld (t=%.3fs) in scene %s: %s\n", (long long)frames - 1, t,
                  w.scenes().currentName().c_str(), failure.c_str());
      std::printf("soak: replay with: soak --seed %llu --dt %.17g --frames %lld", (unsigned long long)o.seed, o.dt,
                  (long long)frames);
      for (const auto& s : o.scenes) std::printf(" --scene %s", s.c_str());
      std::printf("\n");
      status = 1;
    } else {
      sample("end", t, frames, w);
      long rssEnd = tressidor::residentKb();
      rssMax = std::max(rssMax, rssEnd);
      std::printf(
          "soak: passed: %.0f s of game time, %lld frames, %ld deaths (%ld caused), %d scene loads, %ld taps; "
          "the player went from x %.1f to %.1f; resident %ld KB at start, %ld KB at end, %ld KB at most\n",
          t, (long long)frames, monkey.deaths(), monkey.deathsCaused(), w.scenes().loadsPerformed(), monkey.taps(),
          double(monkey.lowestX()), double(monkey.highestX()), rssStart, rssEnd, rssMax);
    }
  }
  gRenderer = nullptr;
  renderer.reset();
  window.close();
  std::error_code ec;
  fs::remove_all(data, ec);
  return status;
}
