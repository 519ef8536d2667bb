// PNG output of frames, through stb_image_write.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_UNUSED
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/render/gl_renderer.h"

namespace te {

// Refuses a buffer shorter than width * height * 4 bytes, so the encoder cannot read past its end,
// then writes tightly packed RGBA rows; either failure returns false with a message in `error`
// that starts with the path.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
    error = path + ": no image to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = path + ": cannot write the PNG";
    return false;
  }
  return true;
}

}  // namespace te
