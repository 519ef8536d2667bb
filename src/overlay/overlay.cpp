/*
 * Draws a developer overlay with Dear ImGui on top of the game: lines and labels for the marks
 * that gather finds in the world, and a panel with timings and one checkbox per kind of mark.
 * Nothing is drawn until open has succeeded, and F1 then shows or hides it. Each frame beforeFrame
 * must run first, handing physics the list that collects rays; draw later turns that list and the
 * world into marks.
 */
#include "overlay/overlay.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/parts.h"

namespace tressidor::overlay {

namespace {

// Colours by kind (RGBA), readable over the night scenes.
ImU32 colourOf(Kind k) {
  switch (k) {
    case Kind::Collider: return IM_COL32(120, 220, 255, 200);
    case Kind::Trigger: return IM_COL32(255, 160, 60, 220);
    case Kind::Reach: return IM_COL32(255, 235, 90, 200);
    case Kind::Ray: return IM_COL32(255, 80, 200, 230);
    case Kind::Checkpoint: return IM_COL32(90, 255, 120, 230);
    case Kind::Drive: return IM_COL32(255, 255, 255, 230);
    case Kind::Wake: return IM_COL32(255, 70, 60, 230);
    case Kind::Stop: return IM_COL32(200, 120, 255, 230);
    default: return IM_COL32(255, 255, 255, 200);
  }
}

// The index is not checked, so the table needs one name per pass, in the order of
// RenderStats::passMs.
const char* passName(int p) {
  static const char* const names[] = {"gather", "shadows", "opaque", "sky", "transparent",
                                      "particles", "glows", "resolve", "ui"};
  return names[p];
}

}  // namespace

DevOverlay::~DevOverlay() { close(); }

bool DevOverlay::open(SDL_Window* window, void* glContext, std::string& error) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written beside the game
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
    error = "Dear ImGui's SDL backend did not start";
    ImGui::DestroyContext();
    return false;
  }
  // A failure here undoes the earlier steps in reverse order, so a failed open leaves no context
  // behind and open_ is not set.
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    error = "Dear ImGui's OpenGL 3 backend did not start";
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  window_ = window;
  open_ = true;
  shown_.fill(true);
  return true;
}

// The ray recording is detached before the open_ test, because beforeFrame can start it even when
// the overlay was never opened, and physics must not keep a pointer to rays_ once this object
// goes. Calling close again does nothing more.
void DevOverlay::close() {
  if (recording_) recording_->recordRays(nullptr);
  recording_ = nullptr;
  if (!open_) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  open_ = false;
}

bool DevOverlay::handle(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F1) {
    // Key repeats are swallowed without a toggle, so holding F1 flips the overlay once.
    if (!e.key.repeat) visible_ = !visible_;
    return true;
  }
  if (!open_ || !visible_) return false;
  ImGui_ImplSDL2_ProcessEvent(&e);
  const ImGuiIO& io = ImGui::GetIO();
  // A click or a key meant for the panel does not reach the game.
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_MOUSEMOTION: return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
    default: return false;
  }
}

void DevOverlay::beforeFrame(te::World& w, te::GlRenderer& r) {
  te::PhysicsWorld* physics = w.system<te::PhysicsWorld>();
  // The rays and the pass times are gathered only while the overlay shows.
  if (recording_ && recording_ != physics) recording_->recordRays(nullptr);
  recording_ = visible_ ? physics : nullptr;
  // Emptied each frame, so draw sees only the rays cast since this call.
  rays_.clear();
  if (physics) physics->recordRays(visible_ ? &rays_ : nullptr);
  r.setProfiling(visible_);
}

void DevOverlay::draw(te::World& w, te::GlRenderer& r, float frameMs) {
  // The history is a ring: the counter only grows and the remainder picks the slot, so once full
  // the oldest time is overwritten. It is filled while hidden too, so the graph is up to date when
  // the overlay appears.
  frameHistory_[historyAt_++ % frameHistory_.size()] = frameMs;
  if (!open_ || !visible_) return;
  scene_ = gather(w, rays_);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ImGuiIO& io = ImGui::GetIO();
  drawMarks(w, io.DisplaySize.x, io.DisplaySize.y);
  drawPanel(w, r, frameMs);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DevOverlay::drawMarks(te::World& w, float width, float height) {
  te::Camera* cam = te::activeCamera(w);
  if (!cam || width <= 0 || height <= 0) return;
  const te::Mat4 vp = te::cameraViewProjection(*cam, width / height);
  // World to the panel's points (top-left origin); false behind the camera.
  auto project = [&](te::Vec3 p, ImVec2& out) {
    te::Vec4 c = vp * te::Vec4(p, 1.f);
    // At or behind the camera plane the division by w would blow up or mirror the point.
    if (c.w <= 1e-4f) return false;
    // Clip space has y upwards and the panel downwards, hence the opposite signs. For 0.5, 0.5
    // after the division, on 800 by 600, the point is x = 0.75 * 800 = 600 and y = 0.25 * 600 =
    // 150.
    out = ImVec2((c.x / c.w * 0.5f + 0.5f) * width, (0.5f - c.y / c.w * 0.5f) * height);
    return true;
  };
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  for (const Mark& m : scene_.marks) {
    if (!shown_[size_t(m.kind)]) continue;
    const ImU32 col = colourOf(m.kind);
    const float thick = m.kind == Kind::Drive || m.kind == Kind::Wake ? 2.f : 1.f;
    for (const Segment& s : m.lines) {
      ImVec2 a, b;
      // A segment with one end behind the camera is dropped whole, not clipped.
      if (project(s.a, a) && project(s.b, b)) dl->AddLine(a, b, col, thick);
    }
    ImVec2 at;
    if (!m.label.empty() && m.kind != Kind::Ray && project(m.at, at)) dl->AddText(at, col, m.label.c_str());
    if (m.kind == Kind::Ray && project(m.at, at)) dl->AddCircleFilled(at, 2.5f, col);
  }
}

void DevOverlay::drawPanel(te::World& w, te::GlRenderer& r, float frameMs) {
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::Begin("Level overlay (F1)", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::Text("scene %s   frame %llu", w.scenes().currentName().c_str(), (unsigned long long)w.time().frame);
  float worst = *std::max_element(frameHistory_.begin(), frameHistory_.end());
  ImGui::Text("frame %.2f ms (%.0f fps), worst of the last %zu: %.2f ms", frameMs,
              frameMs > 0 ? 1000.f / frameMs : 0.f, frameHistory_.size(), worst);
  // The offset names the slot to be written next, which is the oldest once the ring is full, so
  // time runs from left to right. The scale reaches at least 33.4 ms, so a 16.7 ms frame stands at
  // half height until a slower one stretches it.
  ImGui::PlotLines("##frames", frameHistory_.data(), int(frameHistory_.size()), int(historyAt_ % frameHistory_.size()),
                   nullptr, 0.f, std::max(33.4f, worst), ImVec2(260, 40));
  if (ImGui::BeginTable("passes", 2, ImGuiTableFlags_SizingFixedFit)) {
    const te::RenderStats& st = r.stats();
    float sum = 0;
    for (int p = 0; p < te::RenderStats::kPasses; ++p) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(passName(p));
      ImGui::TableNextColumn();
      ImGui::Text("%.2f ms", st.passMs[p]);
      sum += st.passMs[p];
    }
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("render");
    ImGui::TableNextColumn();
    ImGui::Text("%.2f ms", sum);
    ImGui::EndTable();
  }
  ImGui::Separator();
  for (int k = 0; k < int(Kind::Count); ++k) {
    char label[64];
    std::snprintf(label, sizeof label, "%s (%d)", kindName(Kind(k)), scene_.count(Kind(k)));
    // The check mark takes the colour of the kind's lines, which makes the list a legend. The pop
    // below keeps that colour from reaching the next row.
    ImGui::PushStyleColor(ImGuiCol_CheckMark, colourOf(Kind(k)));
    ImGui::Checkbox(label, &shown_[size_t(k)]);
    ImGui::PopStyleColor();
  }
  if (te::Object* p = w.findWithTag("jogador")) {
    te::Vec3 at = p->position();
    ImGui::Text("player at %.2f, %.2f", at.x, at.y);
  }
  // ImGui needs End after every Begin, even for a collapsed window, so nothing above may return
  // early.
  ImGui::End();
}

}  // namespace tressidor::overlay

// The overlay is returned unopened; the caller still has to call open with its window and GL
// context.
std::unique_ptr<tressidor::WindowOverlay> tressidor::desktopOverlay() {
  return std::make_unique<overlay::DevOverlay>();
}
