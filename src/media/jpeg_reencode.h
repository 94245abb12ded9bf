#pragma once
// Shrinking large pictures: a JPEG or PNG picture decoded and written back as a colour JPEG.
#include <string>

namespace qm {

inline constexpr int kReencodeQuality = 75;

// Re-encodes the JPEG or PNG picture in the file `path` (whatever its name) as a colour (RGB)
// JPEG of `quality`, under the same name. The new bytes go to a temporary file beside it that is
// renamed over it, so a crash or a full disk never leaves half a picture. A GIF, any other
// content, a picture that cannot be decoded or one above 100 megapixels leaves the file unchanged
// and gives false. A picture of more than 25 megapixels waits for its turn among such pictures
// (large_picture_turn.h).
bool reencodeAsJpeg(const std::string& path, int quality = kReencodeQuality);

}  // namespace qm
