#pragma once
// Writing RGB rows as a JPEG: one encoder for the picture re-encode, the demo service's pictures
// and the tests' pictures, so that all of them make the same kind of file.
#include <string>

struct jpeg_compress_struct;

namespace qm {

// Where the encoder takes its rows from: each call gives the next row of RGB triples, top row
// first. It only refers to the callable, which must outlive it, and has no destructor of its own,
// so it may live in a function that libjpeg's error handling jumps out of.
class JpegRows {
 public:
  template <class NextRow>
  explicit JpegRows(NextRow& nextRow)
      : context_(&nextRow), call_([](void* context) -> unsigned char* { return (*static_cast<NextRow*>(context))(); }) {}
  unsigned char* next() const { return call_(context_); }

 private:
  void* context_;
  unsigned char* (*call_)(void*);
};

// Encodes `height` rows of `width` pixels from `rows` as a colour JPEG of `quality`, with libjpeg's
// defaults for the rest, into the destination set on `target`. `target` was created by the caller
// with its error handling in place, and is left to the caller to destroy.
void writeJpeg(jpeg_compress_struct& target, unsigned width, unsigned height, int quality, JpegRows rows);

// The JPEG of `quality` for `rgb`, `height` rows of `width` RGB triples one after the other; empty
// when libjpeg refuses it (a zero side, say).
std::string jpegFromRgb(const unsigned char* rgb, unsigned width, unsigned height, int quality);

}  // namespace qm
