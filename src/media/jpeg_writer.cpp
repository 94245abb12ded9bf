/*
 * Compresses rows of RGB triples with libjpeg. `jpegFromRgb` gives its string to `encodeInto`,
 * which sets up the error jump and a destination that fills the string, then calls `writeJpeg`; a
 * caller with a destination of its own can call `writeJpeg` directly. Rows are pulled one at a
 * time through `JpegRows`, and compressed bytes gather in a fixed block before they move to the
 * string.
 */
#include "media/jpeg_writer.h"

// libjpeg reports errors by calling a routine that must not return: ours jumps back to the setjmp
// in `encodeInto`, which therefore holds no C++ object with a destructor.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace qm {
namespace {

struct Failure {
  // Must stay the first member: libjpeg hands back a pointer to it, which `jumpBack` casts to the
  // whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1); }

// A destination that appends to a string in blocks.
struct StringDestination {
  // First for the same reason: `destinationOf` casts `dest` back to this struct.
  jpeg_destination_mgr manager;
  std::string* bytes;
  JOCTET block[4096];
};

StringDestination& destinationOf(j_compress_ptr target) { return *reinterpret_cast<StringDestination*>(target->dest); }

void startBlock(j_compress_ptr target) {
  StringDestination& destination = destinationOf(target);
  destination.manager.next_output_byte = destination.block;
  destination.manager.free_in_buffer = sizeof destination.block;
}

// libjpeg calls this when the block is full and expects the whole of it to be taken; TRUE tells it
// to carry on.
boolean flushBlock(j_compress_ptr target) {
  StringDestination& destination = destinationOf(target);
  destination.bytes->append(reinterpret_cast<const char*>(destination.block), sizeof destination.block);
  startBlock(target);
  return TRUE;
}

// The last block is usually part full: with 4000 of its 4096 bytes still free, 96 are appended.
void flushRest(j_compress_ptr target) {
  StringDestination& destination = destinationOf(target);
  destination.bytes->append(reinterpret_cast<const char*>(destination.block),
                            sizeof destination.block - destination.manager.free_in_buffer);
}

bool encodeInto(std::string& bytes, const unsigned char* rgb, unsigned width, unsigned height, int quality) {
  jpeg_compress_struct target;
  Failure failure;
  target.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jumpBack;
  StringDestination destination;
  destination.manager.init_destination = startBlock;
  destination.manager.empty_output_buffer = flushBlock;
  destination.manager.term_destination = flushRest;
  destination.bytes = &bytes;
  jpeg_create_compress(&target);
  if (setjmp(failure.jump)) {
    jpeg_destroy_compress(&target);
    return false;
  }
  target.dest = &destination.manager;
  const unsigned char* row = rgb;
  auto nextRow = [&] {
    unsigned char* current = const_cast<unsigned char*>(row);  // libjpeg only reads the rows it is given
    row += static_cast<std::size_t>(width) * 3;
    return current;
  };
  writeJpeg(target, width, height, quality, JpegRows(nextRow));
  jpeg_destroy_compress(&target);
  return true;
}

}  // namespace

void writeJpeg(jpeg_compress_struct& target, unsigned width, unsigned height, int quality, JpegRows rows) {
  target.image_width = width;
  target.image_height = height;
  target.input_components = 3;
  target.in_color_space = JCS_RGB;
  jpeg_set_defaults(&target);
  // Has to follow `jpeg_set_defaults`, which sets a quality of its own.
  jpeg_set_quality(&target, quality, TRUE);
  jpeg_start_compress(&target, TRUE);
  while (target.next_scanline < target.image_height) {
    JSAMPROW row = rows.next();
    jpeg_write_scanlines(&target, &row, 1);
  }
  jpeg_finish_compress(&target);
}

std::string jpegFromRgb(const unsigned char* rgb, unsigned width, unsigned height, int quality) {
  std::string bytes;
  // A failure midway can leave finished blocks in `bytes`, so an empty string is returned instead.
  if (!encodeInto(bytes, rgb, width, height, quality)) return {};
  return bytes;
}

}  // namespace qm
