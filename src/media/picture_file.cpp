#include "media/picture_file.h"

#include <array>
#include <filesystem>
#include <fstream>

#include "textutil/encoding.h"

namespace qm {

bool hasContent(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return !error && size > 0;
}

bool namedForWholenessTest(const std::string& path) {
  if (path.size() < 3) return false;
  const std::string_view ending = std::string_view(path).substr(path.size() - 3);
  for (const char* tested : {"JPG", "GIF", "TBI"})
    if (equalsIgnoringAsciiCase(ending, tested)) return true;
  return false;
}

bool endsAsWholePicture(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file || file.tellg() < 2) return false;
  std::array<char, 2> last{};
  file.seekg(-2, std::ios::end);
  if (!file.read(last.data(), 2)) return false;
  const auto byte = [&](int i) { return static_cast<unsigned char>(last[i]); };
  return (byte(0) == 0xFF && byte(1) == 0xD9) || (byte(0) == 0x60 && byte(1) == 0x82) ||
         (byte(0) == 0x00 && byte(1) == 0x3B);
}

bool isWholePicture(const std::string& path) {
  return !namedForWholenessTest(path) || endsAsWholePicture(path);
}

}  // namespace qm
