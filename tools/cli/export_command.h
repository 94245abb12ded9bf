#pragma once
// quillmark-cli export: the window's export of a group's products (or of products by number)
// into the assistant's data file, with the settings panel's options given as flags.
namespace qm::cli {

inline constexpr const char* kExportUsage =
    "export [--run-dir DIR] --out FILE [--group KEY] [--ids N,N,...] [--price-factor X] [--price-add Y] [--price-rules RULES] "
    "[--round] [--stock N] [--no-sales-props] [--ship-from 省/城市] [--postage-id N] [--shop-category ,ID,ID,] "
    "[--title-replace OLD=>NEW]... [--title-prefix TEXT] [--title-suffix TEXT] [--title-limit BYTES] "
    "[--banned-words off|replace|block] [--clean-description] [--sku-consistent] [--check]";

// Exit status: 0 written, 1 the file could not be written (or, with --check, something blocks),
// 2 a usage error.
int runExportCommand(int argc, char** argv);

}  // namespace qm::cli
