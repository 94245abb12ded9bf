#pragma once
// The run directory (the program file's directory) and every file and folder kept in it.
#include <string>

namespace qm {

struct AppPaths {
  std::string runDirectory;  // always ends in "/"
  std::string databaseFile;  // Ydata.db
  std::string groupFile;     // Category.sdb
  std::string settingsFile;  // Config.ini
  std::string errorLogFile;  // ErrorLog.log
  std::string itemListFile;  // List.txt
  std::string imagesDirectory;  // images/
  std::string mediaDirectory;   // Img/

  // Builds every path from `runDirectory`, appending "/" when it does not end in one.
  static AppPaths fromRunDirectory(std::string runDirectory);
  // The directory holding the running program file.
  static std::string programDirectory();
};

// Empty when a file can be created and removed in `directory`, else a message for the user
// naming the directory and the reason.
[[nodiscard]] std::string checkDirectoryWritable(const std::string& directory);

}  // namespace qm
