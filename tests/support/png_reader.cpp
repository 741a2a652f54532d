/*
 * Decodes PNG files through libpng without asking for any conversion, so that tests see the
 * palette and pixel bytes as stored. ReadScreenPng builds on ReadPng and adds the check of the
 * screen's size.
 */
#include "support/png_reader.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace testing_support {

bool ReadPng(const std::string& path, StoredPng& stored) {
  // The palette is appended to below, so a reused struct must start empty.
  stored = StoredPng{};
  // Closed on every way out, the error jump included.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (file == nullptr) {
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error in any later call by jumping back here; what was read until then is
  // dropped, so a failure leaves no half-filled result.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    stored = StoredPng{};
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  stored.width = png_get_image_width(png, info);
  stored.height = png_get_image_height(png, info);
  stored.colourType = png_get_color_type(png, info);
  stored.bitDepth = png_get_bit_depth(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i) {
      stored.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    }
  }
  // Bytes per pixel; 0 marks the kinds whose pixels are not read, which still succeed with their
  // size and kind filled in.
  const std::size_t bytes = stored.colourType == PNG_COLOR_TYPE_PALETTE     ? 1
                            : stored.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                                                            : 0;
  if (bytes != 0 && stored.bitDepth == 8) {
    // A row 640 pixels wide takes 640 bytes when indexed and 2560 as RGBA.
    const std::size_t row = bytes * stored.width;
    stored.pixels.resize(row * stored.height);
    for (std::uint32_t y = 0; y < stored.height; ++y) {
      png_read_row(png, stored.pixels.data() + y * row, nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

std::vector<std::uint8_t> ReadScreenPng(const std::string& path) {
  StoredPng png;
  // ReadPng must run first, since it fills in the size tested after it.
  if (!ReadPng(path, png) || png.width != 640 || png.height != 480) {
    return {};
  }
  return png.pixels;
}

}  // namespace testing_support
