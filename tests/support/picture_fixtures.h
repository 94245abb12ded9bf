#pragma once
// Real pictures for tests and benchmarks: noise encoded as JPEG or PNG, padded to an exact size,
// and what libjpeg reads back from a JPEG.
#include <cstddef>
#include <string>

namespace qm::test {

// A JPEG of random pixels at `quality`.
std::string noiseJpeg(int width, int height, int quality = 90);
// A colour PNG of a smooth picture with some noise, like a photograph; with `alpha`, half of it
// transparent to varying degrees.
std::string photoPng(int width, int height, bool alpha = false);
// Bytes that pass for a whole picture where only its start and end are checked: a GIF signature,
// `tag` and the GIF end marker. Different tags give different bytes.
std::string taggedGif(const std::string& tag);
// A grey PNG of one shade: a picture of any size in few bytes.
std::string plainPng(int width, int height);
// A PNG whose every pixel is black and wholly transparent.
std::string clearPng(int width, int height);
// A white PNG of one bit per pixel, made row by row: a picture of 100 megapixels and more, made
// in a few milliseconds and little memory.
std::string bilevelPng(int width, int height);
// A grey baseline JPEG of one shade written by hand, of any size up to 65,535 x 65,535: each 8 x 8
// block is coded in two bits, so a picture of 100 megapixels takes 400 KB.
std::string blankJpeg(int width, int height);
// `jpeg` grown to exactly `size` bytes by comment segments after its start marker; it stays a
// valid JPEG ending in FF D9. `size` must not be smaller than the JPEG.
std::string paddedJpeg(std::string jpeg, std::size_t size);

struct JpegInfo {
  bool valid = false;
  int width = 0;
  int height = 0;
  int components = 0;
  int darkest = 255;  // the smallest sample of any pixel and component
};
// What libjpeg makes of `bytes` when it decodes them completely.
JpegInfo readJpeg(const std::string& bytes);

}  // namespace qm::test
