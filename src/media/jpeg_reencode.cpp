#include "media/jpeg_reencode.h"

// The picture streams through row by row: from the file through the decoder into the JPEG
// encoder and out through a file replacement, so memory stays at a few rows (an interlaced PNG, whose
// rows come in several passes, is held whole).
//
// libjpeg and libpng report errors by calling a routine that must not return: ours jumps back to
// the setjmp of the function that started the work. Those functions therefore hold no C++ object
// with a destructor; everything they allocate comes from libjpeg's pools, freed by its destroy.
#include <csetjmp>
#include <cstdio>
#include <filesystem>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "base/replace_file.h"
#include "media/jpeg_writer.h"
#include "media/large_picture_turn.h"

namespace qm {
namespace {

constexpr unsigned long long kMaxPixels = 100ULL * 1000 * 1000;

struct Failure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool cutShort = false;  // the picture ended early: libjpeg would make up the rest
};

// The encoder's output, handed to a file replacement a piece at a time. A write the disk refuses
// spoils the replacement, whose finish then tells it.
struct ReplacementDestination {
  static constexpr std::size_t kPieceBytes = 16 * 1024;
  jpeg_destination_mgr manager{};
  FileReplacement* file = nullptr;
  JOCTET piece[kPieceBytes];

  explicit ReplacementDestination(FileReplacement& target) : file(&target) {
    manager.init_destination = [](j_compress_ptr info) { of(info).restart(); };
    manager.empty_output_buffer = [](j_compress_ptr info) -> boolean {
      of(info).pass(kPieceBytes);
      of(info).restart();
      return TRUE;
    };
    manager.term_destination = [](j_compress_ptr info) { of(info).pass(kPieceBytes - of(info).manager.free_in_buffer); };
  }
  static ReplacementDestination& of(j_compress_ptr info) { return *reinterpret_cast<ReplacementDestination*>(info->dest); }
  void restart() {
    manager.next_output_byte = piece;
    manager.free_in_buffer = kPieceBytes;
  }
  void pass(std::size_t bytes) { (void)file->write(std::string_view(reinterpret_cast<const char*>(piece), bytes)); }
};

[[noreturn]] void jumpBack(Failure& failure) { std::longjmp(failure.jump, 1); }
[[noreturn]] void onJpegError(j_common_ptr info) { jumpBack(*reinterpret_cast<Failure*>(info->err)); }
void onJpegMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<Failure*>(info->err)->cutShort = true;
}
[[noreturn]] void onPngError(png_structp png, png_const_charp) {
  jumpBack(*static_cast<Failure*>(png_get_error_ptr(png)));
}
void onPngWarning(png_structp, png_const_charp) {}

jpeg_error_mgr* failureManager(Failure& failure) {
  jpeg_std_error(&failure.manager);
  failure.manager.error_exit = onJpegError;
  failure.manager.emit_message = onJpegMessage;
  return &failure.manager;
}

bool allowedSize(unsigned long long width, unsigned long long height) {
  return width > 0 && height > 0 && width * height <= kMaxPixels;
}

JSAMPARRAY rowsOf(jpeg_compress_struct& pool, unsigned bytes, unsigned count) {
  return (*pool.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&pool), JPOOL_PERMANENT, bytes, count);
}

// Adobe writes CMYK inverted; libjpeg hands the samples over as stored.
void cmykToRgb(const JSAMPLE* cmyk, unsigned width, bool inverted, JSAMPLE* rgb) {
  for (unsigned x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    const unsigned black = inverted ? cmyk[3] : 255 - cmyk[3];
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<JSAMPLE>((inverted ? cmyk[c] : 255 - cmyk[c]) * black / 255);
  }
}

// Transparent parts are laid over white, as a viewer shows them.
void rgbaOverWhite(const png_byte* rgba, unsigned width, JSAMPLE* rgb) {
  for (unsigned x = 0; x < width; ++x, rgba += 4, rgb += 3) {
    const unsigned alpha = rgba[3];
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<JSAMPLE>((rgba[c] * alpha + 255 * (255 - alpha) + 127) / 255);
  }
}

bool jpegToJpeg(std::FILE* in, ReplacementDestination& out, int quality) {
  jpeg_decompress_struct source;
  jpeg_compress_struct target;
  Failure failure;
  source.err = failureManager(failure);
  target.err = &failure.manager;
  jpeg_create_decompress(&source);
  jpeg_create_compress(&target);
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&source);
    jpeg_destroy_compress(&target);
    return false;
  }
  jpeg_stdio_src(&source, in);
  jpeg_read_header(&source, TRUE);
  const bool cmyk = source.jpeg_color_space == JCS_CMYK || source.jpeg_color_space == JCS_YCCK;
  source.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  if (!allowedSize(source.image_width, source.image_height)) jumpBack(failure);
  jpeg_start_decompress(&source);
  const unsigned width = source.output_width;
  JSAMPARRAY decoded = rowsOf(target, width * (cmyk ? 4 : 3), 1);
  JSAMPARRAY rgb = cmyk ? rowsOf(target, width * 3, 1) : decoded;
  auto nextRow = [&] {
    if (failure.cutShort) jumpBack(failure);  // rather than encode the grey rows libjpeg makes up
    jpeg_read_scanlines(&source, decoded, 1);
    if (cmyk) cmykToRgb(decoded[0], width, source.saw_Adobe_marker, rgb[0]);
    return rgb[0];
  };
  target.dest = &out.manager;
  writeJpeg(target, width, source.output_height, quality, JpegRows(nextRow));
  if (failure.cutShort) jumpBack(failure);
  jpeg_finish_decompress(&source);
  jpeg_destroy_decompress(&source);
  jpeg_destroy_compress(&target);
  return true;
}

// Every PNG comes out as 8-bit RGBA rows: palettes and low bit depths expanded, 16 bits cut to 8,
// grey made colour, an opaque alpha added where there is none.
void readAsRgba(png_structp png, png_infop info) {
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

bool pngToJpeg(std::FILE* in, ReplacementDestination& out, int quality) {
  Failure failure;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  jpeg_compress_struct target;
  target.err = failureManager(failure);
  jpeg_create_compress(&target);
  if (setjmp(failure.jump) || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    jpeg_destroy_compress(&target);
    return false;
  }
  png_init_io(png, in);
  png_read_info(png, info);
  const unsigned width = png_get_image_width(png, info);
  const unsigned height = png_get_image_height(png, info);
  if (!allowedSize(width, height)) jumpBack(failure);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  readAsRgba(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) jumpBack(failure);
  JSAMPARRAY rgba = rowsOf(target, width * 4, interlaced ? height : 1);
  JSAMPARRAY rgb = rowsOf(target, width * 3, 1);
  if (interlaced) png_read_image(png, rgba);
  unsigned y = 0;
  auto nextRow = [&] {
    png_bytep row = rgba[interlaced ? y++ : 0];
    if (!interlaced) png_read_row(png, row, nullptr);
    rgbaOverWhite(row, width, rgb[0]);
    return rgb[0];
  };
  target.dest = &out.manager;
  writeJpeg(target, width, height, quality, JpegRows(nextRow));
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  jpeg_destroy_compress(&target);
  return true;
}

enum class PictureKind { Jpeg, Png, Other };

// The JPEG's size from its header, before any of it is decoded; 0 when unreadable.
unsigned long long jpegPixels(std::FILE* in) {
  jpeg_decompress_struct source;
  Failure failure;
  source.err = failureManager(failure);
  jpeg_create_decompress(&source);
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&source);
    return 0;
  }
  jpeg_stdio_src(&source, in);
  jpeg_read_header(&source, TRUE);
  const unsigned long long pixels = static_cast<unsigned long long>(source.image_width) * source.image_height;
  jpeg_destroy_decompress(&source);
  return pixels;
}

// A PNG starts with its signature and the IHDR chunk: length, "IHDR", width, height (big-endian).
unsigned long long pngPixels(std::FILE* in) {
  unsigned char start[24] = {};
  if (std::fread(start, 1, sizeof start, in) != sizeof start) return 0;
  const auto number = [&](int at) {
    return (static_cast<unsigned long long>(start[at]) << 24) | (start[at + 1] << 16) | (start[at + 2] << 8) | start[at + 3];
  };
  return number(16) * number(20);
}

unsigned long long pixelsOf(std::FILE* in, PictureKind kind) {
  const unsigned long long pixels = kind == PictureKind::Jpeg ? jpegPixels(in) : kind == PictureKind::Png ? pngPixels(in) : 0;
  std::rewind(in);
  return pixels;
}

PictureKind kindOf(std::FILE* in) {
  unsigned char start[8] = {};
  const std::size_t got = std::fread(start, 1, sizeof start, in);
  std::rewind(in);
  if (got >= 3 && start[0] == 0xFF && start[1] == 0xD8) return PictureKind::Jpeg;
  if (got == sizeof start && png_sig_cmp(start, 0, sizeof start) == 0) return PictureKind::Png;
  return PictureKind::Other;
}

bool encodeInto(std::FILE* in, PictureKind kind, FileReplacement& file, int quality) {
  ReplacementDestination out(file);
  return kind == PictureKind::Jpeg ? jpegToJpeg(in, out, quality) : pngToJpeg(in, out, quality);
}

}  // namespace

bool reencodeAsJpeg(const std::string& path, int quality) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  const PictureKind kind = kindOf(in);
  FileReplacement file(path);
  bool written = false;
  if (kind != PictureKind::Other) {
    const LargePictureTurn turn(pixelsOf(in, kind));
    written = encodeInto(in, kind, file, quality);
  }
  std::fclose(in);
  return written && !file.finish();
}

}  // namespace qm
