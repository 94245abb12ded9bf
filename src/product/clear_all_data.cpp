#include "product/clear_all_data.h"

#include <filesystem>
#include <vector>

#include "base/app_paths.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kQuestion = "执行此操作将删除软件所有下载的数据，请慎重！\r\n\r\n删除后不可恢复,是否确定要删除?";
constexpr const char* kDeleting = "正在删除数据,请稍后....";
constexpr const char* kDone = "清空数据完成!";
constexpr const char* kFailed = "清空数据时发生错误,请关闭软件后重新打开软件!";

MessageAnswer show(Desktop& desktop, const char* text, MessageIcon icon) {
  Message message;
  message.text = text;
  message.icon = icon;
  return desktop.showMessage(message);
}

// Nothing of it can be undone: Enter must not be the way to it.
bool confirmClearing(Desktop& desktop) {
  const Message question{.text = kQuestion,
                         .icon = MessageIcon::Question,
                         .buttons = MessageButtons::OkCancel,
                         .defaultAnswer = MessageAnswer::Cancel};
  return desktop.showMessage(question) == MessageAnswer::Ok;
}

// The database file must go; its journal files go with it when they are there.
bool deleteDatabase(const std::string& databaseFile) {
  std::error_code error;
  if (!fs::remove(databaseFile, error)) return false;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::remove(databaseFile + suffix, error);
    if (error) return false;
  }
  return true;
}

// Deletes every folder of the run directory named `name` in any letter case.
bool deleteFolders(const std::string& runDirectory, const std::string& name) {
  std::error_code error;
  std::vector<fs::path> matches;
  for (fs::directory_iterator it(runDirectory, error), end; !error && it != end; it.increment(error))
    if (it->is_directory() && equalsIgnoringAsciiCase(it->path().filename().string(), name))
      matches.push_back(it->path());
  if (error) return false;
  for (const fs::path& folder : matches) {
    fs::remove_all(folder, error);
    if (error) return false;
  }
  return true;
}

bool deleteAllData(const ProductStore& store, const std::string& runDirectory) {
  return deleteDatabase(store.databaseFile()) && deleteFolders(runDirectory, AppPaths::kPicturesFolderName) &&
         deleteFolders(runDirectory, AppPaths::kMediaFolderName);
}

}  // namespace

bool clearAll(ProductStore& store, const std::string& runDirectory, Desktop& desktop, BusyPanel& busyPanel) {
  if (!confirmClearing(desktop)) return false;
  busyPanel.showWithText(kDeleting);
  store.close();
  const bool deleted = deleteAllData(store, runDirectory);
  bool reopened = false;
  if (deleted) {
    // The empty database opens at once: the program goes on without a restart.
    reopened = openProductStore(store, desktop);  // it tells a failure itself
    if (reopened) show(desktop, kDone, MessageIcon::Information);
  } else {
    show(desktop, kFailed, MessageIcon::Error);
  }
  busyPanel.hideWithText(kBusyPanelRestingText);
  return deleted && reopened;
}

}  // namespace qm
