#pragma once
// Which folder a program keeps its data in (the run directory): a folder the user names first,
// then the program's own folder when it already holds the data (portable use), else the user's
// data folder. The window and the command-line tool both choose through here.
#include <string>

namespace qm {

inline constexpr const char* kRunDirectoryVariable = "QUILLMARK_RUN_DIR";
inline constexpr const char* kRunDirectoryFlag = "--run-dir";

enum class RunDirectorySource {
  Flag,         // --run-dir DIR
  Environment,  // QUILLMARK_RUN_DIR
  Portable,     // the program's folder, which holds Config.ini or Ydata.db
  UserData,     // $XDG_DATA_HOME/quillmark, or ~/.local/share/quillmark
  None,         // no folder could be named: no HOME and no absolute XDG_DATA_HOME
};

// What the choice reads, gathered by the caller so the choice itself is a plain function.
struct RunDirectoryInputs {
  std::string flag;              // empty when --run-dir was not given
  std::string environment;       // QUILLMARK_RUN_DIR, empty when unset
  std::string programDirectory;  // the folder of the running program file
  std::string xdgDataHome;       // XDG_DATA_HOME, empty when unset
  std::string home;              // HOME, empty when unset
};

struct RunDirectoryChoice {
  std::string directory;  // empty only with RunDirectorySource::None
  RunDirectorySource source = RunDirectorySource::None;
};

// Looks only at whether Config.ini or Ydata.db exist in the program's folder; creates nothing.
RunDirectoryChoice chooseRunDirectory(const RunDirectoryInputs& inputs);

// The inputs of this process: `flag` as given on its command line, the rest from its environment.
RunDirectoryInputs runDirectoryInputsOfThisProcess(std::string flag);

// The user's data folder is made (readable by its owner only) when it does not exist yet; a
// folder the user named is used as it is. Empty when the folder is ready, else a message for the
// user naming the folder and the reason.
[[nodiscard]] std::string prepareRunDirectory(const RunDirectoryChoice& choice);

// One line for the user: which folder holds the data and why that one.
std::string describeRunDirectory(const RunDirectoryChoice& choice);

}  // namespace qm
