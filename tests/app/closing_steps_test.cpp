#include "app/startup_steps.h"

#include <gtest/gtest.h>

#include "base/ini_file.h"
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

// Unsound price ranges left on the panel never reach the file at exit: the file keeps its own,
// the other edits are saved, and the seller is told.
TEST(ClosingSteps, UnsoundPriceRangesGiveWayToTheSavedOnes) {
  test::TempDir dir;
  ProcessState state{AppPaths::fromRunDirectory(dir.str())};
  test::RecordingDesktop desktop;
  test::writeFile(state.paths.settingsFile, "[Set]\r\nPriceRulesOn=真\r\nPriceRules=0-10:*2+0;10-:*1.5+0\r\n");
  startup::loadSettings(state, desktop);
  Settings form = state.settings.form();
  form.multiple = "3";
  form.priceRules = "0-10:*2+0;5-:*1.5+0";
  state.settings.setForm(form);

  startup::saveSettings(state, desktop, false);
  const IniFile ini = IniFile::load(state.paths.settingsFile);
  EXPECT_EQ(ini.readString("Set", "PriceRules", ""), "0-10:*2+0;10-:*1.5+0");
  EXPECT_EQ(ini.readString("Set", "Multiple", ""), "3");
  ASSERT_EQ(desktop.messages().size(), 1u);
  EXPECT_NE(desktop.messages()[0].text.find("价格区间 0-10 与 5- 重叠"), std::string::npos);
}

}  // namespace
}  // namespace qm
