#include "base/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace qm {
namespace {

std::string readUpTo(const std::string& path, std::size_t mostBytes, std::string& failure) {
  failure.clear();
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    if (errno != ENOENT) failure = std::strerror(errno);
    return {};
  }
  std::string bytes;
  // Grown once to the file's size: a data file of many megabytes is not copied at every doubling.
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(file.get());
    if (size > 0) bytes.reserve(std::min(static_cast<std::size_t>(size), mostBytes));
    std::rewind(file.get());
  }
  char buffer[65536];
  for (std::size_t got; bytes.size() < mostBytes &&
                        (got = std::fread(buffer, 1, std::min(sizeof buffer, mostBytes - bytes.size()), file.get())) > 0;)
    bytes.append(buffer, got);
  if (std::ferror(file.get())) {
    failure = std::strerror(errno);
    return {};
  }
  errno = 0;
  return bytes;
}

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path) {
  return readFileStart(path, std::numeric_limits<std::size_t>::max());
}

std::string readFileIfPresent(const std::string& path, std::string& failure) {
  return readUpTo(path, std::numeric_limits<std::size_t>::max(), failure);
}

std::optional<std::string> readFileStart(const std::string& path, std::size_t mostBytes) {
  std::string failure;
  std::string bytes = readUpTo(path, mostBytes, failure);
  if (!failure.empty() || (bytes.empty() && errno == ENOENT)) return std::nullopt;
  return bytes;
}

}  // namespace qm
