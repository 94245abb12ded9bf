#include "base/read_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qm {

std::optional<std::string> readWholeFile(const std::string& path) {
  std::string failure;
  std::string bytes = readFileIfPresent(path, failure);
  if (!failure.empty() || (bytes.empty() && errno == ENOENT)) return std::nullopt;
  return bytes;
}

std::string readFileIfPresent(const std::string& path, std::string& failure) {
  failure.clear();
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    if (errno != ENOENT) failure = std::strerror(errno);
    return {};
  }
  std::string bytes;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, got);
  if (std::ferror(file.get())) {
    failure = std::strerror(errno);
    return {};
  }
  errno = 0;
  return bytes;
}

}  // namespace qm
