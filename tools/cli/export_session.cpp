/*
 * Prepares all that an export or a check needs and runs the caller's body with it.
 * runInExportSession goes from holding the run directory through the group, the database and the
 * product numbers to the merged options, and returns at the first refusal, before the body runs.
 * The session is mostly references to that function's locals, so it must not be kept after the
 * body returns. runListingCheckJob works on such a session.
 */
#include "export_session.h"

#include <filesystem>
#include <iostream>

#include "base/ini_file.h"
#include "base/run_directory_choice.h"
#include "base/ranked_mutex.h"
#include "export/export_run.h"
#include "groups/group_tree.h"
#include "product/product_store.h"
#include "productlist/product_list.h"
#include "console_desktop.h"
#include "console_job.h"
#include "run_directory_guard.h"

namespace qm::cli {
namespace {

// A group the window would show: one of the group file's keys, or the default group of a new tree.
bool knownGroup(Desktop& desktop, const AppPaths& paths, const std::string& key) {
  GroupTree tree;
  tree.bind(desktop, paths.groupFile);
  (void)tree.load();  // the user is told of a damaged or unreadable file; the tree holds what could be read
  // With no groups loaded, only the default group's name is accepted.
  if (tree.count() == 0) return key == kDefaultGroupName;
  return tree.indexOfKey(key).has_value();
}

// The group's products in the list's order.
std::vector<std::string> groupProductNumbers(ProductStore& store, const std::string& key) {
  // The list and its lock live only for this call; the numbers are returned as a copy.
  WorkerLock workerLock;
  ProductList list(store, workerLock);
  list.fill({key});
  return list.rows()->data().numbers;
}

// Without a price flag the prices are rewritten as the settings panel says, the way the window
// exports; the seller is told which rule was used.
void takePriceOptionsFrom(const Settings& settings, PanelOptions& panel) {
  panel.chPrice = settings.chPrice;
  panel.multiple = settings.multiple;
  panel.addPrice = settings.addPrice;
  panel.priceRulesOn = settings.priceRulesOn;
  panel.priceRules = settings.priceRules;
  // --round is not a price flag, so it may be set while the prices come from the settings; either
  // one turns rounding on.
  panel.round = panel.round || settings.round;
}

std::string priceRuleUsed(const PanelOptions& panel, bool fromSettings) {
  const std::string source = fromSettings ? "Config.ini" : "命令行";
  if (panel.outPorp) return "价格: 不改 (不导出销售属性)";
  if (panel.priceRulesOn) return "价格: 按" + source + "的价格区间 " + panel.priceRules;
  if (panel.chPrice && !panel.multiple.empty()) return "价格: 按" + source + " 原价 × " + panel.multiple + " + " + panel.addPrice;
  return "价格: 不改" + std::string(fromSettings ? " (Config.ini 没有勾选改价)" : "");
}

}  // namespace

// Hands back the exit status so that a caller can print and return in one statement.
int usageError(const char* command, const char* usage, const std::string& problem) {
  std::cerr << "quillmark-cli " << command << ": " << problem << "\nusage: quillmark-cli " << usage << "\n";
  return kUsageError;
}

int runInExportSession(const ExportArguments& arguments, const char* command, const char* usage,
                       const std::function<int(ExportSession&)>& body) {
  const auto refuse = [&](const std::string& problem) { return usageError(command, usage, problem); };
  // Kept in a local for the whole function, because paths below refers into it and the body works
  // in that directory. The callback turns down a directory without a database file and has told
  // the reason itself by the time held is empty.
  const std::optional<HeldRunDirectory> held = holdRunDirectory(arguments.runDirectory, [&](const AppPaths& paths) {
    if (std::filesystem::is_regular_file(paths.databaseFile)) return true;
    refuse("no product database in " + paths.runDirectory);
    return false;
  });
  if (!held) return kUsageError;
  const AppPaths& paths = held->paths;
  ConsoleDesktop desktop;
  // The group is checked even when --ids names the products, since the session still carries it.
  if (!knownGroup(desktop, paths, arguments.group)) return refuse("no group " + arguments.group);

  ProductStore store(paths.databaseFile);
  if (const std::optional<Message> failure = store.open()) {
    std::cerr << failure->text << "\n";
    return 1;
  }
  // Numbers given with --ids are taken as they are, without asking whether they belong to the
  // group.
  const std::vector<std::string> numbers = arguments.ids ? *arguments.ids : groupProductNumbers(store, arguments.group);
  if (numbers.empty()) return refuse("no product to export in " + arguments.group);

  const Settings settings = readSettings(IniFile::load(paths.settingsFile));
  PanelOptions panel = arguments.panel;
  if (!arguments.priceFlags) takePriceOptionsFrom(settings, panel);
  // Ranges from --price-rules were already parsed by applyPriceFlags, so the message names
  // Config.ini, and the status is 1 instead of a usage error.
  if (const std::string refusal = priceRulesRefusal(panel); !refusal.empty()) {
    std::cerr << "Config.ini 的价格区间有误, 没有导出: " << refusal << "\n";
    return 1;
  }
  std::cerr << priceRuleUsed(panel, !arguments.priceFlags) << "\n";
  // The reference covers only the listing part of the panel, so assigning the settings leaves the
  // price and stock options alone. The flags must come after that assignment, or the settings
  // would overwrite them.
  ListingOptions& listing = panel;
  listing = settings;
  arguments.listing.applyTo(listing);
  // Compared as text, since command is a plain character pointer.
  listing.checkBeforeExport = arguments.check || std::string_view(command) == "check";
  if (std::optional<std::string> refusal = exportRulesRefusal(panel)) return refuse(*refusal);
  const BannedWordFile words = bannedWordsFor(listing, paths.runDirectory);
  if (!words.failure.empty()) return refuse(words.failure);

  ExportSession session{paths, store, settings, numbers, arguments.group,
                        {panel, settings.delLink, patternEngineFor(settings.regExp, false), words.list}};
  return body(session);
}

// The job fills read and check through references, and printing waits until it is over.
std::optional<ListingCheck> runListingCheckJob(ExportSession& session) {
  std::optional<ExportRecords> read;
  ListingCheck check;
  const bool ran = runConsoleJob(
      LongJob::ListingCheck,
      [&](const JobRun& run) {
        read = readExportRecords(session.store, session.numbers, [] { return false; });
        const ListingCheckJob job{session.options, session.paths.groupPictureFolder(session.group)};
        check = checkListings(read->records, read->numbers, job, {}, run.reporter());
      },
      std::cerr);
  // Must come before read is used, which is still empty when the job did not run.
  if (!ran) return std::nullopt;
  for (const std::string& number : read->missing) std::cerr << "no product " << number << "\n";
  for (const ListingFinding& finding : check.findings) std::cout << findingLine(finding) << "\n";
  std::cout << findingCounts(check) << "\n";
  return check;
}

}  // namespace qm::cli
