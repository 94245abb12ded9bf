/*
 * Reads regular files in bounded pieces over POSIX descriptors. The constructor of OutsideFile
 * opens and checks the file, and read hands out bytes while counting them against the limit. The
 * first failure goes through refuse, which closes the descriptor and keeps the reason, so later
 * reads return nothing. The free functions at the end each build one OutsideFile and drain it,
 * wholly or up to a byte count.
 */
#include "base/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>

namespace qm {
namespace {

constexpr std::size_t kReadPieceBytes = 64 * 1024;

// realpath allocates its result with malloc, hence the free deleter. Nothing comes back when the
// path does not resolve.
std::optional<std::string> realPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// A link inside `folder` is opened only when it ends at a file inside that folder.
int openInside(const std::string& path, const std::string& folder, int flags, int& error) {
  // With O_NOFOLLOW, a link as the last part of the path fails with ELOOP. Every other outcome,
  // success included, is final here.
  const int file = ::open(path.c_str(), flags | O_NOFOLLOW);
  if (file >= 0 || errno != ELOOP) {
    error = errno;
    return file;
  }
  const std::optional<std::string> target = realPath(path);
  const std::optional<std::string> inside = realPath(folder);
  // The added slash keeps siblings out: for the folder /data/pics, a target of
  // /data/pics-old/a.jpg does not match.
  if (!target || !inside || !target->starts_with(*inside + "/")) {
    error = ELOOP;
    return -1;
  }
  const int resolved = ::open(target->c_str(), flags | O_NOFOLLOW);
  error = errno;
  return resolved;
}

}  // namespace

OutsideFile::OutsideFile(const std::string& path, std::uint64_t limit, const std::string& folder)
    : path_(path), limit_(limit) {
  if (const int error = open(folder); error != 0) refuse(error);
}

int OutsideFile::open(const std::string& folder) {
  // Not blocking: opening a pipe with no writer must not wait for one.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int error = 0;
  file_ = folder.empty() ? ::open(path_.c_str(), flags) : openInside(path_, folder, flags, error);
  if (file_ < 0) return folder.empty() ? errno : error;
  struct stat status{};
  if (::fstat(file_, &status) != 0) return errno;
  // From here on the descriptor is open although an error is returned; the constructor passes that
  // error to refuse, which closes it.
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return ENODEV;
  size_ = static_cast<std::uint64_t>(status.st_size);
  if (size_ > limit_) return EFBIG;
  (void)::fcntl(file_, F_SETFL, ::fcntl(file_, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

OutsideFile::~OutsideFile() {
  if (file_ >= 0) ::close(file_);
}

// Resetting file_ to -1 keeps the destructor from closing the same descriptor twice.
void OutsideFile::refuse(int error) {
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  failure_ = FileFailure{FileFailure::Action::Read, path_, error};
}

std::optional<std::size_t> OutsideFile::read(char* buffer, std::size_t most) {
  if (failure_) return std::nullopt;
  // One byte past the limit tells a file that grew from one that just fits.
  const std::uint64_t allowed = limit_ - read_ + (limit_ < std::numeric_limits<std::uint64_t>::max() ? 1 : 0);
  // With a limit of 10 and 10 bytes already read, one more byte may be asked for: getting 0 means
  // the file just fits, getting 1 makes read_ 11 and refuses it.
  most = static_cast<std::size_t>(std::min<std::uint64_t>(most, allowed));
  for (;;) {
    const ssize_t got = ::read(file_, buffer, most);
    // A signal interrupted the call before any byte arrived, so it is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      refuse(errno);
      return std::nullopt;
    }
    read_ += static_cast<std::uint64_t>(got);
    if (read_ > limit_) {
      refuse(EFBIG);
      return std::nullopt;
    }
    return static_cast<std::size_t>(got);
  }
}

std::optional<std::string> OutsideFile::readRest() {
  if (failure_) return std::nullopt;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size_, limit_)));  // both known to be bounded
  char piece[kReadPieceBytes];
  for (;;) {
    const std::optional<std::size_t> got = read(piece, sizeof piece);
    if (!got) return std::nullopt;
    if (*got == 0) return bytes;
    bytes.append(piece, *got);
  }
}

std::optional<std::string> readWholeFile(const std::string& path, std::uint64_t limit, FileFailure* failure) {
  OutsideFile file(path, limit);
  std::optional<std::string> bytes = file.readRest();
  // readRest returns nothing only once failure_ is set, so the dereference holds.
  if (!bytes && failure) *failure = *file.failure();
  return bytes;
}

std::optional<std::string> readFileIfPresent(const std::string& path, std::uint64_t limit, FileFailure* failure) {
  FileFailure why;
  std::optional<std::string> bytes = readWholeFile(path, limit, &why);
  if (bytes) return bytes;
  // The caller's `failure` stays untouched here, as a missing file is no failure.
  if (why.error == ENOENT) return std::string();
  if (failure) *failure = std::move(why);
  return std::nullopt;
}

std::optional<std::string> readFileStart(const std::string& path, std::size_t mostBytes) {
  OutsideFile file(path, std::numeric_limits<std::uint64_t>::max());
  if (file.failure()) return std::nullopt;
  // Sized by the smaller figure: a 10-byte file with mostBytes 16 gets a 10-byte buffer.
  std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), mostBytes)), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const std::optional<std::size_t> got = file.read(bytes.data() + filled, bytes.size() - filled);
    if (!got) return std::nullopt;
    // The file shrank after it was opened; the resize below drops the unfilled zeros.
    if (*got == 0) break;
    filled += *got;
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace qm
