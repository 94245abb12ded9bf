#pragma once
// quillmark-cli export: the window's export of a group's products (or of products by number)
// into the assistant's data file, with the settings panel's options given as flags.
namespace qm::cli {

inline constexpr const char* kExportUsage =
    "export [--run-dir DIR] --out FILE [--group KEY] [--ids N,N,...] [--price-factor X] [--price-add Y] [--price-rules RULES] "
    "[--round] [--stock N] [--no-sales-props]";

// Exit status: 0 written, 1 the file could not be written, 2 a usage error.
int runExportCommand(int argc, char** argv);

}  // namespace qm::cli
