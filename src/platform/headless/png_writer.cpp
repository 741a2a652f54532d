/*
 * Turns rows of 8-bit samples into PNG data through libpng. The public functions describe their
 * picture as a PngRows, and WritePng does the encoding, into an open file or a byte vector. A
 * libpng error runs OnPngError, which stores the message and jumps back to the setjmp in WritePng,
 * so such a failure comes out as false with a reason.
 */
#include "platform/headless/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace platform::headless {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng requires that an error handler does not return. The error pointer is the string WritePng
// gave to png_create_write_struct.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng's output into memory: the vector its io pointer names.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

// Given to libpng even though memory needs no flushing: with a null flush function it would use
// its default, which takes the io pointer for a FILE.
void NoFlush(png_structp) {}

// The rows of an image to write: its size, its kind and where each row starts.
struct PngRows {
  int width;
  int height;
  int colourType;
  const std::uint8_t* pixels;
  int rowBytes;
};

// Into `file`, or into `bytes` when there is no file. Kept apart from its callers so that no
// object with a destructor lives across setjmp.
bool WritePng(std::FILE* file, std::vector<std::uint8_t>* bytes, const PngRows& rows,
              std::string& error) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp answers 0 at first and nonzero when OnPngError jumps back, so a later libpng error
  // lands in this branch. Callers clear the error string beforehand, or the test below would keep
  // an old reason.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (error.empty())
      error = "out of memory";
    return false;
  }
  if (file != nullptr) {
    png_init_io(png, file);
  } else {
    png_set_write_fn(png, bytes, AppendBytes, NoFlush);
  }
  png_set_IHDR(png, info, rows.width, rows.height, 8, rows.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  if (rows.colourType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < 16; ++i) {
      palette[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
    }
    png_set_PLTE(png, info, palette, 16);
  }
  png_write_info(png, info);
  for (int y = 0; y < rows.height; ++y) {
    png_write_row(png, rows.pixels + static_cast<std::ptrdiff_t>(y) * rows.rowBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WriteToFile(const std::string& path, const PngRows& rows, std::string& error) {
  error.clear();
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  if (!WritePng(file.get(), nullptr, rows, error)) {
    return false;
  }
  // FileCloser drops the result of fclose, so data still buffered is pushed out here, where a full
  // disk can be reported.
  if (std::fflush(file.get()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

// The rows of an RGBA picture, or false when its pixels are not width x height.
bool RgbaRows(const RgbaImage& image, PngRows& rows, std::string& error) {
  // The signs are tested first, as a negative size would turn into a huge one in the cast. A 640 x
  // 480 picture needs 4 * 640 * 480 = 1228800 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != 4 * static_cast<std::size_t>(image.width) * image.height) {
    error = "no picture of that size";
    return false;
  }
  rows = {image.width, image.height, PNG_COLOR_TYPE_RGB_ALPHA, image.pixels.data(),
          4 * image.width};
  return true;
}

}  // namespace

bool WriteScreenPng(const std::string& path, const Framebuffer& frame, std::string& error) {
  return WriteToFile(
      path,
      {kScreenWidth, kScreenHeight, PNG_COLOR_TYPE_PALETTE, frame.pixels.data(), kScreenWidth},
      error);
}

bool WriteRgbaPng(const std::string& path, const RgbaImage& image, std::string& error) {
  PngRows rows{};
  return RgbaRows(image, rows, error) && WriteToFile(path, rows, error);
}

bool EncodeRgbaPng(const RgbaImage& image, std::vector<std::uint8_t>& bytes, std::string& error) {
  error.clear();
  bytes.clear();
  PngRows rows{};
  if (!RgbaRows(image, rows, error) || !WritePng(nullptr, &bytes, rows, error)) {
    // Whatever part was encoded before an error is dropped, so a failure leaves the vector empty.
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace platform::headless
