/*
 * Tests the settings on their way from file to panel and back. A fixture puts a GBK Config.ini
 * into a temporary folder, SettingsState loads it and hands out records, and SettingsCommands
 * moves a form between that state and a recording view, while a recording desktop catches messages
 * and opened pages. Two kinds of option run through the tests: what panelOptions() returns follows
 * an edit at once, what record() returns waits for the save. The usual order is write, load, edit,
 * then save or close, with the result read back from memory or through IniFile. The last test
 * takes the same way through the startup steps.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "app/startup_steps.h"
#include "net/endpoints.h"
#include "base/ini_file.h"
#include "settings/settings_commands.h"
#include "settings/settings_state.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

// Plays the panel without a window. It keeps the last form shown, which the tests copy, change and
// pass to edit() in place of a user's typing.
class RecordingView : public SettingsView {
 public:
  void showForm(const Settings& form) override { shown = form; }
  bool isPanelShown() const override { return visible; }
  void setPanelShown(bool show) override { visible = show; }
  void showProgramHelp(const std::string& section) override { helpSections.push_back(section); }

  Settings shown;
  bool visible = false;
  std::vector<std::string> helpSections;
};

// Members are initialised from top to bottom: settings is built from dir and builtInEngine,
// commands from the four members before it, so this order has to stay. Destruction runs the other
// way and removes the folder object last.
struct Fixture {
  test::TempDir dir;
  std::atomic<bool> builtInEngine{false};
  SettingsState settings{dir.file("Config.ini"), builtInEngine};
  Endpoints endpoints = Endpoints::defaults();
  test::RecordingDesktop desktop;
  RecordingView view;
  SettingsCommands commands{settings, endpoints, desktop, view};

  // The literals in the tests are UTF-8 while Config.ini holds GBK, so a value such as 真 has to be
  // converted before it reaches the disk.
  void writeConfig(const std::string& utf8) { test::writeFile(dir.file("Config.ini"), utf8ToGbk(utf8)); }
  std::string config() const { return gbkToUtf8(test::readFile(dir.file("Config.ini"))); }
};

TEST(SettingsState, ARecordOnceHandedOutNeverChanges) {
  Fixture f;
  f.writeConfig("[Set]\nThread=2\n");
  f.settings.load();
  // The shared pointer keeps the first record alive across the second load, which has to publish a
  // new object instead of changing this one.
  const std::shared_ptr<const Settings> before = f.settings.record();
  f.writeConfig("[Set]\nThread=3\n");
  f.settings.load();
  EXPECT_EQ(before->thread, 2);
  EXPECT_EQ(f.settings.record()->thread, 3);
}

// Two files whose values belong together: a reader must never see one value of each.
TEST(SettingsState, ReadersSeeWholeRecordsWhileTheFileIsReloaded) {
  Fixture f;
  const std::string files[] = {"[Set]\nThread=2\nDownPicTimeOut=2000\nDownDesPic=2\n",
                               "[Set]\nThread=3\nDownPicTimeOut=3000\nDownDesPic=3\n"};
  // Loaded before the reader starts, because the defaults need not keep the relation the reader
  // checks.
  f.writeConfig(files[0]);
  f.settings.load();
  std::atomic<bool> done{false};
  std::atomic<int> mixed{0};
  std::thread reader([&] {
    while (!done) {
      const auto record = f.settings.record();
      // Both files keep downPicTimeOut at 1000 times thread and downDesPic equal to thread. Thread
      // 3 beside a timeout of 2000 would therefore be a mix of two loads and is counted.
      if (record->downPicTimeOut != record->thread * 1000 || record->downDesPic != record->thread) ++mixed;
      const PanelOptions panel = f.settings.panelOptions();
      // Neither file sets Multiple, so what a load gives for it has to be one of the two values as
      // well, not just what setForm puts there.
      if (panel.multiple != "1" && panel.multiple != "2") ++mixed;
    }
  });
  for (int i = 0; i < 200; ++i) {
    f.writeConfig(files[i % 2]);
    f.settings.load();
    Settings form = f.settings.form();
    form.multiple = i % 2 ? "1" : "2";
    f.settings.setForm(form);
  }
  // The reader loops until it sees this, so it must come before the join; after the join the count
  // in mixed is final.
  done = true;
  reader.join();
  EXPECT_EQ(mixed, 0);
}

TEST(SettingsState, TheBuiltInPatternEngineCountsAsRegExp1WithoutBeingWritten) {
  Fixture f;
  f.writeConfig("[Set]\nRegExp=0\n");
  f.settings.load();
  EXPECT_EQ(f.settings.record()->regExp, 0);
  // Nothing is loaded again after the flag flips, so the state has to look at it when record() is
  // called. The 0 from the file stays underneath, and that is what the save writes.
  f.builtInEngine = true;  // the start probe failed after the first load
  EXPECT_EQ(f.settings.record()->regExp, 1);
  ASSERT_EQ(f.settings.save(), "");
  EXPECT_EQ(f.settings.record()->regExp, 1);
  EXPECT_EQ(IniFile::load(f.dir.file("Config.ini")).readString("Set", "RegExp", ""), "0");
}

// What stands at Config.ini in place of a file is read as no settings, never waited on, and the
// save refuses to put a file there, naming it and why.
TEST(SettingsState, APipeOrAFolderAtTheSettingsFileIsRefusedNotWaitedOn) {
  for (const bool pipe : {true, false}) {
    Fixture f;
    // No process opens the other end, so a plain blocking open of this pipe would hang the test
    // instead of failing it.
    if (pipe) ASSERT_EQ(::mkfifo(f.dir.file("Config.ini").c_str(), 0600), 0);
    else std::filesystem::create_directory(f.dir.file("Config.ini"));
    f.settings.load();
    const std::string refused = f.settings.save();
    EXPECT_NE(refused.find(f.dir.file("Config.ini")), std::string::npos) << refused;
    // The two reasons differ: a pipe is reported as "not a regular file", a folder as "is a
    // folder".
    EXPECT_NE(refused.find(pipe ? "不是普通文件" : "是一个文件夹"), std::string::npos) << refused;
  }
}

TEST(SettingsCommands, PanelOnlyOptionsActAtOnceAndCloseRestoresTheSavedOnes) {
  Fixture f;
  f.writeConfig("[Set]\nMultiple=2\nChPrice=真\n");
  f.settings.load();
  f.commands.togglePanel();
  ASSERT_TRUE(f.view.visible);
  Settings form = f.view.shown;
  // One option of each kind is edited: multiple belongs to the panel options, downAllPic to the
  // record.
  form.multiple = "3";
  form.downAllPic = false;
  f.commands.edit(form);
  EXPECT_EQ(f.settings.panelOptions().multiple, "3");  // the export reads it before any save
  EXPECT_TRUE(f.settings.record()->downAllPic);        // record options wait for the save
  f.commands.close();
  EXPECT_FALSE(f.view.visible);
  EXPECT_EQ(f.settings.panelOptions().multiple, "2");
  // Closing also puts the saved values back into the form, so the dropped "3" does not linger
  // there.
  EXPECT_EQ(f.view.shown.multiple, "2");
  EXPECT_TRUE(f.view.shown.downAllPic);
}

TEST(SettingsCommands, SaveWritesThePanelReportsAndHides) {
  Fixture f;
  f.writeConfig("[Hosts]\nMakerSite=http://m\n[Set]\nDownDesPic=7\nThread=9\n");
  f.settings.load();
  f.commands.togglePanel();
  // The 7 in the file does not reach the form, which shows kDescriptionPicturesDownload instead;
  // the save then writes that as 1.
  EXPECT_EQ(f.view.shown.downDesPic, kDescriptionPicturesDownload);
  Settings form = f.view.shown;
  form.downAllPic = false;
  f.commands.edit(form);
  f.commands.save();
  ASSERT_EQ(f.desktop.messages().size(), 1u);
  EXPECT_EQ(f.desktop.messages()[0].text, "保存完成");
  EXPECT_EQ(f.desktop.messages()[0].icon, MessageIcon::Information);
  EXPECT_FALSE(f.view.visible);
  EXPECT_FALSE(f.settings.record()->downAllPic);
  const IniFile saved = IniFile::load(f.dir.file("Config.ini"));
  EXPECT_EQ(saved.readString("Set", "DownDesPic", ""), "1");
  // Booleans stand in the file as the words 真 and 假, not as digits.
  EXPECT_EQ(saved.readString("Set", "DownAllPic", ""), "假");
  EXPECT_EQ(saved.readString("Set", "Thread", ""), "9");
  EXPECT_EQ(saved.readString("Hosts", "MakerSite", ""), "http://m");
}

TEST(SettingsCommands, AFileThatCannotBeWrittenIsReportedNamingIt) {
  Fixture f;
  // The folder "missing" is never created, so the save cannot create a file in it. The second
  // SettingsCommands shares the fixture's desktop and view, where the outcome is read.
  SettingsState unwritable{f.dir.file("missing/Config.ini"), f.builtInEngine};
  SettingsCommands commands{unwritable, f.endpoints, f.desktop, f.view};
  commands.togglePanel();
  Settings form = f.view.shown;
  form.number = "8";
  commands.edit(form);
  commands.save();
  ASSERT_EQ(f.desktop.messages().size(), 1u);
  const Message message = f.desktop.messages()[0];
  EXPECT_EQ(message.icon, MessageIcon::Error);
  EXPECT_NE(message.text.find("missing/Config.ini"), std::string::npos);
  EXPECT_EQ(message.text.find("保存完成"), std::string::npos);
  EXPECT_TRUE(f.view.visible);  // the edits stay on the open panel for another try
  EXPECT_EQ(unwritable.panelOptions().number, "8");
}

TEST(SettingsCommands, OutPorpAndChPriceClicksAdjustTheOtherOptions) {
  // The click functions return a changed copy and leave form alone, so each call below starts from
  // the same options.
  Settings form;
  form.chNumber = form.chPrice = true;
  form.multiple = form.addPrice = "";
  for (bool checked : {true, false}) {
    const Settings after = withOutPorpClicked(form, checked);
    EXPECT_EQ(after.outPorp, checked);
    // A click on OutPorp switches both options off in either direction; only the editability
    // depends on the new state.
    EXPECT_FALSE(after.chNumber || after.chPrice);
    EXPECT_EQ(priceAndStockEditable(after), !checked);
  }
  const Settings checkedPrice = withChPriceClicked(form, true);
  EXPECT_EQ(checkedPrice.multiple, "1");
  EXPECT_EQ(checkedPrice.addPrice, "0");
  const Settings uncheckedPrice = withChPriceClicked(form, false);
  EXPECT_EQ(uncheckedPrice.multiple, "");
  // Only empty fields are filled in: "" became "1" above, while 2.5 is kept.
  form.multiple = "2.5";
  EXPECT_EQ(withChPriceClicked(form, true).multiple, "2.5");
}

TEST(SettingsCommands, HelpLinksOpenTheMakersPagesOrWithoutItsHostTheProgramsOwnHelp) {
  for (const char* host : {"", "http://maker.example"}) {
    Fixture f;
    f.endpoints.makerSite = host;
    f.commands.openDescriptionPictureHelp();
    f.commands.openSettingsHelp();
    // In the order of the two calls, the description picture help opens settingsHelpPage() and the
    // settings help opens makerHelpPage(). Without a host, the same order gives the two help
    // sections.
    const std::vector<std::string> expected =
        *host ? std::vector<std::string>{f.endpoints.settingsHelpPage(), f.endpoints.makerHelpPage()}
              : std::vector<std::string>{};
    EXPECT_EQ(f.desktop.openedAddresses(), expected) << host;
    const std::vector<std::string> sections =
        *host ? std::vector<std::string>{} : std::vector<std::string>{"description-pictures", "settings"};
    EXPECT_EQ(f.view.helpSections, sections) << host;
  }
}

TEST(SettingsStartup, ClosingSavesWhatTheOpenPanelShows) {
  test::TempDir dir;
  ProcessState state{AppPaths::fromRunDirectory(dir.str())};
  test::RecordingDesktop desktop;
  // The folder has no Config.ini yet, so the form starts without a file and the save has to create
  // it.
  startup::loadSettings(state, desktop);
  Settings form = state.settings.form();
  form.wireless = false;
  form.addPrice = "5";
  state.settings.setForm(form);
  startup::saveSettings(state, desktop, false);
  EXPECT_TRUE(desktop.messages().empty());
  const IniFile saved = IniFile::load(dir.file("Config.ini"));
  EXPECT_EQ(saved.readString("Set", "Wireless", ""), "假");
  EXPECT_EQ(saved.readString("Set", "AddPrice", ""), "5");
  EXPECT_FALSE(state.settings.record()->wireless);

  // The folder "gone" does not exist, so the save must fail. The desktop is the one from above and
  // still empty, so its single message comes from this second state.
  ProcessState unwritable{AppPaths::fromRunDirectory(dir.str() + "gone/")};
  startup::loadSettings(unwritable, desktop);
  startup::saveSettings(unwritable, desktop, false);
  ASSERT_EQ(desktop.messages().size(), 1u);
  EXPECT_NE(desktop.messages()[0].text.find("gone/Config.ini"), std::string::npos);
}

}  // namespace
}  // namespace qm
