#include "copy_command.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/item_fetch_wiring.h"
#include "copy_run.h"
#include "interrupt_count.h"
#include "run_directory_guard.h"

namespace qm::cli {
namespace {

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
    std::ifstream file(options.addressFile, std::ios::binary);
    if (!file) {
      std::cerr << "quillmark-cli: cannot read " << options.addressFile << "\n";
      return kCopySetupError;
    }
    std::ostringstream text;
    text << file.rdbuf();
    addresses = text.str();
  }
  countInterrupts();  // once stops and keeps what was fetched, twice discards
  return copyItems(options, addresses, makeItemFetch, interruptsSoFar, std::cout, std::cerr);
}

}  // namespace qm::cli
