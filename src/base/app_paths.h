#pragma once
// The run directory (the program file's directory) and every file and folder kept in it. The
// folders named after a group or a product are named by folderNameFrom; the temporary files of
// every write by temporaryNameFor (base/temporary_files.h).
#include <string>

namespace qm {

struct AppPaths {
  // The names of the two picture folders inside the run directory.
  static constexpr const char* kPicturesFolderName = "images";
  static constexpr const char* kMediaFolderName = "Img";

  std::string runDirectory;  // always ends in "/"
  std::string databaseFile;  // Ydata.db
  std::string groupFile;     // Category.sdb
  std::string settingsFile;  // Config.ini
  std::string errorLogFile;  // ErrorLog.log
  std::string itemListFile;  // List.txt
  std::string imagesDirectory;  // images/
  std::string mediaDirectory;   // Img/

  // The folder of a group's product pictures: images/<group>/.
  std::string groupPictureFolder(const std::string& groupKey) const;
  // The folder of every description's media, Img/, or of every mobile description's media,
  // Img/wireless/.
  std::string mediaFolder(bool mobile) const;
  // The folder of a group's description media: Img/<group>/, or for the mobile descriptions
  // Img/wireless/<group>/.
  std::string groupMediaFolder(const std::string& groupKey, bool mobile) const;
  // The folder of a product's description media: Img/<group>/<product>/, or for the mobile
  // description Img/wireless/<group>/<product>/.
  std::string descriptionMediaFolder(const std::string& groupKey, const std::string& productFolder, bool mobile) const;
  // The note of an item's description media that did not come: Img/<group>/.missing/<item>.
  std::string mediaShortfallNote(const std::string& groupKey, const std::string& itemId) const;
  // Removes what writes of processes that no longer run left behind in the run directory, its
  // group file's and settings' folder and the picture folders below images/ and Img/.
  void removeAbandonedTemporaries() const;

  // Builds every path from `runDirectory`, appending "/" when it does not end in one.
  static AppPaths fromRunDirectory(std::string runDirectory);
  // The directory holding the running program file.
  static std::string programDirectory();
};

// The folder of picture files beside a data file, the export's and the package's alike: the
// file's path without its ".csv" ending (in any letter case), or without its extension.
std::string pictureFolderBeside(const std::string& dataFile);

// Empty when a file can be created and removed in `directory`, else a message for the user
// naming the directory and the reason.
[[nodiscard]] std::string checkDirectoryWritable(const std::string& directory);

}  // namespace qm
