#include "export_command.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/app_paths.h"
#include "base/busy_panel.h"
#include "base/desktop.h"
#include "base/ini_file.h"
#include "base/ranked_mutex.h"
#include "export/export_run.h"
#include "groups/group_tree.h"
#include "net/endpoints.h"
#include "net/http_library.h"
#include "net/raw_get.h"
#include "product/product_store.h"
#include "productlist/product_list.h"
#include "settings/price_rules.h"
#include "settings/settings.h"
#include "textutil/text_parts.h"
#include "run_directory_guard.h"

namespace qm::cli {
namespace {

constexpr int kWritten = 0;
constexpr int kNotWritten = 1;
constexpr int kUsageError = 2;

struct ExportArguments {
  std::string runDirectory;
  std::string out;
  std::string group = kDefaultGroupName;
  std::optional<std::vector<std::string>> ids;
  PanelOptions panel;
  bool priceFlags = false;  // --price-factor, --price-add or --price-rules given
};

// Messages the core would show in a box go to the error stream.
class ConsoleDesktop : public Desktop {
 public:
  MessageAnswer showMessage(const Message& message) override {
    std::cerr << message.text << "\n";
    return MessageAnswer::Cancel;
  }
  void openAddress(const std::string&) override {}
  void setClipboardText(const std::string&) override {}
};

class NoBusyPanel : public BusyPanel {
 public:
  void showWithText(const std::string&) override {}
  void hideWithText(const std::string&) override {}
};

bool isWholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::vector<std::string>> productNumbers(std::string_view list) {
  std::vector<std::string> numbers;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view number = list.substr(start, comma - start);
    if (!isWholeNumber(number)) return std::nullopt;
    numbers.emplace_back(number);
    start = comma + 1;
  }
  return numbers;
}

int usageError(const std::string& problem) {
  std::cerr << "quillmark-cli export: " << problem << "\nusage: quillmark-cli " << kExportUsage << "\n";
  return kUsageError;
}

// The arguments, or the problem with them.
std::optional<ExportArguments> parse(int argc, char** argv, std::string* problem) {
  ExportArguments arguments;
  std::optional<std::string> factor, addend, rules;
  for (int i = 0; i < argc; ++i) {
    const std::string_view flag = argv[i];
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    std::optional<std::string> given;
    if (flag == "--round") {
      arguments.panel.round = true;
    } else if (flag == "--no-sales-props") {
      arguments.panel.outPorp = true;
    } else if (flag == "--run-dir" || flag == "--out" || flag == "--group" || flag == "--ids" || flag == "--price-factor" ||
               flag == "--price-add" || flag == "--price-rules" || flag == "--stock") {
      given = value();
      if (!given) {
        *problem = std::string(flag) + " needs a value";
        return std::nullopt;
      }
      if (flag == "--run-dir") arguments.runDirectory = *given;
      if (flag == "--out") arguments.out = *given;
      if (flag == "--group") arguments.group = *given;
      if (flag == "--ids" && !(arguments.ids = productNumbers(*given))) {
        *problem = "--ids takes product numbers separated by commas";
        return std::nullopt;
      }
      if (flag == "--price-factor") factor = given;
      if (flag == "--price-add") addend = given;
      if (flag == "--price-rules") rules = given;
      if (flag == "--stock") {
        if (!isWholeNumber(*given)) {
          *problem = "--stock takes a whole number";
          return std::nullopt;
        }
        arguments.panel.chNumber = true;
        arguments.panel.number = *given;
      }
    } else {
      *problem = "unknown option " + std::string(flag);
      return std::nullopt;
    }
  }
  for (const auto& [name, number] : {std::pair{"--price-factor", factor}, std::pair{"--price-add", addend}})
    if (number && !isDecimalNumber(*number)) {
      *problem = std::string(name) + " takes a decimal number";
      return std::nullopt;
    }
  arguments.priceFlags = rules || factor || addend;
  if (rules && (factor || addend)) {
    *problem = "--price-rules replaces --price-factor and --price-add";
    return std::nullopt;
  }
  if (rules) {
    if (const PriceRules parsed = parsePriceRules(*rules); !parsed.problem.empty()) {
      *problem = "--price-rules: " + parsed.problem;
      return std::nullopt;
    }
    arguments.panel.chPrice = true;
    arguments.panel.priceRulesOn = true;
    arguments.panel.priceRules = *rules;
  }
  if (factor || addend) {
    arguments.panel.chPrice = true;
    arguments.panel.multiple = factor.value_or("1");
    arguments.panel.addPrice = addend.value_or("0");
  }
  if (arguments.out.empty()) {
    *problem = "--out is required";
    return std::nullopt;
  }
  return arguments;
}

// A group the window would show: one of the group file's keys, or the default group of a new tree.
bool knownGroup(Desktop& desktop, const AppPaths& paths, const std::string& key) {
  GroupTree tree;
  tree.bind(desktop, paths.groupFile);
  (void)tree.load();  // the user is told of a damaged or unreadable file; the tree holds what could be read
  if (tree.count() == 0) return key == kDefaultGroupName;
  return tree.indexOfKey(key).has_value();
}

// The group's products in the list's order.
std::vector<std::string> groupProductNumbers(ProductStore& store, const std::string& key) {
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

int runExportCommand(int argc, char** argv) {
  std::string problem;
  const std::optional<ExportArguments> arguments = parse(argc, argv, &problem);
  if (!arguments) return usageError(problem);

  const std::optional<std::string> runDirectory = chosenRunDirectory(arguments->runDirectory);
  if (!runDirectory) return kUsageError;
  const AppPaths paths = AppPaths::fromRunDirectory(*runDirectory);
  if (!std::filesystem::is_regular_file(paths.databaseFile))
    return usageError("no product database in " + paths.runDirectory);
  const std::optional<RunDirectoryLock> lock = lockRunDirectory(paths);
  if (!lock) return kUsageError;
  ConsoleDesktop desktop;
  if (!knownGroup(desktop, paths, arguments->group)) return usageError("no group " + arguments->group);

  ProductStore store(paths.databaseFile);
  if (const std::optional<Message> failure = store.open()) {
    std::cerr << failure->text << "\n";
    return kNotWritten;
  }
  const std::vector<std::string> numbers = arguments->ids ? *arguments->ids : groupProductNumbers(store, arguments->group);
  if (numbers.empty()) return usageError("no product to export in " + arguments->group);

  const IniFile ini = IniFile::load(paths.settingsFile);
  const Settings settings = readSettings(ini, paths.mediaDirectory);
  const Endpoints endpoints = Endpoints::fromSettings(ini);
  PanelOptions panel = arguments->panel;
  if (!arguments->priceFlags) takePriceOptionsFrom(settings, panel);
  if (const std::string refusal = priceRulesRefusal(panel); !refusal.empty()) {
    std::cerr << "Config.ini 的价格区间有误, 没有导出: " << refusal << "\n";
    return kNotWritten;
  }
  std::cerr << priceRuleUsed(panel, !arguments->priceFlags) << "\n";
  const PreparationOptions options{panel, settings.delLink, patternEngineFor(settings.regExp, false)};
  (void)initHttpLibrary();  // a library that did not start fails every transfer, which says so
  RelocationAddress relocation;

  ExportJob job;
  job.targetPath = exportTargetPath(std::filesystem::absolute(arguments->out).string());
  job.pictureSourceFolder = paths.groupPictureFolder(arguments->group);
  job.layout = settings.outTb5 ? AssistantLayout::Layout5 : AssistantLayout::Older;
  job.options = [&] { return options; };
  job.quoting = [&] {
    return relocation.quoting(endpoints, [](const std::string& address) { return rawGet(address, kDirectoryAnswerSeconds); });
  };

  const auto never = [] { return false; };
  const std::optional<ExportRecords> read = readExportRecords(store, numbers, never);
  NoBusyPanel busyPanel;
  const ExportResult result = writeExportFile(read->records, job, busyPanel, never);
  const ExportReport report = exportReport(result, job.targetPath, read->missing);
  if (result.outcome != ExportOutcome::Written) {
    std::cerr << report.text << "\n";
    return kNotWritten;
  }
  std::cout << job.targetPath << "\n" << read->records.size() << "\n";
  if (report.complete) return kWritten;
  std::cerr << report.text << "\n";
  for (const std::string& number : read->missing) std::cerr << "no product " << number << "\n";
  for (const std::string& name : result.missingPictures) std::cerr << "no stored picture " << name << "\n";
  for (const std::string& name : result.unsafePictureNames) std::cerr << "unsafe picture name " << name << "\n";
  for (const std::string& problem : result.priceProblems) std::cerr << problem << "\n";
  return kNotWritten;
}

}  // namespace qm::cli
