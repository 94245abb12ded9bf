#include "base/replace_file.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace qm {
namespace {

// A temporary name of its own for every write, so that two threads replacing the same file never
// write into one temporary file.
std::string temporaryNameFor(const std::string& path) {
  static std::atomic<unsigned long> counter{0};
  return path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

std::string replaceFile(const std::string& path, std::string_view bytes) {
  const std::string failure = "无法写入文件 " + path;
  const std::string temporary = temporaryNameFor(path);
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.flush();
    if (!file) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return failure;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return failure + ": " + error.message();
  }
  return {};
}

}  // namespace qm
