// PNG output of frames, through stb_image_write.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_UNUSED
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/core/output_file.h"
#include "engine/render/gl_renderer.h"

namespace te {

// Checks that `rgba` holds enough bytes before its size is lost in the raw pointer: a 2 by 2 image
// needs 16. A longer buffer is accepted and its tail ignored.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
    error = path + ": no image to write";
    return false;
  }
  return writePng(path, width, height, 4, rgba.data(), error);
}

// `pixels` must hold height rows of width * channels bytes with no padding between them, as that
// is the stride given to the encoder.
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels, std::string& error) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !pixels) {
    error = path + ": no image to write";
    return false;
  }
  int size = 0;
  unsigned char* png = stbi_write_png_to_mem(pixels, width * channels, width, height, channels, &size);
  if (!png) {
    error = path + ": cannot encode the PNG";
    return false;
  }
  bool ok = writeWholeFile(path, std::string_view(reinterpret_cast<const char*>(png), size_t(size)), error);
  // The encoder allocated the buffer, so it is freed here whether or not the write succeeded.
  STBIW_FREE(png);
  return ok;
}

}  // namespace te
