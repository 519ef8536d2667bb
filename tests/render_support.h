#pragma once
// The render tests' common ground: a GL window offscreen, and a Session drawn
// by a GlRenderer as the game runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/session.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_window.h"
#include "support.h"

namespace testutil {

// Without a display, SDL's offscreen driver (EGL) still gives a GL context.
inline void preferOffscreen() {
  const char* d = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  if ((!d || !*d) && (!wl || !*wl)) setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

// Opens a w x h GL window. Without a GL context the test is skipped, or failed
// under continuous integration (which always has the offscreen driver), and
// false comes back: the caller returns.
inline bool openGlWindow(te::GlWindow& window, const char* title, int w, int h) {
  preferOffscreen();
  std::string error;
  if (window.open(title, w, h, true, error)) return true;
  if (std::getenv("CI"))
    [&] { FAIL() << "no GL context: " << error; }();
  else
    [&] { GTEST_SKIP() << "no GL context: " << error; }();
  return false;
}

// A fixture base (over ::testing::Test or TestWithParam): a window, a scratch
// data folder, and a headless Session drawn by a GlRenderer at the window's size.
template <class Base = ::testing::Test>
class OffscreenSession : public Base {
 protected:
  // Opens the window and an empty data folder (`name` keeps tests apart);
  // false when the test cannot go on.
  bool openWindow(const char* title, int w, int h, const std::string& name) {
    if (!openGlWindow(window_, title, w, h)) return false;
    w_ = w;
    h_ = h;
    data_ = scratchDir(name);
    return true;
  }
  // Starts the session `o`, headless at the window's size with the data
  // folder, and adds the renderer: a fatal failure when either cannot start.
  void startSession(tressidor::Options o) {
    o.headless = true;
    o.width = w_;
    o.height = h_;
    o.dataDir = data_.string();
    session_ = std::make_unique<tressidor::Session>(o);
    std::string error;
    int status = 0;
    ASSERT_TRUE(session_->start(error, status)) << error;
    renderer_ = &session_->world().addSystem(std::make_unique<te::GlRenderer>());
    ASSERT_TRUE(renderer_->init(error)) << error;
    renderer_->setViewport(w_, h_);
  }
  void TearDown() override {
    session_.reset();
    window_.close();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }
  te::World& world() { return session_->world(); }

  te::GlWindow window_;
  int w_ = 0, h_ = 0;
  std::filesystem::path data_;
  std::unique_ptr<tressidor::Session> session_;
  te::GlRenderer* renderer_ = nullptr;
};

}  // namespace testutil
