#pragma once
// What the picture and media downloads know about a stored file: whether it holds something, and
// whether a picture in it ends as a whole picture does.
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// True when the file exists with a size above 0.
bool hasContent(const std::string& path);

// True when the path ends in "JPG", "GIF" or "TBI" (case ignored): only such files are tested for
// wholeness.
bool namedForWholenessTest(const std::string& path);

// True when the file's last two bytes are FF D9 (JPEG), 60 82 (PNG's end chunk) or 00 3B (GIF);
// false for a missing or empty file.
bool endsAsWholePicture(const std::string& path);

// True for a path whose name is not tested for wholeness; otherwise whether the file ends as a
// whole picture does.
bool isWholePicture(const std::string& path);

// True when the file begins as a JPEG, PNG, GIF, WebP or BMP picture does: an error page or any
// other text a server sends instead is no picture.
bool startsAsPicture(const std::string& path);

// True when the file begins as a picture and is whole for its kind: JPEG, PNG and GIF end with
// their end marker (endsAsWholePicture), WebP and BMP hold at least the length their header gives.
bool holdsWholePicture(const std::string& path);
// The same test on a picture's bytes in memory.
bool isWholePictureData(std::string_view bytes);

// The same tests on what a download wrote, told by its first bytes (at least 12 of them when there
// are that many), its size and its last bytes, so that a file just written is not read back.
bool startsAsPictureBytes(std::string_view firstBytes);
bool holdsWholePictureBytes(std::string_view firstBytes, std::uintmax_t size, std::string_view lastBytes);
bool endsAsWholePictureBytes(std::string_view lastBytes);

}  // namespace qm
