/*
 * Makes square RGBA surface textures on the CPU. A hash of lattice points feeds a smooth noise,
 * which makePattern mixes into one grey value per pixel, darkens at seams or gaps, tints and
 * stores. Seeds are fixed and no state is kept, so the same kind and size give the same bytes.
 */
#include "engine/render/patterns.h"

#include <algorithm>
#include <cmath>

#include "engine/render/gl_util.h"

namespace te {

namespace {

// Value noise for the surface patterns.
float hash2(int x, int y, int seed) {
  // Unsigned arithmetic wraps on overflow, so large products are well defined.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float(h ^ (h >> 16)) / 4294967295.f;
}
float noise(float x, float y, int period, int seed) {
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - float(xi), fy = y - float(yi);
  // Adding the period before the second remainder handles negative cells: -1 with period 8 becomes
  // 7.
  auto w = [&](int a, int b) { return hash2(((a % period) + period) % period, ((b % period) + period) % period, seed); };
  // The smooth weights have zero slope at lattice points, which hides the grid.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = w(xi, yi) + (w(xi + 1, yi) - w(xi, yi)) * sx;
  float b = w(xi, yi + 1) + (w(xi + 1, yi + 1) - w(xi, yi + 1)) * sx;
  return a + (b - a) * sy;
}

}  // namespace

std::vector<uint8_t> makePattern(const std::string& kind, int n) {
  std::vector<uint8_t> px(size_t(n) * size_t(n) * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float u = float(x) / float(n), v = float(y) / float(n);
      float g = 0;
      if (kind == "earth") {
        float f = 0, amp = 0.5f;
        for (int o = 0; o < 5; ++o) {
          // Periods run from 8 to 128 and match the scale of u and v, so opposite edges join.
          int period = 8 << o;
          f += amp * noise(u * float(period), v * float(period), period, 11 + o);
          amp *= 0.5f;
        }
        float pebbles = noise(u * 64.f, v * 64.f, 64, 3) > 0.78f ? 0.12f : 0.f;
        g = 0.45f + 0.35f * f + pebbles;
      } else if (kind == "concrete") {
        float f = 0.6f * noise(u * 32.f, v * 32.f, 32, 5) + 0.4f * noise(u * 128.f, v * 128.f, 128, 6);
        // At n = 256 the columns and rows 0, 1, 128 and 129 are dark.
        float seam = (x % (n / 2) < 2 || y % (n / 2) < 2) ? -0.18f : 0.f;
        g = 0.55f + 0.25f * f + seam;
      } else {  // planks
        // Four planks of n / 4 rows each, so n must be at least 4; at n = 256, row 130 is in plank
        // 2.
        int plank = y / (n / 4);
        float grain = noise(u * 4.f, v * 64.f + float(plank) * 7.f, 64, 8 + plank);
        float gap = (y % (n / 4)) < 2 ? -0.3f : 0.f;
        g = 0.5f + 0.3f * grain + 0.06f * float(plank % 2) + gap;
      }
      g = std::clamp(g, 0.f, 1.f);
      // Designed as display values; stored linear (sampling an sRGB texture costs more in software).
      float r = g, gg = std::min(1.f, g * (kind == "planks" ? 0.92f : 0.98f));
      float b = g * (kind == "earth" ? 0.9f : kind == "planks" ? 0.8f : 1.f);
      uint8_t* p = &px[(size_t(y) * size_t(n) + size_t(x)) * 4];
      // Adding 0.5 rounds to the nearest byte instead of down.
      p[0] = uint8_t(toLinear(r) * 255.f + 0.5f);
      p[1] = uint8_t(toLinear(gg) * 255.f + 0.5f);
      p[2] = uint8_t(toLinear(b) * 255.f + 0.5f);
      p[3] = 255;
    }
  return px;
}

}  // namespace te
