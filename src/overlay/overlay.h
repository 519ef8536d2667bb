#pragma once
// The level designer's overlay of the desktop window: off until F1, then
// drawn over the game with Dear ImGui: the marks of overlay_scene.h projected
// through the game's camera, and a panel with the frame's time, each render
// pass's time and a switch per kind of mark. F1 again hides it. Only the
// desktop windowed program links it; headless runs and the web build never
// have it.
#include <array>
#include <vector>

#include "app/windowed.h"
#include "engine/physics/physics.h"
#include "overlay/overlay_scene.h"

namespace tressidor::overlay {

class DevOverlay : public WindowOverlay {
 public:
  ~DevOverlay() override;
  bool open(SDL_Window* window, void* glContext, std::string& error) override;
  bool handle(const SDL_Event& e) override;
  void beforeFrame(te::World& w, te::GlRenderer& r) override;
  void draw(te::World& w, te::GlRenderer& r, float frameMs) override;
  void close() override;

  bool visible() const { return visible_; }
  void setVisible(bool on) { visible_ = on; }
  // What the last drawn frame gathered.
  const Scene& scene() const { return scene_; }

 private:
  void drawMarks(te::World& w, float width, float height);
  void drawPanel(te::World& w, te::GlRenderer& r, float frameMs);

  bool open_ = false;
  bool visible_ = false;
  SDL_Window* window_ = nullptr;
  std::vector<te::PhysicsWorld::RayRecord> rays_;
  te::PhysicsWorld* recording_ = nullptr;
  Scene scene_;
  std::array<bool, size_t(Kind::Count)> shown_{};
  std::array<float, 120> frameHistory_{};
  size_t historyAt_ = 0;
};

}  // namespace tressidor::overlay
