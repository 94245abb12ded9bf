// quillmark-cli: the program's commands without its window, one subcommand per file.
#include <iostream>
#include <string_view>

#include "base/run_directory_choice.h"
#include "check_command.h"
#include "copy_command.h"
#include "export_command.h"
#include "import_command.h"
#include "quillmark_version.h"

namespace {

// One row per command: main finds the row by name, and printUsage prints its usage text.
struct Subcommand {
  const char* name;
  int (*run)(int argc, char** argv);  // arguments after the subcommand's name
  const char* usage;
};

// The usage lists the commands in this order. A new command needs only a row here and its include.
constexpr Subcommand kSubcommands[] = {
    {"check", qm::cli::runCheckCommand, qm::cli::kCheckUsage},
    {"copy", qm::cli::runCopyCommand, qm::cli::kCopyUsage},
    {"export", qm::cli::runExportCommand, qm::cli::kExportUsage},
    {"import", qm::cli::runImportCommand, qm::cli::kImportUsage},
};

// The stream is a parameter because asked-for help goes to standard output and a usage error to
// standard error.
void printUsage(std::ostream& out) {
  out << "usage:\n";
  for (const Subcommand& subcommand : kSubcommands) out << "  quillmark-cli " << subcommand.usage << "\n";
  out << "  quillmark-cli --version | --help\n";
}

int usageError() {
  printUsage(std::cerr);
  return 2;
}

// Which folder a command without --run-dir would use, so the user knows where the data is.
int help() {
  printUsage(std::cout);
  // The empty argument stands for a command line without --run-dir.
  const qm::RunDirectoryChoice choice = qm::chooseRunDirectory(qm::runDirectoryInputsOfThisProcess({}));
  std::cout << "\nWithout --run-dir: " << qm::describeRunDirectory(choice) << "\n"
            << "(--run-dir DIR, else " << qm::kRunDirectoryVariable
            << ", else the program's folder when it holds Config.ini or Ydata.db,\n"
               " else $XDG_DATA_HOME/quillmark, by default ~/.local/share/quillmark)\n"
               "See man quillmark-cli.\n";
  return 0;
}

}  // namespace

// The options are tried before the commands; a missing or unknown command ends with status 2.
int main(int argc, char** argv) {
  if (argc < 2) return usageError();
  const std::string_view first = argv[1];
  if (first == "--version") {
    std::cout << "quillmark-cli " << kQuillmarkVersion << "\n";
    return 0;
  }
  if (first == "--help" || first == "-h") return help();
  // The command gets neither the program's name nor its own: for "quillmark-cli export --out
  // a.csv" argc is 4, so it receives 2 arguments and its argv[0] is "--out".
  for (const Subcommand& subcommand : kSubcommands)
    if (first == subcommand.name) return subcommand.run(argc - 2, argv + 2);
  std::cerr << "quillmark-cli: unknown command " << argv[1] << "\n";
  return usageError();
}
