/*
 * Builds small pictures and silent sound in memory and brings them up to a requested size. A file
 * name is first split into a kind, a size and a seed; makeMedia then draws a bare picture from the
 * seed and fills the gap with bytes that decoders ignore: comments in JPEG and GIF, a private
 * chunk in PNG. Sound needs no padding, as frames are repeated and cut. Nothing is kept between
 * calls, so the result depends on the arguments alone.
 */
#include "demo_pictures.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "media/jpeg_writer.h"

namespace qm::demo {
namespace {

constexpr int kSide = 64;  // pictures are small squares; padding makes up the size

struct Rgb {
  unsigned char r, g, b;
};

// Two colours from the seed, crossed in bands, so that different names look different.
std::vector<unsigned char> pixels(std::uint32_t seed) {
  const Rgb a{static_cast<unsigned char>(seed), static_cast<unsigned char>(seed >> 8), static_cast<unsigned char>(seed >> 16)};
  // The second colour always differs from the first: 255 - v never equals v for a whole number,
  // and the XOR flips bits of the blue.
  const Rgb b{static_cast<unsigned char>(255 - a.r), static_cast<unsigned char>(255 - a.g), static_cast<unsigned char>(a.b ^ 0x5A)};
  // Bands are 4 to 15 pixels wide, taken from the seed's top byte, which the colours do not use.
  const int band = 4 + static_cast<int>((seed >> 24) % 12);
  std::vector<unsigned char> out;
  out.reserve(kSide * kSide * 3);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const Rgb& c = ((x / band + y / band) % 2 == 0) ? a : b;
      out.insert(out.end(), {c.r, c.g, c.b});
    }
  return out;
}

std::string bareJpeg(std::uint32_t seed) {
  const std::vector<unsigned char> image = pixels(seed);
  std::string jpeg = jpegFromRgb(image.data(), kSide, kSide, 85);
  if (jpeg.empty()) throw std::runtime_error("JPEG encoding failed");
  return jpeg;
}

// Comment segments (FF FE) right after the start marker: 4 bytes of header each and at most
// 65,533 of text.
std::string paddedJpeg(std::string jpeg, std::size_t size) {
  // A gap of under 4 bytes cannot hold even an empty segment, so the bare picture comes back.
  if (size < jpeg.size() + 4) return jpeg;
  const std::size_t pad = size - jpeg.size();
  // Rounds pad / 65,537 up, a full segment being 4 + 65,533 bytes. A pad of 100,000 gives 2
  // segments and 99,992 bytes of text, split into 65,533 and 34,459; with the two headers that is
  // 100,000 again.
  const std::size_t segments = (pad + 65536) / 65537;
  std::size_t text = pad - 4 * segments;
  std::string comments;
  for (std::size_t i = 0; i < segments; ++i) {
    const std::size_t part = std::min<std::size_t>(text, 65533);
    text -= part;
    // The length field counts its own two bytes but not the marker, so the largest part gives
    // 65,535, just within 16 bits.
    const std::size_t field = part + 2;
    comments += {'\xFF', '\xFE', static_cast<char>(field >> 8), static_cast<char>(field & 0xFF)};
    comments.append(part, static_cast<char>('a' + i % 26));
  }
  jpeg.insert(2, comments);
  return jpeg;
}

void appendBigEndian(std::string& out, std::uint32_t value) {
  out += {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string barePng(std::uint32_t seed) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  // libpng reports an error by jumping back here, so every png_ call below relies on this being
  // set first.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG encoding failed");
  }
  // Sends libpng's output to `out` through the io pointer instead of to a FILE.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> image = pixels(seed);
  for (int y = 0; y < kSide; ++y) png_write_row(png, &image[y * kSide * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// One private ancillary chunk before IEND (12 bytes of frame), which decoders skip.
std::string paddedPng(std::string png, std::size_t size) {
  if (size < png.size() + 12) return png;
  // Of the gap, 12 bytes go to length, type and checksum. A gap of 100 leaves 88 bytes of filler,
  // and a gap of exactly 12 makes an empty chunk.
  const std::size_t length = size - png.size() - 12;
  std::string chunk;
  appendBigEndian(chunk, static_cast<std::uint32_t>(length));
  // The case of each letter is a flag in PNG: the small q marks the chunk as ancillary, the small
  // m as private, and the capital P is required in third place.
  chunk += "qmPd";
  chunk.append(length, 'p');
  // The checksum covers type and data but not the length field, hence the start at byte 4 and the
  // 4 extra bytes.
  const auto crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(length + 4));
  appendBigEndian(chunk, static_cast<std::uint32_t>(crc));
  // IEND is itself an empty chunk of 12 bytes and must stay last.
  png.insert(png.size() - 12, chunk);
  return png;
}

// Variable-length codes packed from the lowest bit, as GIF wants them.
class CodePacker {
 public:
  // `code` must fit in `bits`, or it would spill into the next code. Fewer than 8 bits stay behind
  // after a call. Codes 4, 2, 4 of three bits add up to 0x114: the byte 0x14 goes out and one set
  // bit waits.
  void put(unsigned code, int bits) {
    accumulator_ |= code << filled_;
    filled_ += bits;
    while (filled_ >= 8) {
      bytes_ += static_cast<char>(accumulator_ & 0xFF);
      accumulator_ >>= 8;
      filled_ -= 8;
    }
  }
  // Writes the last incomplete byte with zeros in its high bits. Call it once, after the last put.
  std::string finish() {
    if (filled_ > 0) bytes_ += static_cast<char>(accumulator_ & 0xFF);
    return bytes_;
  }

 private:
  std::string bytes_;
  unsigned accumulator_ = 0;
  int filled_ = 0;
};

// Spreads the data evenly: 511 bytes in 3 blocks become 170, 170 and 171. The caller must pass
// enough blocks that no part exceeds 255, the most a length byte can hold, and no more blocks than
// bytes, since a zero length would end the list early.
void appendSubBlocks(std::string& out, const std::string& data, std::size_t blocks) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < blocks; ++i) {
    const std::size_t part = (data.size() - at) / (blocks - i);
    out += static_cast<char>(part);
    out.append(data, at, part);
    at += part;
  }
  out += '\0';
}

// A four-colour GIF89a whose pixel codes never grow past three bits: a clear code before every
// second pixel keeps the LZW table from filling.
std::string gif(std::uint32_t seed, std::size_t size) {
  constexpr int kGifSide = 16;
  std::string out = "GIF89a";
  out += {kGifSide, 0, kGifSide, 0, '\x81', 0, 0};  // global table of 4 colours
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t c = seed * (2 * i + 1) + 0x9E3779B9u * i;
    out += {static_cast<char>(c), static_cast<char>(c >> 8), static_cast<char>(c >> 16)};
  }
  std::string image = {'\x2C', 0, 0, 0, 0, kGifSide, 0, kGifSide, 0, 0, 2};
  CodePacker codes;
  // With a minimum code size of 2, codes 0 to 3 are the colours, 4 clears the table and 5 ends the
  // data. Only entry 6 is added between two clears, so the width stays at three bits.
  const unsigned clear = 4, end = 5;
  for (int p = 0; p < kGifSide * kGifSide; ++p) {
    if (p % 2 == 0) codes.put(clear, 3);
    // Squares of 4 by 4 pixels in diagonal stripes, shifted by the seed. Pixel 70 lies in column 1
    // and row 1 of the squares, so seed 3 gives (1 + 1 + 3) % 4 = 1.
    codes.put(((p % kGifSide) / 4 + p / (4 * kGifSide) + seed) % 4, 3);
  }
  codes.put(end, 3);
  const std::string packed = codes.finish();
  appendSubBlocks(image, packed, (packed.size() + 254) / 255);
  image += ';';
  // A comment extension makes up the size: 2 bytes of introducer, a length byte per sub-block
  // and a terminator.
  const std::size_t bare = out.size() + image.size();
  // The smallest comment takes 5 bytes: introducer 2, length 1, text 1, terminator 1. For a gap of
  // 1,003, room is 1,000, which makes 4 blocks and 996 bytes of text, 249 in each.
  if (size >= bare + 5) {
    const std::size_t room = size - bare - 3;  // text plus one length byte per sub-block
    const std::size_t blocks = (room + 255) / 256;
    out += {'\x21', '\xFE'};
    appendSubBlocks(out, std::string(room - blocks, 'g'), blocks);
  }
  return out + image;
}

// MPEG-1 layer III frame headers, each followed by silence, cut to the size.
std::string sound(std::size_t size) {
  constexpr std::size_t kFrame = 417;  // 128 kbit/s at 44.1 kHz
  std::string out;
  out.reserve(size);
  while (out.size() < size) {
    std::string frame(kFrame, '\0');
    frame[0] = '\xFF', frame[1] = '\xFB', frame[2] = '\x90', frame[3] = '\x64';
    out += frame;
  }
  // Whole frames overshoot, so the last one is cut: 1,000 bytes come from three frames, 1,251
  // bytes. A request for 1 to 3 bytes still gets the whole 4-byte header.
  out.resize(std::max<std::size_t>(size, 4));
  return out;
}

}  // namespace

// `kind` is left untouched when the answer is false; the service relies on this to keep its own
// default for names without an extension.
bool mediaKindOf(std::string_view fileName, MediaKind& kind) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(fileName.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "jpg" || ext == "jpeg") kind = MediaKind::Jpeg;
  else if (ext == "png") kind = MediaKind::Png;
  else if (ext == "gif") kind = MediaKind::Gif;
  else if (ext == "mp3" || ext == "amr") kind = MediaKind::Sound;
  else return false;
  return true;
}

std::size_t requestedSize(std::string_view fileName, std::size_t fallback) {
  const std::string_view stem = fileName.substr(0, fileName.rfind('.'));
  // More than 8 digits give the fallback, so the sum stays below 100,000,000 and cannot overflow.
  // One character that is no digit also rejects the whole number: "a_12x.png" gets the fallback.
  const std::size_t underscore = stem.rfind('_');
  if (underscore == std::string_view::npos || underscore + 1 == stem.size() || stem.size() - underscore > 9)
    return fallback;
  std::size_t size = 0;
  for (char c : stem.substr(underscore + 1)) {
    if (c < '0' || c > '9') return fallback;
    size = size * 10 + static_cast<std::size_t>(c - '0');
  }
  return size;
}

std::string makeMedia(MediaKind kind, std::uint32_t seed, std::size_t size) {
  switch (kind) {
    case MediaKind::Jpeg: return paddedJpeg(bareJpeg(seed), size);
    case MediaKind::Png: return paddedPng(barePng(seed), size);
    case MediaKind::Gif: return gif(seed, size);
    case MediaKind::Sound: return sound(size);
  }
  return {};
}

std::uint32_t seedOf(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  // The cast keeps bytes above 127 from being sign-extended, which would change the seed where
  // char is signed. The product is meant to wrap at 32 bits.
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

}  // namespace qm::demo
