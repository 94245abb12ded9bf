// quillmark-cli: the program's commands without its window, one subcommand per file.
#include <iostream>
#include <string_view>

#include "check_command.h"
#include "copy_command.h"
#include "export_command.h"
#include "import_command.h"

namespace {

struct Subcommand {
  const char* name;
  int (*run)(int argc, char** argv);  // arguments after the subcommand's name
  const char* usage;
};

constexpr Subcommand kSubcommands[] = {
    {"check", qm::cli::runCheckCommand, qm::cli::kCheckUsage},
    {"copy", qm::cli::runCopyCommand, qm::cli::kCopyUsage},
    {"export", qm::cli::runExportCommand, qm::cli::kExportUsage},
    {"import", qm::cli::runImportCommand, qm::cli::kImportUsage},
};

int usage() {
  std::cerr << "usage:\n";
  for (const Subcommand& subcommand : kSubcommands) std::cerr << "  quillmark-cli " << subcommand.usage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  for (const Subcommand& subcommand : kSubcommands)
    if (std::string_view(argv[1]) == subcommand.name) return subcommand.run(argc - 2, argv + 2);
  std::cerr << "quillmark-cli: unknown command " << argv[1] << "\n";
  return usage();
}
