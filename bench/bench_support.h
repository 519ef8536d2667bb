#pragma once
// Pieces the benchmarks share: the offscreen GL window, a scratch data folder
// per run, stored progress to start a stage at, and a renderer for a world.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/session.h"
#include "engine/core/world.h"
#include "engine/platform/preferences.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_window.h"

namespace bench {

// Opens a w x h GL window, on SDL's offscreen video when there is no display.
// On failure the benchmark is skipped with the reason and false comes back.
inline bool openWindow(benchmark::State& state, te::GlWindow& window, int w, int h) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  if (window.open("bench", w, h, true, error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

// A data folder of one run (`name` and the process id keep runs apart),
// created empty and removed with everything in it at the end of the scope.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Stored progress in `dir`: past the title menu of this launch, at
// `checkpoint`, and (when given) at the settings menu's quality level.
inline void storeProgress(const std::filesystem::path& dir, int checkpoint, std::optional<int> quality = {}) {
  te::FilePreferences prefs((dir / "preferences").string());
  prefs.setInt("i", 1);
  prefs.setInt("isave", checkpoint);
  if (quality) prefs.setInt("igraficos", *quality);
}

// A started session of `o`; null (the benchmark skipped with the reason)
// when it cannot start.
inline std::unique_ptr<tressidor::Session> startSession(benchmark::State& state, const tressidor::Options& o) {
  auto session = std::make_unique<tressidor::Session>(o);
  std::string error;
  int status = 0;
  if (session->start(error, status)) return session;
  state.SkipWithError(error.c_str());
  return nullptr;
}

// A GlRenderer added to `world` as a system, drawing at w x h; null (the
// benchmark skipped with the reason) when it cannot start.
inline te::GlRenderer* addRenderer(benchmark::State& state, te::World& world, int w, int h) {
  auto& renderer = world.addSystem(std::make_unique<te::GlRenderer>());
  std::string error;
  if (!renderer.init(error)) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  renderer.setViewport(w, h);
  return &renderer;
}

}  // namespace bench
