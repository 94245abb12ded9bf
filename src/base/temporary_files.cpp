/*
 * Writes the id of the creating process into each temporary name and reads it back later, so that
 * leftovers of ended processes can be told from files still being written. temporaryNameFor and
 * temporaryFileOwner are two halves of one format and have to change together: the sweep in
 * removeAbandonedTemporaries judges a file by its parsed name and type alone.
 */
#include "base/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMark = ".qm-";
constexpr std::string_view kEnding = ".tmp";
constexpr std::size_t kNameLimit = 255;  // bytes of one name on the usual file systems

bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH counts as gone;
// a process we may not signal gives EPERM and keeps its files.
bool processGone(long pid) { return pid != getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

void removeIfAbandoned(const fs::directory_entry& entry) {
  std::error_code error;
  // is_regular_file follows a symbolic link to its target, so links need the second test.
  if (!entry.is_regular_file(error) || entry.is_symlink(error)) return;
  const long owner = temporaryFileOwner(entry.path().filename().string());
  if (owner > 0 && processGone(owner)) fs::remove(entry.path(), error);
}

}  // namespace

std::string temporaryNameFor(const std::string& path) {
  static std::atomic<unsigned long> counter{0};
  const fs::path target(path);
  const std::string suffix =
      std::string(kMark) + std::to_string(getpid()) + "-" + std::to_string(++counter) + std::string(kEnding);
  // With the suffix ".qm-1234-7.tmp" (14 bytes) and the leading dot, 255 - 1 - 14 = 240 bytes
  // remain for the target's own name.
  std::string name = target.filename().string();
  // The name only has to be unique, not readable: a long one is cut (at a character start).
  std::size_t keep = std::min(name.size(), kNameLimit - 1 - suffix.size());
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  name.resize(keep);
  return (target.parent_path() / ("." + name + suffix)).string();
}

long temporaryFileOwner(std::string_view fileName) {
  if (!fileName.starts_with('.') || !fileName.ends_with(kEnding)) return 0;
  fileName.remove_suffix(kEnding.size());
  // The last mark is taken, since the target's own name may contain ".qm-" too.
  const std::size_t mark = fileName.rfind(kMark);
  if (mark == std::string_view::npos) return 0;
  const std::string_view numbers = fileName.substr(mark + kMark.size());
  const std::size_t dash = numbers.find('-');
  if (dash == std::string_view::npos || !isDigits(numbers.substr(0, dash)) || !isDigits(numbers.substr(dash + 1)))
    return 0;
  long pid = 0;
  const auto [end, error] = std::from_chars(numbers.data(), numbers.data() + dash, pid);
  // Digits too large for a long end here as 0, so such a file is never removed.
  return error == std::errc() ? pid : 0;
}

void removeAbandonedTemporaries(const std::string& folder, bool recursive) {
  std::error_code error;
  if (!recursive) {
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) removeIfAbandoned(*it);
    return;
  }
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error))
    removeIfAbandoned(*it);
}

}  // namespace qm
