/*
 * Derives the run directory's file and folder paths by joining strings, without touching the disk;
 * group, product and item names go through folderNameFrom before they become part of a path. The
 * folder strings end in "/", so a name can be appended directly; programDirectory does not add
 * that slash, fromRunDirectory does. The remaining functions do reach the disk, to clear leftover
 * temporaries, find the running program and probe a directory with a small file.
 */
#include "base/app_paths.h"


#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "base/folder_name.h"
#include "base/replace_file.h"
#include "base/temporary_files.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

constexpr std::string_view kMobileMediaFolder = "wireless/";
constexpr std::string_view kShortfallFolder = ".missing/";
constexpr std::string_view kDataFileEnding = ".csv";

}  // namespace

AppPaths AppPaths::fromRunDirectory(std::string runDirectory) {
  // An empty argument becomes "/", the root, not the current directory.
  if (runDirectory.empty() || runDirectory.back() != '/') runDirectory += '/';
  AppPaths paths;
  paths.runDirectory = runDirectory;
  paths.databaseFile = runDirectory + "Ydata.db";
  paths.groupFile = runDirectory + "Category.sdb";
  paths.settingsFile = runDirectory + "Config.ini";
  paths.errorLogFile = runDirectory + "ErrorLog.log";
  paths.itemListFile = runDirectory + "List.txt";
  paths.imagesDirectory = runDirectory + kPicturesFolderName + "/";
  paths.mediaDirectory = runDirectory + kMediaFolderName + "/";
  return paths;
}

std::string AppPaths::groupPictureFolder(const std::string& groupKey) const {
  return imagesDirectory + folderNameFrom(groupKey) + "/";
}

std::string AppPaths::mediaFolder(bool mobile) const {
  return mediaDirectory + (mobile ? std::string(kMobileMediaFolder) : std::string());
}

std::string AppPaths::groupMediaFolder(const std::string& groupKey, bool mobile) const {
  return mediaFolder(mobile) + folderNameFrom(groupKey) + "/";
}

std::string AppPaths::descriptionMediaFolder(const std::string& groupKey, const std::string& productFolder,
                                             bool mobile) const {
  return groupMediaFolder(groupKey, mobile) + folderNameFrom(productFolder) + "/";
}

std::string AppPaths::mediaShortfallNote(const std::string& groupKey, const std::string& itemId) const {
  return groupMediaFolder(groupKey, false) + std::string(kShortfallFolder) + folderNameFrom(itemId);
}

void AppPaths::removeAbandonedTemporaries() const {
  qm::removeAbandonedTemporaries(runDirectory, false);
  qm::removeAbandonedTemporaries(imagesDirectory, true);
  qm::removeAbandonedTemporaries(mediaDirectory, true);
}

std::string pictureFolderBeside(const std::string& dataFile) {
  const std::string_view path(dataFile);
  // The path must be longer than the ending, so a bare ".csv" is not cut to empty text.
  // "/a/Goods.CSV" gives "/a/Goods".
  if (path.size() > kDataFileEnding.size() &&
      equalsIgnoringAsciiCase(path.substr(path.size() - kDataFileEnding.size()), kDataFileEnding))
    return std::string(path.substr(0, path.size() - kDataFileEnding.size()));
  // Only the last extension goes: "a.b.txt" gives "a.b", and a name without one stays as it is.
  return std::filesystem::path(dataFile).replace_extension().string();
}

std::string AppPaths::programDirectory() {
  // The link names the program file itself, so the result does not depend on where the program was
  // started. If it cannot be read the current directory stands in, and if that fails too the
  // result is empty.
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error).string();
  return program.parent_path().string();
}

std::string checkDirectoryWritable(const std::string& directory) {
  const std::string probe = (std::filesystem::path(directory) / ".quillmark-write-test").string();
  // A new file, never one through a link planted in its place: what stands there (a probe left
  // by a crash, or a link) goes first, and a name that appears meanwhile is not written through.
  std::error_code ignored;
  // symlink_status does not follow links, so a link to a directory counts as a link and is removed
  // without touching its target. A real directory of this name is left alone, since remove would
  // delete an empty one.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(probe, ignored))) std::filesystem::remove(probe, ignored);
  const std::optional<FileFailure> failure = createNewFile(probe, "ok");
  if (!failure) {
    std::filesystem::remove(probe, ignored);
    return {};
  }
  // A reason of 0 carries no system error, so the message then names only the directory.
  const int reason = failure->error;
  std::string message = "无法在运行目录中写入文件:\n" + directory;
  if (reason != 0) message += "\n" + systemErrorText(reason);
  message += "\n\n程序的数据库、分组、设置和图片都保存在这个目录里, 请把程序放到可写的目录后再运行.";
  return message;
}

}  // namespace qm
