#include "export_session.h"

#include <filesystem>
#include <iostream>

#include "base/ini_file.h"
#include "base/ranked_mutex.h"
#include "export/export_run.h"
#include "groups/group_tree.h"
#include "product/product_store.h"
#include "productlist/product_list.h"
#include "console_desktop.h"
#include "run_directory_guard.h"

namespace qm::cli {
namespace {

// A group the window would show: one of the group file's keys, or the default group of a new tree.
bool knownGroup(Desktop& desktop, const AppPaths& paths, const std::string& key) {
  GroupTree tree;
  tree.bind(desktop, paths.groupFile);
  (void)tree.load();  // the user is told of a damaged or unreadable file; the tree holds what could be read
  if (tree.count() == 0) return key == kDefaultGroupName;
  for (int index = 0; index < tree.count(); ++index)
    if (tree.groupKey(index) == key) return true;
  return false;
}

// The group's products in the list's order.
std::vector<std::string> groupProductNumbers(ProductStore& store, const std::string& key) {
  WorkerLock workerLock;
  ProductList list(store, workerLock);
  list.fill({key});
  return list.rows()->data().numbers;
}

}  // namespace

int usageError(const char* command, const char* usage, const std::string& problem) {
  std::cerr << "quillmark-cli " << command << ": " << problem << "\nusage: quillmark-cli " << usage << "\n";
  return kUsageError;
}

int runInExportSession(const ExportArguments& arguments, const char* command, const char* usage,
                       const std::function<int(ExportSession&)>& body) {
  const auto refuse = [&](const std::string& problem) { return usageError(command, usage, problem); };
  const AppPaths paths = AppPaths::fromRunDirectory(arguments.runDirectory.empty() ? AppPaths::programDirectory()
                                                                                    : arguments.runDirectory);
  if (!std::filesystem::is_regular_file(paths.databaseFile)) return refuse("no product database in " + paths.runDirectory);
  const std::optional<RunDirectoryLock> lock = lockRunDirectory(paths);
  if (!lock) return kUsageError;
  ConsoleDesktop desktop;
  if (!knownGroup(desktop, paths, arguments.group)) return refuse("no group " + arguments.group);

  ProductStore store(paths.databaseFile);
  if (const std::optional<Message> failure = store.open()) {
    std::cerr << failure->text << "\n";
    return 1;
  }
  const std::vector<std::string> numbers = arguments.ids ? *arguments.ids : groupProductNumbers(store, arguments.group);
  if (numbers.empty()) return refuse("no product to export in " + arguments.group);

  const Settings settings = readSettings(IniFile::load(paths.settingsFile), paths.mediaDirectory);
  PanelOptions panel = arguments.panel;
  ListingOptions& listing = panel;
  listing = settings;
  arguments.listing.applyTo(listing);
  listing.checkBeforeExport = arguments.check || std::string_view(command) == "check";
  if (std::optional<std::string> refusal = exportRulesRefusal(panel)) return refuse(*refusal);
  const BannedWordFile words = bannedWordsFor(listing, paths.runDirectory);
  if (!words.failure.empty()) return refuse(words.failure);

  ExportSession session{paths, store, settings, numbers, arguments.group,
                        {panel, settings.delLink, patternEngineFor(settings.regExp, false), words.list}};
  return body(session);
}

ListingCheck printListingCheck(ExportSession& session) {
  const std::optional<ExportRecords> read = readExportRecords(session.store, session.numbers, [] { return false; });
  const ListingCheckJob job{session.options, session.paths.groupPictureFolder(session.group)};
  ListingCheck check = checkListings(read->records, read->numbers, job, {});
  for (const std::string& number : read->missing) std::cerr << "no product " << number << "\n";
  for (const ListingFinding& finding : check.findings) std::cout << findingLine(finding) << "\n";
  std::cout << findingCounts(check) << "\n";
  return check;
}

}  // namespace qm::cli
