/*
 * Makes the pictures the tests need, as encoded bytes in memory, and reads JPEGs back to check
 * them. PNGs come from libpng, through its simplified interface or, for one bit per pixel, its row
 * interface; JPEGs come from the program's own writer or are put together byte by byte. Random
 * content uses fixed seeds, so it repeats from run to run. Both libraries report errors by longjmp
 * here, which decides where buffers are declared.
 */
#include "support/picture_fixtures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "media/jpeg_writer.h"

namespace qm::test {
namespace {

// The manager must stay the first member: libjpeg passes a pointer to it, and jumpBack casts that
// pointer to the whole struct to reach the jump buffer.
struct Errors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which would end the whole test program.
[[noreturn]] void jumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1); }
void stayQuiet(j_common_ptr) {}

std::vector<unsigned char> noise(std::size_t size) {
  std::mt19937 random(7);
  std::vector<unsigned char> bytes(size);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

}  // namespace

std::string noiseJpeg(int width, int height, int quality) {
  const std::vector<unsigned char> pixels = noise(static_cast<std::size_t>(width) * height * 3);
  std::string jpeg = jpegFromRgb(pixels.data(), width, height, quality);
  if (jpeg.empty()) throw std::invalid_argument("no JPEG of that size or quality");
  return jpeg;
}

namespace {

std::string pngOf(const std::vector<unsigned char>& pixels, int width, int height, png_uint_32 format) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  png_alloc_size_t size = 0;
  // This is a libpng macro that takes image and size by name. It encodes without a buffer just to
  // learn the byte count, which the second call then fills.
  if (!png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr))
    throw std::runtime_error("PNG size");
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
    throw std::runtime_error("PNG write");
  bytes.resize(size);
  return bytes;
}

}  // namespace

std::string plainPng(int width, int height) {
  return pngOf(std::vector<unsigned char>(static_cast<std::size_t>(width) * height, 0x80), width, height,
               PNG_FORMAT_GRAY);
}

std::string clearPng(int width, int height) {
  return pngOf(std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4, 0), width, height,
               PNG_FORMAT_RGBA);
}

namespace {

void appendToString(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

}  // namespace

std::string bilevelPng(int width, int height) {
  std::string bytes;
  // Eight pixels share a byte, rounded up: a width of 10 takes 2 bytes. All bits set means white
  // in one-bit gray.
  const std::vector<png_byte> row((width + 7) / 8, 0xFF);  // before setjmp, as in readJpeg
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG write");
  }
  png_set_write_fn(png, &bytes, appendToString, nullptr);
  png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// Builds a one-component baseline JPEG whose blocks all have zero coefficients, so even large
// dimensions take few bytes. Each dimension has two bytes in the header, hence at most 65535.
std::string blankJpeg(int width, int height) {
  std::string jpeg;
  const auto put = [&jpeg](std::initializer_list<int> bytes) {
    for (int byte : bytes) jpeg += static_cast<char>(byte);
  };
  put({0xFF, 0xD8});
  put({0xFF, 0xDB, 0, 67, 0});  // one quantisation table, all ones
  jpeg.append(64, '\1');
  put({0xFF, 0xC0, 0, 11, 8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 1, 1, 0x11, 0});
  // One code each, "0": the DC table's for a difference of 0, the AC table's for the block's end.
  for (int table : {0x00, 0x10}) {
    // The length 20 covers itself (2), the table id (1), sixteen counts and one symbol. The
    // trailing 1 is the count of one-bit codes; the zeros appended next are the other 15 counts
    // and the symbol 0.
    put({0xFF, 0xC4, 0, 20, table, 1});
    jpeg.append(15 + 1, '\0');
  }
  put({0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0});
  const std::size_t blocks = static_cast<std::size_t>((width + 7) / 8) * ((height + 7) / 8);
  // A block takes two zero bits, one per table. A 16 by 16 picture has 4 blocks, so 8 bits or 1
  // byte.
  jpeg.append((blocks * 2 + 7) / 8, '\0');
  put({0xFF, 0xD9});
  return jpeg;
}

std::string photoPng(int width, int height, bool alpha) {
  const int channels = alpha ? 4 : 3;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * channels);
  std::mt19937 random(11);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
      // The upper half is opaque; below it the alpha climbs from 0 at the left edge, reaching 127
      // in the middle of a picture 100 wide.
      if (alpha) pixel[3] = static_cast<unsigned char>(y < height / 2 ? 255 : x * 255 / width);
      // A grain of 0 to 15 is shared by the three colours of a pixel. Where the sum passes 255 it
      // wraps: 252 + 15 becomes 11.
      const unsigned grain = random() % 16;
      pixel[0] = static_cast<unsigned char>((x * 255 / width + grain) & 0xFF);
      pixel[1] = static_cast<unsigned char>((y * 255 / height + grain) & 0xFF);
      pixel[2] = static_cast<unsigned char>(((x + y) * 127 / (width + height) + grain) & 0xFF);
    }
  return pngOf(pixels, width, height, alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB);
}

std::string paddedJpeg(std::string jpeg, std::size_t size) {
  if (jpeg.size() > size) throw std::invalid_argument("the JPEG is already larger");
  std::string comments;
  std::size_t missing = size - jpeg.size();
  while (missing > 0) {
    // A segment is the marker (2 bytes) and a length (2 bytes) that counts itself.
    std::size_t segment = std::min<std::size_t>(missing, 65535 + 2);
    // Leaves no remainder too small for a segment. With 65539 bytes missing, a full segment of
    // 65537 would leave 2; cut to 65533 it leaves 6.
    if (missing - segment > 0 && missing - segment < 4) segment -= 4;
    if (segment < 4) throw std::invalid_argument("cannot pad by fewer than 4 bytes");
    const std::size_t length = segment - 2;
    comments += "\xFF\xFE";
    comments += static_cast<char>(length >> 8);
    comments += static_cast<char>(length & 0xFF);
    comments.append(length - 2, 'c');
    missing -= segment;
  }
  // The comments go right after the two-byte start marker, ahead of the other segments.
  jpeg.insert(2, comments);
  return jpeg;
}

JpegInfo readJpeg(const std::string& bytes) {
  JpegInfo result;
  jpeg_decompress_struct info;
  Errors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jumpBack;
  errors.manager.output_message = stayQuiet;
  std::vector<unsigned char> row;  // before setjmp: a jump back must not skip its destructor
  jpeg_create_decompress(&info);
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    // Returns a fresh value, since a local changed between setjmp and the jump has no dependable
    // content.
    return JpegInfo{};
  }
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  row.resize(static_cast<std::size_t>(info.output_width) * info.output_components);
  int darkest = 255;
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows = row.data();
    jpeg_read_scanlines(&info, &rows, 1);
    // Takes the minimum over the samples of all components, so a dark value in a single channel
    // counts.
    for (unsigned char sample : row) darkest = std::min<int>(darkest, sample);
  }
  result = {true, static_cast<int>(info.image_width), static_cast<int>(info.image_height), info.num_components,
            darkest};
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return result;
}

// The length is given because the literal begins with a NUL, at which the string would otherwise
// end.
std::string taggedGif(const std::string& tag) { return "GIF89a" + tag + std::string("\0;", 2); }

}  // namespace qm::test
