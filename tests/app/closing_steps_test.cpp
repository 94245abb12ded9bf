#include "app/startup_steps.h"

#include <gtest/gtest.h>

#include "support/recording_desktop.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

// A window whose start never got to read the group file or the settings must not write its
// empty state over them when it closes; once read, closing writes them back.
TEST(ClosingSteps, FilesThatWereNeverLoadedAreNotSaved) {
  test::TempDir dir;
  ProcessState state{AppPaths::fromRunDirectory(dir.str())};
  test::RecordingDesktop desktop;
  const std::string tree = std::string("a") + '\0' + std::string(16, '\0') + "\x01" + std::string(3, '\0');
  const std::string settings = "[Set]\r\nDownAllPic=假\r\n";
  test::writeFile(state.paths.groupFile, tree);
  test::writeFile(state.paths.settingsFile, settings);
  state.groupTree.bind(desktop, state.paths.groupFile);

  startup::saveGroupTree(state, desktop);
  startup::saveSettings(state, desktop, false);
  EXPECT_EQ(test::readFile(state.paths.groupFile), tree);
  EXPECT_EQ(test::readFile(state.paths.settingsFile), settings);

  startup::loadGroupTree(state, desktop);
  startup::loadSettings(state, desktop);
  state.groupTree.setName(0, "b");
  startup::saveGroupTree(state, desktop);
  startup::saveSettings(state, desktop, false);
  EXPECT_EQ(test::readFile(state.paths.groupFile)[0], 'b');
  EXPECT_NE(test::readFile(state.paths.settingsFile).find("OutPorp="), std::string::npos);
  EXPECT_TRUE(desktop.messages().empty());
}

}  // namespace
}  // namespace qm
