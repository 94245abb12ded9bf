#include "export/picture_folder.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "export/assistant_csv.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDataFileEnding = ".csv";
// The attribute word of NTFS as the FUSE and kernel drivers show it; big-endian byte order.
constexpr const char* kNtfsAttributes = "system.ntfs_attrib_be";
constexpr std::uint32_t kNtfsHidden = 0x2;

class DirectoryHandle {
 public:
  explicit DirectoryHandle(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~DirectoryHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::uint32_t bigEndian(std::uint32_t value) {
  return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

// FAT first (the usual stick), then NTFS; on any other file system both calls are refused.
bool setHiddenAttribute(const std::string& folder) {
  DirectoryHandle handle(folder);
  if (handle.fd() < 0) return false;
  std::uint32_t fatAttributes = ATTR_HIDDEN;
  if (::ioctl(handle.fd(), FAT_IOCTL_SET_ATTRIBUTES, &fatAttributes) == 0) return true;
  const std::uint32_t ntfsAttributes = bigEndian(kNtfsHidden);
  return ::fsetxattr(handle.fd(), kNtfsAttributes, &ntfsAttributes, sizeof ntfsAttributes, 0) == 0;
}

// A name that stays inside the folder it is joined to.
bool isPlainFileName(const std::string& name) {
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos && name != "." && name != "..";
}

}  // namespace

std::string pictureFolderFor(const std::string& targetPath) {
  const std::string_view path(targetPath);
  if (path.ends_with(kDataFileEnding)) return std::string(path.substr(0, path.size() - kDataFileEnding.size()));
  return targetPath;
}

bool preparePictureFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directory(folder, error);  // its parent is the data file's folder, which must exist
  if (!fs::is_directory(folder, error)) return false;
  setHiddenAttribute(folder);
  return true;
}

bool hasHiddenAttribute(const std::string& folder) {
  DirectoryHandle handle(folder);
  if (handle.fd() < 0) return false;
  std::uint32_t fatAttributes = 0;
  if (::ioctl(handle.fd(), FAT_IOCTL_GET_ATTRIBUTES, &fatAttributes) == 0) return (fatAttributes & ATTR_HIDDEN) != 0;
  std::uint32_t ntfsAttributes = 0;
  if (::fgetxattr(handle.fd(), kNtfsAttributes, &ntfsAttributes, sizeof ntfsAttributes) == sizeof ntfsAttributes)
    return (bigEndian(ntfsAttributes) & kNtfsHidden) != 0;
  return false;
}

void copyPictureFiles(std::string_view picture, const std::string& sourceFolder, const std::string& folder) {
  for (const std::string& name : pictureFileNames(picture)) {
    if (!isPlainFileName(name)) continue;
    std::error_code ignored;  // a missing or unreadable source is skipped without a word
    fs::copy_file(fs::path(sourceFolder) / name, fs::path(folder) / name, fs::copy_options::overwrite_existing, ignored);
  }
}

}  // namespace qm
