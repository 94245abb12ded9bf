#include "media/jpeg_reencode.h"

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// setjmp of the function that started the work. Those functions therefore hold no C++ object
// with a destructor of their own; what they fill belongs to their caller.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "base/replace_file.h"

namespace qm {
namespace {

constexpr unsigned long long kMaxPixels = 100ULL * 1000 * 1000;

struct RgbImage {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<unsigned char> pixels;  // rows of width * 3 bytes
  std::vector<unsigned char> cmykRow;  // decoding scratch for CMYK pictures
};

struct JpegBytes {
  unsigned char* data = nullptr;  // allocated by libjpeg's memory destination with malloc
  unsigned long size = 0;
  JpegBytes() = default;
  JpegBytes(const JpegBytes&) = delete;
  JpegBytes& operator=(const JpegBytes&) = delete;
  ~JpegBytes() { std::free(data); }
};

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void stayQuiet(j_common_ptr) {}

void useErrors(jpeg_error_mgr*& slot, JpegErrors& errors) {
  slot = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jumpBack;
  errors.manager.output_message = stayQuiet;
}

bool allowedSize(unsigned long long width, unsigned long long height) {
  return width > 0 && height > 0 && width * height <= kMaxPixels;
}

bool isJpeg(const std::string& bytes) {
  return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8;
}

bool isPng(const std::string& bytes) {
  return bytes.size() > 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

// Adobe writes CMYK inverted; libjpeg hands the samples over as stored.
void cmykToRgb(const unsigned char* cmyk, unsigned width, bool inverted, unsigned char* rgb) {
  for (unsigned x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    const unsigned k = inverted ? cmyk[3] : 255 - cmyk[3];
    for (int c = 0; c < 3; ++c) {
      const unsigned ink = inverted ? cmyk[c] : 255 - cmyk[c];
      rgb[c] = static_cast<unsigned char>(ink * k / 255);
    }
  }
}

bool decodeJpeg(const std::string& bytes, RgbImage& image) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  useErrors(info.err, errors);
  jpeg_create_decompress(&info);
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  if (!allowedSize(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  image.width = info.output_width;
  image.height = info.output_height;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  if (cmyk) image.cmykRow.resize(static_cast<std::size_t>(image.width) * 4);
  while (info.output_scanline < info.output_height) {
    unsigned char* rgb = image.pixels.data() + static_cast<std::size_t>(info.output_scanline) * image.width * 3;
    JSAMPROW row = cmyk ? image.cmykRow.data() : rgb;
    jpeg_read_scanlines(&info, &row, 1);
    if (cmyk) cmykToRgb(image.cmykRow.data(), image.width, info.saw_Adobe_marker, rgb);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool decodePng(const std::string& bytes, RgbImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return false;
  png.format = PNG_FORMAT_RGB;
  if (!allowedSize(png.width, png.height)) {
    png_image_free(&png);
    return false;
  }
  image.width = png.width;
  image.height = png.height;
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  // Transparent parts are laid over white, as a viewer shows them.
  const png_color white{255, 255, 255};
  if (!png_image_finish_read(&png, &white, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  return true;
}

bool encodeJpeg(const RgbImage& image, int quality, const std::vector<JSAMPROW>& rows, JpegBytes& out) {
  jpeg_compress_struct info;
  JpegErrors errors;
  useErrors(info.err, errors);
  jpeg_create_compress(&info);
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_mem_dest(&info, &out.data, &out.size);
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height)
    jpeg_write_scanlines(&info, const_cast<JSAMPARRAY>(rows.data()) + info.next_scanline,
                         info.image_height - info.next_scanline);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

std::string readWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

bool reencodeAsJpeg(const std::string& path, int quality) {
  const std::string bytes = readWhole(path);
  RgbImage image;
  const bool decoded = isJpeg(bytes) ? decodeJpeg(bytes, image) : isPng(bytes) && decodePng(bytes, image);
  if (!decoded) return false;
  std::vector<JSAMPROW> rows(image.height);
  for (unsigned y = 0; y < image.height; ++y) rows[y] = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 3;
  JpegBytes encoded;
  if (!encodeJpeg(image, quality, rows, encoded)) return false;
  return replaceFile(path, std::string_view(reinterpret_cast<const char*>(encoded.data), encoded.size)).empty();
}

}  // namespace qm
