#pragma once
// Text for the UI: finds a TrueType font on the machine and turns UTF-8
// strings into RGBA images with SDL2_ttf.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace te {

// The font file to use: $TRESSIDOR_FONT, then a .ttf in the assets' fonts/
// folder, then DejaVu Sans (or else any .ttf) in the usual font folders.
// Empty when none is found.
std::string findFontFile();

struct TextImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // white text, alpha coverage; top row first
};

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Opens the font; false with the reason when there is no usable font.
  bool open(const std::string& path, std::string& error);
  bool ready() const { return !path_.empty(); }
  // Renders `utf8` at `pixelSize`; false for empty text or a rendering fault.
  bool render(const std::string& utf8, int pixelSize, TextImage& out);
  // Whether the font has a glyph for each character of `utf8`.
  bool covers(const std::string& utf8);
  // Strings rasterised by this renderer so far. Labels are rewritten every
  // frame; the renderer keeps each string's image while it is in use, so an
  // unchanged text costs no new rasterising.
  int64_t rasterised() const { return rasterised_; }

 private:
  TTF_Font* font(int pixelSize);
  std::string path_;
  std::map<int, TTF_Font*> fonts_;
  bool ttfInit_ = false;
  int64_t rasterised_ = 0;
};

// Strings rasterised by every TextRenderer of the process.
int64_t textsRasterised();

}  // namespace te
