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

namespace qm {

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {}

FileReplacement::~FileReplacement() { discard(); }

bool FileReplacement::open() {
  if (file_) return true;
  temporary_ = temporaryNameFor(path_);
  file_ = std::fopen(temporary_.c_str(), "wb");
  if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);  // the pieces are large; each goes straight to the file
  return file_ != nullptr;
}

bool FileReplacement::write(std::string_view bytes) {
  if (failed_ || !open() || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())) {
    failed_ = true;
    return false;
  }
  written_ += bytes.size();
  return true;
}

void FileReplacement::discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
  written_ = 0;
  failed_ = false;
}

std::string FileReplacement::commit() {
  const std::string failure = "无法写入文件 " + path_;
  if (!write({})) {
    discard();
    return failure;
  }
  const bool flushed = std::fclose(file_) == 0;
  file_ = nullptr;
  std::error_code error;
  if (flushed) std::filesystem::rename(temporary_, path_, error);
  if (!flushed || error) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    written_ = 0;
    return failure + (error ? ": " + error.message() : std::string());
  }
  written_ = 0;
  return {};
}

}  // namespace qm
