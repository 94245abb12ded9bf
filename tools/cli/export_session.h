#pragma once
// What the export and the check share on the command line: the run directory held, the group
// known, the database open, the products chosen, and the options of Config.ini and the flags.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/app_paths.h"
#include "export/listing_check.h"
#include "export/record_preparation.h"
#include "export_arguments.h"
#include "settings/settings.h"

namespace qm {
class ProductStore;
}

namespace qm::cli {

inline constexpr int kUsageError = 2;

struct ExportSession {
  const AppPaths& paths;
  ProductStore& store;
  const Settings& settings;
  const std::vector<std::string>& numbers;
  const std::string& group;
  PreparationOptions options;  // the flags' price options, the listing rules, the word list
};

// Prints the problem and the command's usage; the usage error's exit status.
int usageError(const char* command, const char* usage, const std::string& problem);

// Sets up the session the arguments ask for and runs `body` in it; a usage or set-up error is
// told and gives kUsageError, a database that does not open 1.
int runInExportSession(const ExportArguments& arguments, const char* command, const char* usage,
                       const std::function<int(ExportSession&)>& body);

// Reads and checks the session's products on the check's slot, printing one line per finding and
// the counts last; nothing when its thread could not start (the reason told).
std::optional<ListingCheck> runListingCheckJob(ExportSession& session);

}  // namespace qm::cli
