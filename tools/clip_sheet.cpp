// Draws a contact sheet of a clip library: one row per clip, the rig seen from
// its right side at several moments of the clip, so that poses can be checked
// at a glance while clips are authored.
//
//   clip_sheet OUT.png LIBRARY [--rig RIG] [--ground] [CLIP...]
//
// The rig defaults to the one the library was made for. With clip names, only
// those clips are drawn. --ground also prints, per clip, the lowest point any
// bone reaches and when (a bone below about -0.05 m sinks into the floor).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/render/gl_renderer.h"

#include <stb_easy_font.h>

namespace {

constexpr int kCellW = 170, kCellH = 230, kLabelW = 150, kColumns = 6;
constexpr float kScale = 105.f;  // pixels per metre

struct Canvas {
  int w, h;
  std::vector<unsigned char> px;
  Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_ * h_ * 3), 245) {}
  void put(int x, int y, te::Vec3 c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    unsigned char* p = &px[size_t((y * w + x) * 3)];
    for (int i = 0; i < 3; ++i) p[i] = (unsigned char)std::clamp(c[i] * 255.f, 0.f, 255.f);
  }
  // A thick segment with round ends (a capsule seen from the side).
  void capsule(te::Vec2 a, te::Vec2 b, float r, te::Vec3 c) {
    int x0 = int(std::floor(std::min(a.x, b.x) - r)), x1 = int(std::ceil(std::max(a.x, b.x) + r));
    int y0 = int(std::floor(std::min(a.y, b.y) - r)), y1 = int(std::ceil(std::max(a.y, b.y) + r));
    te::Vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        te::Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
        float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        if (glm::length(p - (a + ab * t)) <= r) put(x, y, c);
      }
  }
  void text(int x, int y, const std::string& s, te::Vec3 c) {
    static char buffer[60000];
    std::string copy = s;
    int quads = stb_easy_font_print(float(x), float(y), copy.data(), nullptr, buffer, sizeof buffer);
    for (int q = 0; q < quads; ++q) {
      float* v = reinterpret_cast<float*>(buffer + q * 4 * 16);
      int qx0 = int(v[0]), qy0 = int(v[1]);
      int qx1 = int(v[2 * 4]), qy1 = int(v[2 * 4 + 1]);
      for (int yy = qy0; yy < qy1; ++yy)
        for (int xx = qx0; xx < qx1; ++xx) put(xx, yy, c);
    }
  }
};

void drawPose(Canvas& cv, const te::ClipAnimation& a, int cx, int cy) {
  // Ground line.
  for (int x = cx - kCellW / 2 + 6; x < cx + kCellW / 2 - 6; ++x) cv.put(x, cy, te::Vec3(0.55f));
  std::vector<te::BoneDraw> bones = a.bones();
  // Far side first: the viewer stands at +x, so bones with smaller x are farther.
  std::sort(bones.begin(), bones.end(), [](const te::BoneDraw& p, const te::BoneDraw& q) {
    return (p.from.x + p.to.x) < (q.from.x + q.to.x);
  });
  for (const auto& b : bones) {
    // Side view: forward (+z) to the right, up (+y) up.
    auto project = [&](te::Vec3 p) { return te::Vec2(float(cx) + p.z * kScale, float(cy) - p.y * kScale); };
    te::Vec3 c(b.color);
    float side = (b.from.x + b.to.x) * 0.5f;
    if (side < -0.03f) c *= 0.7f;  // the far limbs a little darker
    float r = std::max(1.5f, 0.5f * std::min(b.size.x, b.size.z) * kScale);
    if (b.shape == te::BoneShape::Box) {
      // A box seen from the side: a thick segment without round ends would do,
      // the capsule is close enough for checking poses.
      r = 0.5f * b.size.z * kScale;
    }
    if (b.shape == te::BoneShape::Sphere) {
      te::Vec2 m = project((b.from + b.to) * 0.5f);
      cv.capsule(m, m, 0.5f * b.size.y * kScale, c);
    } else {
      cv.capsule(project(b.from), project(b.to), r, c);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: clip_sheet OUT.png LIBRARY [--rig RIG] [CLIP...]\n");
    return 2;
  }
  std::string out = argv[1], libName = argv[2], error;
  auto lib = te::loadClipLibrary(libName, error);
  if (!lib) {
    std::fprintf(stderr, "clip_sheet: %s\n", error.c_str());
    return 1;
  }
  std::string rigName = lib->rig;
  std::vector<std::string> wanted;
  bool ground = false;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--rig" && i + 1 < argc) rigName = argv[++i];
    else if (a == "--ground") ground = true;
    else wanted.push_back(a);
  }
  auto rig = te::loadRig(rigName, error);
  if (!rig) {
    std::fprintf(stderr, "clip_sheet: %s\n", error.c_str());
    return 1;
  }
  std::vector<const te::Clip*> clips;
  for (const auto& w : wanted) {
    const te::Clip* c = lib->find(w);
    if (!c) {
      std::fprintf(stderr, "clip_sheet: library '%s' has no clip '%s'\n", libName.c_str(), w.c_str());
      return 1;
    }
    clips.push_back(c);
  }
  if (wanted.empty())
    for (const auto& c : lib->clips) clips.push_back(&c);

  if (ground) {
    for (const te::Clip* clip : clips) {
      float lowest = 1e9f, when = 0;
      std::string bone;
      for (int i = 0; i <= 48; ++i) {
        float t = std::min(clip->length * float(i) / 48.f, clip->length * 0.999f);
        te::ClipAnimation a;
        a.setData(rig, lib);
        a.crossFade(clip->name, 0);
        a.advance(0);
        if (t > 0) a.advance(t);
        for (const auto& b : a.bones()) {
          float r = 0.5f * std::min(b.size.x, b.size.z);
          float y = std::min(b.from.y, b.to.y) - r;
          if (y < lowest) {
            lowest = y;
            when = t;
            bone = a.jointName(b.joint);
          }
        }
      }
      std::printf("%-18s lowest %+.3f m (%s at %.2f s)\n", clip->name.c_str(), double(lowest), bone.c_str(),
                  double(when));
    }
  }
  Canvas cv(kLabelW + kColumns * kCellW, int(clips.size()) * kCellH + 10);
  for (size_t row = 0; row < clips.size(); ++row) {
    const te::Clip& clip = *clips[row];
    int top = int(row) * kCellH;
    char label[160];
    std::snprintf(label, sizeof label, "%s\n%.2f s %s", clip.name.c_str(), double(clip.length),
                  te::wrapModeName(clip.wrap));
    cv.text(8, top + 20, label, te::Vec3(0.1f));
    for (int col = 0; col < kColumns; ++col) {
      float t = clip.length * float(col) / float(kColumns - 1);
      if (col == kColumns - 1) t = clip.length * 0.999f;
      te::ClipAnimation a;
      a.setData(rig, lib);
      a.crossFade(clip.name, 0);
      a.advance(0);
      if (t > 0) a.advance(t);
      int cx = kLabelW + col * kCellW + kCellW / 2 - 20;
      int cy = top + kCellH - 22;
      drawPose(cv, a, cx, cy);
      char tl[32];
      std::snprintf(tl, sizeof tl, "%.2f", double(t));
      cv.text(cx - 10, top + kCellH - 16, tl, te::Vec3(0.4f));
    }
  }
  if (std::string error; !te::writePng(out, cv.w, cv.h, 3, cv.px.data(), error)) {
    std::fprintf(stderr, "clip_sheet: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %zu clips\n", out.c_str(), clips.size());
  return 0;
}
