/*
 * Picks the run directory in two steps: the inputs are gathered from the process, then
 * chooseRunDirectory takes the first source that applies. The choice carries its source along with
 * the folder, and prepareRunDirectory depends on it, since only the user's data folder may be
 * created. describeRunDirectory words the same choice for the user.
 */
#include "base/run_directory_choice.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/app_paths.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDataFolderName = "quillmark";

// Either file is enough. The error_code overloads make a path that cannot be examined count as
// absent instead of throwing.
bool holdsData(const std::string& folder) {
  if (folder.empty()) return false;
  const AppPaths paths = AppPaths::fromRunDirectory(folder);
  std::error_code error;
  return fs::exists(paths.settingsFile, error) || fs::exists(paths.databaseFile, error);
}

// Unset and empty variables both give an empty string, which the choice treats as not given.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A relative XDG_DATA_HOME is not valid and is ignored, so that the data never lands in
// whatever folder the program happened to start in.
std::string userDataFolder(const RunDirectoryInputs& inputs) {
  if (!inputs.xdgDataHome.empty() && fs::path(inputs.xdgDataHome).is_absolute())
    return (fs::path(inputs.xdgDataHome) / kDataFolderName).string();
  // For example, XDG_DATA_HOME "data" with HOME "/home/u" gives /home/u/.local/share/quillmark.
  if (!inputs.home.empty() && fs::path(inputs.home).is_absolute())
    return (fs::path(inputs.home) / ".local" / "share" / kDataFolderName).string();
  return {};
}

}  // namespace

RunDirectoryChoice chooseRunDirectory(const RunDirectoryInputs& inputs) {
  // A named folder wins without a look at the disk; whether it exists is settled in
  // prepareRunDirectory.
  if (!inputs.flag.empty()) return {inputs.flag, RunDirectorySource::Flag};
  if (!inputs.environment.empty()) return {inputs.environment, RunDirectorySource::Environment};
  if (holdsData(inputs.programDirectory)) return {inputs.programDirectory, RunDirectorySource::Portable};
  std::string folder = userDataFolder(inputs);
  // The default choice has the source None and an empty directory.
  if (folder.empty()) return {};
  return {std::move(folder), RunDirectorySource::UserData};
}

RunDirectoryInputs runDirectoryInputsOfThisProcess(std::string flag) {
  return {.flag = std::move(flag),
          .environment = variable(kRunDirectoryVariable),
          .programDirectory = AppPaths::programDirectory(),
          .xdgDataHome = variable("XDG_DATA_HOME"),
          .home = variable("HOME")};
}

std::string prepareRunDirectory(const RunDirectoryChoice& choice) {
  if (choice.source == RunDirectorySource::None)
    return "找不到保存数据的目录: 没有设置 HOME.\n请用 --run-dir 目录 或环境变量 QUILLMARK_RUN_DIR 指定运行目录.";
  std::error_code error;
  if (fs::is_directory(choice.directory, error)) return {};
  // A mistyped --run-dir or variable is reported here rather than turned into a new, empty folder.
  if (choice.source != RunDirectorySource::UserData) return "运行目录不存在:\n" + choice.directory;
  fs::create_directories(choice.directory, error);
  // Reached only for a folder that was not there before, so the permissions of an existing data
  // folder stay as they are. A failure here is reported like a failed creation, through the same
  // `error`.
  if (!error) fs::permissions(choice.directory, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error) return "无法建立运行目录:\n" + choice.directory + "\n" + error.message();
  return {};
}

std::string describeRunDirectory(const RunDirectoryChoice& choice) {
  switch (choice.source) {
    case RunDirectorySource::Flag: return "运行目录 (--run-dir): " + choice.directory;
    case RunDirectorySource::Environment: return std::string("运行目录 (") + kRunDirectoryVariable + "): " + choice.directory;
    case RunDirectorySource::Portable: return "运行目录 (程序所在目录): " + choice.directory;
    case RunDirectorySource::UserData: return "运行目录 (用户数据目录): " + choice.directory;
    case RunDirectorySource::None: break;
  }
  return "运行目录: 未确定";
}

}  // namespace qm
