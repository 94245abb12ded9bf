#include "package/picture_folder.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "base/read_file.h"
#include "base/replace_file.h"
#include "base/temporary_files.h"
#include "package/assistant_csv.h"
#include "package/package_pictures.h"
#include "net/curl_transfer.h"

namespace qm {
namespace {

constexpr std::size_t kCopyPieceBytes = 64 * 1024;
// A stored picture came through a download, which is never longer than this.
constexpr std::uint64_t kMostStoredPictureBytes = kAnswerLimitBytes;
// The attribute word of NTFS as the FUSE and kernel drivers show it; big-endian byte order.
constexpr const char* kNtfsAttributes = "system.ntfs_attrib_be";
constexpr std::uint32_t kNtfsHidden = 0x2;

class FileHandle {
 public:
  explicit FileHandle(const std::string& path, int flags = O_DIRECTORY) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags)) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::uint32_t bigEndian(std::uint32_t value) {
  return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

// FAT first (the usual stick), then NTFS; on any other file system both calls are refused.
bool setHiddenAttribute(const std::string& folder) {
  FileHandle handle(folder);
  if (handle.fd() < 0) return false;
  std::uint32_t fatAttributes = ATTR_HIDDEN;
  if (::ioctl(handle.fd(), FAT_IOCTL_SET_ATTRIBUTES, &fatAttributes) == 0) return true;
  const std::uint32_t ntfsAttributes = bigEndian(kNtfsHidden);
  return ::fsetxattr(handle.fd(), kNtfsAttributes, &ntfsAttributes, sizeof ntfsAttributes, 0) == 0;
}

// Copies the open file `source` into `target` through a replacement; nothing on success.
std::optional<FileFailure> copyInto(OutsideFile& source, const std::string& target) {
  FileReplacement copy(target);
  std::string piece(kCopyPieceBytes, '\0');
  for (;;) {
    const std::optional<std::size_t> got = source.read(piece.data(), piece.size());
    if (!got) return source.failure();
    if (*got == 0) break;
    if (!copy.write(std::string_view(piece).substr(0, *got))) break;  // finish says why
  }
  return copy.finish();
}

// Whether the open files `a` and `b` hold the same bytes from where they stand to their ends.
bool sameBytes(OutsideFile& a, int b) {
  std::string left(kCopyPieceBytes, '\0'), right(kCopyPieceBytes, '\0');
  for (;;) {
    const std::optional<std::size_t> got = a.read(left.data(), left.size());
    if (!got) return false;
    std::size_t matched = 0;
    while (matched < *got) {
      const ssize_t step = ::read(b, right.data() + matched, *got - matched);
      if (step < 0 && errno == EINTR) continue;
      if (step <= 0) return false;
      matched += static_cast<std::size_t>(step);
    }
    if (left.compare(0, *got, right, 0, *got) != 0) return false;
    if (*got == 0) return true;
  }
}

// Whether `target` is a regular file (a link is never read through) holding the bytes of the
// stored picture at `sourcePath`. An export over an earlier one then leaves it as it is: renaming
// thousands of unchanged copies over themselves costs far more than reading them.
bool alreadyCopied(const std::string& sourcePath, const std::string& sourceFolder, const std::string& target) {
  const FileHandle copy(target, O_NOFOLLOW | O_NONBLOCK);
  struct stat status{};
  if (copy.fd() < 0 || ::fstat(copy.fd(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  OutsideFile source(sourcePath, kMostStoredPictureBytes, sourceFolder);
  if (source.failure() || source.size() != static_cast<std::uint64_t>(status.st_size)) return false;
  return sameBytes(source, copy.fd());
}

}  // namespace

std::optional<FileFailure> preparePictureFolder(const std::string& folder) {
  const auto refused = [&folder](int error) { return FileFailure{FileFailure::Action::MakeFolder, folder, error}; };
  struct stat status{};
  // Its parent is the data file's folder, which must exist.
  if (::lstat(folder.c_str(), &status) != 0 && (errno != ENOENT || ::mkdir(folder.c_str(), 0777) != 0)) return refused(errno);
  if (::lstat(folder.c_str(), &status) != 0) return refused(errno);
  if (S_ISLNK(status.st_mode)) return refused(ELOOP);
  if (!S_ISDIR(status.st_mode)) return refused(ENOTDIR);
  setHiddenAttribute(folder);
  removeAbandonedTemporaries(folder, false);
  return std::nullopt;
}

bool hasHiddenAttribute(const std::string& folder) {
  FileHandle handle(folder);
  if (handle.fd() < 0) return false;
  std::uint32_t fatAttributes = 0;
  if (::ioctl(handle.fd(), FAT_IOCTL_GET_ATTRIBUTES, &fatAttributes) == 0) return (fatAttributes & ATTR_HIDDEN) != 0;
  std::uint32_t ntfsAttributes = 0;
  if (::fgetxattr(handle.fd(), kNtfsAttributes, &ntfsAttributes, sizeof ntfsAttributes) == sizeof ntfsAttributes)
    return (bigEndian(ntfsAttributes) & kNtfsHidden) != 0;
  return false;
}

std::optional<FileFailure> copyPictureFiles(std::string_view picture, const std::string& sourceFolder,
                                            const std::string& folder, PictureCopies& copies) {
  for (const std::string& name : pictureFileNames(picture)) {
    if (!isSafePictureName(std::string_view(name).substr(0, name.size() - std::string_view(kPictureFileEnding).size()))) {
      copies.unsafeNames.push_back(name);
      continue;
    }
    const std::string sourcePath = (std::filesystem::path(sourceFolder) / name).string();
    OutsideFile source(sourcePath, kMostStoredPictureBytes, sourceFolder);
    if (source.failure() && source.failure()->error == ENOENT) {
      copies.missing.push_back(name);
      continue;
    }
    if (source.failure()) return source.failure();
    const std::string target = (std::filesystem::path(folder) / name).string();
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(target));
    if (existed && alreadyCopied(sourcePath, sourceFolder, target)) continue;
    if (std::optional<FileFailure> failure = copyInto(source, target)) return failure;
    if (!existed) copies.written.push_back(target);
  }
  return std::nullopt;
}

std::optional<FileFailure> syncPictureFolder(const std::string& folder) {
  const FileHandle handle(folder);
  if (handle.fd() < 0 || ::syncfs(handle.fd()) != 0) return FileFailure{FileFailure::Action::Write, folder, errno};
  return std::nullopt;
}

}  // namespace qm
