#pragma once
// The arguments the export and the check share: where, which products, and the settings panel's
// price, stock and listing options as flags.
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace qm::cli {

// Listing options given as flags; each one given replaces the Config.ini value of its key.
struct ListingFlags {
  std::optional<std::string> shipFrom, postageId, shopCategory, titlePrefix, titleSuffix, titleLimit, bannedWords;
  std::vector<std::string> titleReplace;  // --title-replace, in order; any replaces TitleReplace
  bool cleanDescription = false;
  bool skuConsistent = false;

  void applyTo(ListingOptions& listing) const;
};

struct ExportArguments {
  std::string runDirectory;
  std::string out;
  std::string group;
  std::optional<std::vector<std::string>> ids;
  PanelOptions panel;  // the price and stock flags
  bool priceFlags = false;  // --price-factor, --price-add or --price-rules given: Config.ini's prices are not used
  ListingFlags listing;
  bool check = false;  // --check: the check runs first
};

enum class ArgumentsFor { Export, Check };

// The arguments, or the problem with them (`problem` set). The check takes no --out.
std::optional<ExportArguments> parseExportArguments(int argc, char** argv, ArgumentsFor command, std::string* problem);

}  // namespace qm::cli
