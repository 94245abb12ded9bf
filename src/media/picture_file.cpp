/*
 * Judges whether stored or downloaded bytes are a picture, and a complete one, from a few bytes at
 * the start and end plus the size, without decoding. `kindOf` tells the kind from the signature,
 * and `wholeFor` then applies that kind's test: an end marker or a length in the header. The
 * functions taking a path read those bytes from disk and the ones taking bytes get them from the
 * caller, but both go through the same helpers. The tests by file name and ending stand apart and
 * do not look at the signature.
 */
#include "media/picture_file.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "textutil/encoding.h"

namespace qm {
namespace {

enum class PictureKind { None, Jpeg, Png, Gif, WebP, Bmp };

constexpr std::size_t kHeadBytes = 12;  // enough for every signature and the lengths beside them

struct Head {
  std::string bytes;  // the first kHeadBytes of the file, or fewer
  std::uintmax_t size = 0;
};

Head headOf(const std::string& path) {
  Head head;
  std::ifstream file(path, std::ios::binary);
  if (!file) return head;
  head.bytes.resize(kHeadBytes);
  file.read(head.bytes.data(), kHeadBytes);
  // Cut to what was read, so a short file does not show padding zeros as content.
  head.bytes.resize(static_cast<std::size_t>(file.gcount()));
  std::error_code error;
  head.size = std::filesystem::file_size(path, error);
  return head;
}

PictureKind kindOf(std::string_view head) {
  // A head shorter than the signature compares unequal, so short input needs no check of its own.
  const auto starts = [head](std::string_view signature) { return head.substr(0, signature.size()) == signature; };
  if (starts("\xFF\xD8")) return PictureKind::Jpeg;
  if (starts("\x89PNG\r\n\x1A\n")) return PictureKind::Png;
  if (starts("GIF87a") || starts("GIF89a")) return PictureKind::Gif;
  // RIFF also wraps other formats, such as WAV, so the name at byte 8 decides. The size test also
  // guarantees the length bytes that `wholeFor` reads.
  if (starts("RIFF") && head.size() >= 12 && head.substr(8, 4) == "WEBP") return PictureKind::WebP;
  if (starts("BM")) return PictureKind::Bmp;
  return PictureKind::None;
}

// The little-endian number of four bytes at `offset`; the head holds them (kindOf made sure).
std::uintmax_t fourBytesAt(std::string_view head, std::size_t offset) {
  std::uintmax_t value = 0;
  // Goes from the highest byte down: 10 27 00 00 gives 0x2710, or 10000. The cast keeps bytes
  // above 7F from turning negative.
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(head[offset + i]);
  return value;
}

bool endsWithMarker(std::string_view lastTwo) {
  // The lengths are given because 00 3B begins with a zero byte and would otherwise be read as an
  // empty string.
  return lastTwo == std::string_view("\xFF\xD9", 2) || lastTwo == std::string_view("\x60\x82", 2) ||
         lastTwo == std::string_view("\x00\x3B", 2);
}

// Whether a picture of the head's kind, `size` bytes long and ending in `lastTwo`, is whole.
bool wholeFor(std::string_view head, std::uintmax_t size, std::string_view lastTwo) {
  switch (kindOf(head)) {
    case PictureKind::Jpeg:
    case PictureKind::Png:
    case PictureKind::Gif:
      return endsWithMarker(lastTwo);
    case PictureKind::WebP:  // the RIFF length counts what follows its first 8 bytes
      // A stored length of 26 asks for at least 34 bytes; extra bytes at the end do no harm.
      return size >= 8 + fourBytesAt(head, 4);
    case PictureKind::Bmp:
      // "BM" alone settles the kind, so the head may still be too short to hold the length at
      // bytes 2 to 5.
      return head.size() >= 6 && size >= fourBytesAt(head, 2);
    case PictureKind::None:
      break;
  }
  return false;
}

}  // namespace

bool hasContent(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // The error has to be tested too, as a failed `file_size` returns the largest possible value,
  // not 0.
  return !error && size > 0;
}

bool namedForWholenessTest(const std::string& path) {
  if (path.size() < 3) return false;
  // No dot is asked for, and `.jpeg` is not among the tested endings, since its last three letters
  // are "peg".
  const std::string_view ending = std::string_view(path).substr(path.size() - 3);
  for (const char* tested : {"JPG", "GIF", "TBI"})
    if (equalsIgnoringAsciiCase(ending, tested)) return true;
  return false;
}

bool endsAsWholePicture(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  // Opened at the end, so `tellg` is the size; under two bytes there is no marker to step back to.
  if (!file || file.tellg() < 2) return false;
  std::array<char, 2> last{};
  file.seekg(-2, std::ios::end);
  if (!file.read(last.data(), 2)) return false;
  return endsWithMarker(std::string_view(last.data(), last.size()));
}

bool isWholePicture(const std::string& path) {
  // A name outside the tested endings gives true without the file being opened, even when it is
  // missing.
  return !namedForWholenessTest(path) || endsAsWholePicture(path);
}

bool startsAsPicture(const std::string& path) { return kindOf(headOf(path).bytes) != PictureKind::None; }

bool holdsWholePicture(const std::string& path) {
  const Head head = headOf(path);
  if (kindOf(head.bytes) == PictureKind::None) return false;
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  std::array<char, 2> last{};
  if (!file || file.tellg() < 2 || !file.seekg(-2, std::ios::end) || !file.read(last.data(), 2)) return false;
  return wholeFor(head.bytes, head.size, std::string_view(last.data(), last.size()));
}

// The whole data serves as both the first and the last bytes.
bool isWholePictureData(std::string_view bytes) { return holdsWholePictureBytes(bytes, bytes.size(), bytes); }

bool startsAsPictureBytes(std::string_view firstBytes) { return kindOf(firstBytes.substr(0, kHeadBytes)) != PictureKind::None; }

bool holdsWholePictureBytes(std::string_view firstBytes, std::uintmax_t size, std::string_view lastBytes) {
  // `lastBytes` may be just the tail of the download, so its length is checked apart from `size`.
  if (size < 2 || lastBytes.size() < 2) return false;
  return wholeFor(firstBytes.substr(0, kHeadBytes), size, lastBytes.substr(lastBytes.size() - 2));
}

bool endsAsWholePictureBytes(std::string_view lastBytes) {
  return lastBytes.size() >= 2 && endsWithMarker(lastBytes.substr(lastBytes.size() - 2));
}

}  // namespace qm
