/*
 * Makes and hides a folder for picture files, copies pictures into it and flushes them to disk,
 * using Linux calls directly. The target folder must exist before copyPictureFiles runs, and
 * syncPictureFolder belongs after the copies it is to make durable. Failures come back with the
 * step, the path and the errno value, while a picture absent from the source is merely listed for
 * the caller.
 */
#include "export/picture_folder.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "base/replace_file.h"
#include "base/temporary_files.h"
#include "export/assistant_csv.h"

namespace qm {
namespace {

constexpr std::size_t kCopyPieceBytes = 64 * 1024;
// The attribute word of NTFS as the FUSE and kernel drivers show it; big-endian byte order.
constexpr const char* kNtfsAttributes = "system.ntfs_attrib_be";
constexpr std::uint32_t kNtfsHidden = 0x2;

// Owns one read-only descriptor; copying is deleted because two owners would close it twice. By
// default anything but a folder fails to open, and flags of 0 admit a file. After a failed open
// fd() is negative and errno still tells why.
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

// Swaps the four bytes, so 0x2 becomes 0x02000000, which a little-endian machine lays out as 00 00
// 00 02. Swapping again restores the value, so reading and writing share it.
std::uint32_t bigEndian(std::uint32_t value) {
  return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

// FAT first (the usual stick), then NTFS; on any other file system both calls are refused.
bool setHiddenAttribute(const std::string& folder) {
  FileHandle handle(folder);
  if (handle.fd() < 0) return false;
  // The call sets the whole attribute set, so settable attributes not named here are cleared.
  std::uint32_t fatAttributes = ATTR_HIDDEN;
  if (::ioctl(handle.fd(), FAT_IOCTL_SET_ATTRIBUTES, &fatAttributes) == 0) return true;
  const std::uint32_t ntfsAttributes = bigEndian(kNtfsHidden);
  return ::fsetxattr(handle.fd(), kNtfsAttributes, &ntfsAttributes, sizeof ntfsAttributes, 0) == 0;
}

// A name that stays inside the folder it is joined to.
bool isPlainFileName(const std::string& name) {
  // Refuses "../x.tbi" for its slash; a NUL would cut the path short when it reaches open.
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos && name != "." && name != "..";
}

// Copies the open file `source` into `target` through a replacement; nothing on success.
std::optional<FileFailure> copyInto(int source, const std::string& sourcePath, const std::string& target) {
  FileReplacement copy(target);
  std::string piece(kCopyPieceBytes, '\0');
  for (;;) {
    // A 150000-byte picture typically arrives as 65536, 65536 and 18928 bytes, then 0 for the end.
    const ssize_t got = ::read(source, piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    // Returns without finish, so a partly read source is never completed as a copy.
    if (got < 0) return FileFailure{FileFailure::Action::Read, sourcePath, errno};
    if (got == 0) break;
    if (!copy.write(std::string_view(piece).substr(0, static_cast<std::size_t>(got)))) break;  // finish says why
  }
  return copy.finish();
}

}  // namespace

std::optional<FileFailure> preparePictureFolder(const std::string& folder) {
  const auto refused = [&folder](int error) { return FileFailure{FileFailure::Action::MakeFolder, folder, error}; };
  struct stat status{};
  // Its parent is the data file's folder, which must exist.
  if (::lstat(folder.c_str(), &status) != 0 && (errno != ENOENT || ::mkdir(folder.c_str(), 0777) != 0)) return refused(errno);
  // Looked up again because a folder just made has no status yet. lstat sees a link itself, which
  // is refused even when it points to a folder.
  if (::lstat(folder.c_str(), &status) != 0) return refused(errno);
  if (S_ISLNK(status.st_mode)) return refused(ELOOP);
  if (!S_ISDIR(status.st_mode)) return refused(ENOTDIR);
  // The result is ignored because a file system without the attribute is no reason to refuse the
  // folder.
  setHiddenAttribute(folder);
  removeAbandonedTemporaries(folder, false);
  return std::nullopt;
}

bool hasHiddenAttribute(const std::string& folder) {
  FileHandle handle(folder);
  if (handle.fd() < 0) return false;
  std::uint32_t fatAttributes = 0;
  // An answer from FAT is final even when it says not hidden; only a refused call leads on to
  // NTFS.
  if (::ioctl(handle.fd(), FAT_IOCTL_GET_ATTRIBUTES, &fatAttributes) == 0) return (fatAttributes & ATTR_HIDDEN) != 0;
  std::uint32_t ntfsAttributes = 0;
  if (::fgetxattr(handle.fd(), kNtfsAttributes, &ntfsAttributes, sizeof ntfsAttributes) == sizeof ntfsAttributes)
    return (bigEndian(ntfsAttributes) & kNtfsHidden) != 0;
  return false;
}

std::optional<FileFailure> copyPictureFiles(std::string_view picture, const std::string& sourceFolder,
                                            const std::string& folder, std::vector<std::string>& missing) {
  for (const std::string& name : pictureFileNames(picture)) {
    if (!isPlainFileName(name)) continue;
    const std::string sourcePath = (std::filesystem::path(sourceFolder) / name).string();
    const FileHandle source(sourcePath, 0);
    // Only a file that does not exist counts as missing. Other errors, such as denied access, end
    // the copying, and pictures copied before stay in place.
    if (source.fd() < 0 && errno == ENOENT) {
      missing.push_back(name);
      continue;
    }
    if (source.fd() < 0) return FileFailure{FileFailure::Action::Read, sourcePath, errno};
    if (std::optional<FileFailure> failure = copyInto(source.fd(), sourcePath, (std::filesystem::path(folder) / name).string())) return failure;
  }
  return std::nullopt;
}

std::optional<FileFailure> syncPictureFolder(const std::string& folder) {
  const FileHandle handle(folder);
  // syncfs flushes the whole file system holding the folder, so one call covers all the copies. If
  // the open failed, it is skipped and errno is still that of the open.
  if (handle.fd() < 0 || ::syncfs(handle.fd()) != 0) return FileFailure{FileFailure::Action::Write, folder, errno};
  return std::nullopt;
}

}  // namespace qm
