#include "copy_command.h"

#include <iostream>
#include <sstream>

#include "app/item_fetch_wiring.h"
#include "base/read_file.h"
#include "copy_run.h"
#include "interrupt_count.h"
#include "run_directory_guard.h"

namespace qm::cli {
namespace {

// A million addresses and more; a larger file is no list a seller made.
constexpr std::uint64_t kMostAddressFileBytes = 64 << 20;

bool parse(int argc, char** argv, CopyOptions& options) {
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return false;
    if (arg == "--run-dir")
      options.runDirectory = argv[++i];
    else if (arg == "--group")
      options.groupKey = argv[++i];
    else if (arg == "--file")
      options.addressFile = argv[++i];
    else if (arg == "--failed")
      options.failedFile = argv[++i];
    else
      return false;
  }
  return true;
}

}  // namespace

int runCopyCommand(int argc, char** argv) {
  CopyOptions options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: quillmark-cli " << kCopyUsage << "\n";
    return kCopySetupError;
  }
  const std::optional<std::string> runDirectory = chosenRunDirectory(options.runDirectory);
  if (!runDirectory) return kCopySetupError;
  options.runDirectory = *runDirectory;
  const std::optional<RunDirectoryLock> lock = lockRunDirectory(AppPaths::fromRunDirectory(options.runDirectory));
  if (!lock) return kCopySetupError;
  std::string addresses;
  if (options.addressFile.empty()) {
    std::ostringstream text;
    text << std::cin.rdbuf();
    addresses = text.str();
  } else {
    FileFailure failure;
    std::optional<std::string> text = readWholeFile(options.addressFile, kMostAddressFileBytes, &failure);
    if (!text) {
      std::cerr << "quillmark-cli: " << describeFileFailure(failure) << "\n";
      return kCopySetupError;
    }
    addresses = std::move(*text);
  }
  countInterrupts();  // once stops and keeps what was fetched, twice discards
  return copyItems(options, addresses, makeItemFetch, interruptsSoFar, std::cout, std::cerr);
}

}  // namespace qm::cli
