/*
 * Runs the choice of a run directory as a table of inputs and expected results, then makes chosen
 * folders ready on a real file system. A choice pairs a directory with the source it came from,
 * and that source decides whether a missing folder may be created. Temporary folders supply the
 * marker files and the permission bits that the checks read.
 */
#include "base/run_directory_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Each row gives the flag, the environment value, the program's folder, XDG_DATA_HOME and HOME, in
// falling priority. With the first two empty, a bare program folder and "data" as XDG_DATA_HOME,
// the relative path is skipped and /h yields /h/.local/share/quillmark.
TEST(RunDirectoryChoice, NamedFolderThenPortableFolderThenUserDataFolder) {
  test::TempDir root;
  const std::string bare = root.file("bare"), withSettings = root.file("settings"), withDatabase = root.file("db");
  for (const std::string& folder : {bare, withSettings, withDatabase}) fs::create_directory(folder);
  // Both marker files are empty, so their presence alone makes a folder portable.
  test::writeFile(withSettings + "/Config.ini", "");
  test::writeFile(withDatabase + "/Ydata.db", "");
  const struct {
    const char* what;
    RunDirectoryInputs inputs;
    std::string directory;
    RunDirectorySource source;
  } cases[] = {
      {"flag before all", {"/f", "/e", withSettings, "/x", "/h"}, "/f", RunDirectorySource::Flag},
      {"environment before a portable folder", {"", "/e", withSettings, "/x", "/h"}, "/e", RunDirectorySource::Environment},
      {"portable by its settings", {"", "", withSettings, "/x", "/h"}, withSettings, RunDirectorySource::Portable},
      {"portable by its database", {"", "", withDatabase, "/x", "/h"}, withDatabase, RunDirectorySource::Portable},
      {"no data beside the program", {"", "", bare, "/x", "/h"}, "/x/quillmark", RunDirectorySource::UserData},
      {"no XDG_DATA_HOME", {"", "", bare, "", "/h"}, "/h/.local/share/quillmark", RunDirectorySource::UserData},
      {"relative XDG_DATA_HOME ignored", {"", "", bare, "data", "/h"}, "/h/.local/share/quillmark",
       RunDirectorySource::UserData},
      {"neither HOME nor XDG_DATA_HOME", {"", "", bare, "", ""}, "", RunDirectorySource::None},
      {"relative HOME", {"", "", bare, "", "h"}, "", RunDirectorySource::None},
  };
  for (const auto& c : cases) {
    const RunDirectoryChoice choice = chooseRunDirectory(c.inputs);
    EXPECT_EQ(choice.directory, c.directory) << c.what;
    EXPECT_EQ(choice.source, c.source) << c.what;
  }
}

TEST(RunDirectoryChoice, OnlyTheUserDataFolderIsMadeAndOnlyForItsOwner) {
  test::TempDir root;
  // The parent "share" does not exist yet either, so preparing must create both levels.
  const std::string made = root.file("share/quillmark");
  EXPECT_EQ(prepareRunDirectory({made, RunDirectorySource::UserData}), "");
  struct stat info {};
  ASSERT_EQ(::stat(made.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700);
  EXPECT_EQ(prepareRunDirectory({made, RunDirectorySource::UserData}), "");  // a second start finds it

  for (const RunDirectorySource named : {RunDirectorySource::Flag, RunDirectorySource::Environment}) {
    const std::string missing = root.file("typo");
    EXPECT_NE(prepareRunDirectory({missing, named}).find(missing), std::string::npos);
    EXPECT_FALSE(fs::exists(missing));
  }
  EXPECT_NE(prepareRunDirectory({}), "");
  test::writeFile(root.file("file"), "");
  // A regular file stands where the parent folder would be, so even a user data folder cannot be
  // made.
  EXPECT_NE(prepareRunDirectory({root.file("file/quillmark"), RunDirectorySource::UserData}), "");
}

}  // namespace
}  // namespace qm
