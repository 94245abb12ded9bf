/*
 * Reads the address list from a file or standard input and hands it to the copy run, with the run
 * directory held meanwhile. Bad flags, a directory that cannot be held and an unreadable file all
 * end with the setup error before anything is copied.
 */
#include "copy_command.h"

#include <iostream>
#include <sstream>

#include "app/item_fetch_wiring.h"
#include "base/read_file.h"
#include "command_flags.h"
#include "copy_run.h"
#include "interrupt_count.h"
#include "run_directory_guard.h"

namespace qm::cli {
namespace {

// A million addresses and more; a larger file is no list a seller made.
constexpr std::uint64_t kMostAddressFileBytes = 64 << 20;

// The problem's text is dropped; the caller prints the usage line instead.
bool parse(int argc, char** argv, CopyOptions& options) {
  return parseFlags(argc, argv,
                    {textFlag("--run-dir", options.runDirectory), textFlag("--group", options.groupKey),
                     textFlag("--file", options.addressFile), textFlag("--failed", options.failedFile)})
      .empty();
}

}  // namespace

int runCopyCommand(int argc, char** argv) {
  CopyOptions options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: quillmark-cli " << kCopyUsage << "\n";
    return kCopySetupError;
  }
  // Lives until the function returns, so the directory stays held for the whole copy.
  const std::optional<HeldRunDirectory> held = holdRunDirectory(options.runDirectory);
  if (!held) return kCopySetupError;
  options.runDirectory = held->paths.runDirectory;
  std::string addresses;
  if (options.addressFile.empty()) {
    // Without --file, reads standard input to its end, with no size limit.
    std::ostringstream text;
    text << std::cin.rdbuf();
    addresses = text.str();
  } else {
    FileFailure failure;
    // The limit is 64 << 20, or 67108864 bytes.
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
