/*
 * Finds a font file on the machine and turns strings into RGBA pixels with SDL_ttf. open must
 * succeed before render or covers can do anything; both get their font from the per-size cache in
 * font(). Only fonts are kept here: each successful render rasterises again and raises both the
 * renderer's and the process-wide counter.
 */
#include "engine/render/text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/scene/loader.h"

namespace te {

namespace fs = std::filesystem;

namespace {

// With a preferred name, returns only a file of exactly that name, else nothing. Without one,
// returns the .ttf with the smallest path.
std::string firstTtf(const fs::path& dir, const std::string& preferred) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return {};
  std::string any;
  fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
  // Errors go to ec instead of being thrown; one from increment ends the walk with what was found
  // so far.
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    if (!preferred.empty() && name == preferred) return it->path().string();
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    // Directory order is unspecified, so taking the smallest path makes the choice repeatable.
    if (ext == ".ttf" && (any.empty() || it->path().string() < any)) any = it->path().string();
  }
  return preferred.empty() ? any : std::string();
}

}  // namespace

std::string findFontFile() {
  if (const char* env = std::getenv("TRESSIDOR_FONT"); env && *env) {
    std::error_code ec;
    // A value that names no regular file is passed over without a message, and the search goes on.
    if (fs::is_regular_file(env, ec)) return env;
  }
  if (std::string own = firstTtf(fs::path(assetRoot()) / "fonts", ""); !own.empty()) return own;
  std::vector<fs::path> dirs;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dirs.push_back(fs::path(xdg) / "fonts");
  if (const char* home = std::getenv("HOME"); home && *home) {
    dirs.push_back(fs::path(home) / ".local/share/fonts");
    dirs.push_back(fs::path(home) / ".fonts");
  }
  std::string dataDirs = "/usr/local/share:/usr/share";
  // Replaces the two default folders rather than adding to them.
  if (const char* d = std::getenv("XDG_DATA_DIRS"); d && *d) dataDirs = d;
  // Splits at colons and skips empty pieces: "/a::/b" adds /a/fonts and /b/fonts.
  for (size_t at = 0; at <= dataDirs.size();) {
    size_t colon = dataDirs.find(':', at);
    if (colon == std::string::npos) colon = dataDirs.size();
    if (colon > at) dirs.push_back(fs::path(dataDirs.substr(at, colon - at)) / "fonts");
    at = colon + 1;
  }
  // Every folder is tried for the preferred font before any folder may offer another one.
  for (const auto& d : dirs)
    if (std::string f = firstTtf(d, "DejaVuSans.ttf"); !f.empty()) return f;
  for (const auto& d : dirs)
    if (std::string f = firstTtf(d, ""); !f.empty()) return f;
  return {};
}

TextRenderer::TextRenderer() = default;

TextRenderer::~TextRenderer() {
  // Fonts must be closed before TTF_Quit shuts the library down.
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
  if (ttfInit_) TTF_Quit();
}

bool TextRenderer::open(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no TrueType font found (install fonts-dejavu-core or set TRESSIDOR_FONT)";
    return false;
  }
  if (!ttfInit_) {
    if (TTF_Init() != 0) {
      error = std::string("SDL_ttf: ") + TTF_GetError();
      return false;
    }
    ttfInit_ = true;
  }
  // Set before the trial load because font() opens path_. It is cleared again on failure, since
  // ready() only looks at whether it is empty.
  path_ = path;
  if (!font(24)) {
    error = path + ": " + TTF_GetError();
    path_.clear();
    return false;
  }
  return true;
}

// Sizes are clamped to 4 to 512, so 2 and 4 share one font. A failed load is not stored and is
// tried again next time.
TTF_Font* TextRenderer::font(int px) {
  px = std::clamp(px, 4, 512);
  auto it = fonts_.find(px);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(path_.c_str(), px);
  if (f) fonts_[px] = f;
  return f;
}

namespace {
int64_t gRasterised = 0;
}

int64_t textsRasterised() { return gRasterised; }

bool TextRenderer::render(const std::string& utf8, int px, TextImage& out) {
  if (!ready() || utf8.empty()) return false;
  TTF_Font* f = font(px);
  if (!f) return false;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
  if (!s) return false;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
  SDL_FreeSurface(s);
  if (!rgba) return false;
  out.width = rgba->w;
  out.height = rgba->h;
  out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
  SDL_LockSurface(rgba);
  // Copied row by row because the surface's pitch may exceed width * 4, while out.rgba is tightly
  // packed.
  for (int y = 0; y < out.height; ++y)
    std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(out.width) * 4,
                out.rgba.data() + size_t(y) * size_t(out.width) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  ++rasterised_;
  ++gRasterised;
  return true;
}

bool TextRenderer::covers(const std::string& utf8) {
  TTF_Font* f = ready() ? font(24) : nullptr;
  if (!f) return false;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = c;
    // The lead byte gives the sequence length. For C3 A9, n is 2, the mask 0x1F leaves 3, and (3
    // << 6) | 0x29 is E9, the code point of é.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (n > 1) cp = c & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + size_t(k) < utf8.size(); ++k) cp = (cp << 6) | (uint32_t(utf8[i + size_t(k)]) & 0x3F);
    i += size_t(n);
    if (!TTF_GlyphIsProvided32(f, cp)) return false;
  }
  return true;
}

}  // namespace te
