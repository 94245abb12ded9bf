/*
 * Drives the settings panel of a real MainWindow with simulated clicks and key presses, then
 * compares the places where a value shows up: the controls, the settings held by ProcessState and
 * Config.ini on disk. Each test builds its own Fixture from a piece of ini text, so no edit
 * carries over between tests. The panel starts hidden and is opened before anything is typed into
 * it. Messages and questions land in a recording desktop, and an answer has to be queued there
 * before the step that asks.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QHeaderView>
#include <QTableWidget>
#include <functional>
#include <QTreeView>

#include "ui/window/main_window.h"
#include "app/startup_steps.h"
#include "base/ini_file.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {

class SettingsPanelTest : public QObject {
  Q_OBJECT

  struct Fixture {
    // Declared in order of dependence: members are destroyed in reverse, so the window goes first,
    // while the state, the desktop and the directory it works with still exist.
    test::TempDir dir;
    // A pointer, because the state may be built only after the constructor body has written
    // Config.ini.
    std::unique_ptr<ProcessState> state;
    test::RecordingDesktop desktop;
    std::unique_ptr<MainWindow> window;

    // Takes the ini text as UTF-8 and stores it as GBK. An empty text writes no file at all, which
    // is how a test gets the program's defaults. The file has to be in place before the state and
    // the window are built on its directory.
    explicit Fixture(const std::string& config = "") {
      if (!config.empty()) test::writeFile(dir.file("Config.ini"), utf8ToGbk(config));
      state = std::make_unique<ProcessState>(AppPaths::fromRunDirectory(dir.str()));
      window = std::make_unique<MainWindow>(*state, desktop, MainWindowOptions{false, false, false});
    }
    template <typename T>
    T* find(const char* name) const {
      // The object names are Chinese, so the bytes are read as UTF-8. A missing control aborts the
      // run here, which lets callers use the result without a null check.
      T* widget = window->findChild<T*>(QString::fromUtf8(name));
      if (!widget) qFatal("no control %s", name);
      return widget;
    }
    QWidget* panel() const { return find<QGroupBox>("外形框1"); }
    void click(const char* name) const { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    void openPanel() const {
      // The button toggles, so calling this on a panel that is already open would hide it and end
      // in the qFatal below.
      click("按钮11");
      // isHidden looks at the panel's own state; isVisible would also demand that the window
      // around it is shown.
      if (panel()->isHidden()) qFatal("the settings panel did not open");
    }
    void type(const char* name, const QString& text) const {
      QLineEdit* edit = find<QLineEdit>(name);
      // With everything selected, the first accepted key replaces the old text. If no key is
      // accepted, the old text stays.
      edit->selectAll();
      QTest::keyClicks(edit, text);
    }
    bool checked(const char* name) const { return find<QAbstractButton>(name)->isChecked(); }
    QTableWidget* ranges() const { return find<QTableWidget>("价格区间表"); }
    // Types `text` into a cell of the price ranges as the seller does: its editor, then Enter.
    void editRange(int row, int column, const QString& text) const {
      QTableWidget* table = ranges();
      table->setCurrentCell(row, column);
      // The cell must already have an item, so row and column have to lie inside the table.
      table->editItem(table->item(row, column));
      const QModelIndex cell = table->model()->index(row, column);
      // An open editor is found as the index widget of its cell. Null means the cell did not go
      // into editing, and further down the same lookup turning null shows that the editor has
      // closed.
      auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(cell));
      if (!editor) qFatal("no editor for the cell");
      editor->selectAll();
      QTest::keyClicks(editor, text);
      QTest::keyClick(editor, Qt::Key_Return);
      // The view takes what was typed once the editor has closed.
      if (!QTest::qWaitFor([&] { return !table->indexWidget(cell); }, 2000)) qFatal("the cell's editor stayed open");
    }
    QString rangeCell(int row, int column) const { return ranges()->item(row, column)->text(); }
    std::string saved(const char* key) const {
      // Reads the file afresh on each call, so it sees what is on disk and not what the state
      // holds. The fallback text tells an absent key from one stored with an empty value.
      return IniFile::load(dir.file("Config.ini")).readString("Set", key, "<missing>");
    }
  };

  // Picks the unsaved-settings question out by its exact text, so other recorded messages do not
  // disturb the count.
  static std::vector<Message> questions(const Fixture& f) {
    std::vector<Message> asked;
    for (const Message& message : f.desktop.messages())
      if (message.text == startup::kUnsavedSettingsQuestion) asked.push_back(message);
    return asked;
  }

 private slots:
  void everyControlHasItsNameAndCaption() {
    Fixture f;
    QCOMPARE(f.find<QGroupBox>("外形框1")->title(), QString("系 统 参 数 设 置"));
    const std::pair<const char*, const char*> captions[] = {
        {"选择框1", "下载所有的商品主图"},
        {"选择框11", "从第二张主图开始下载"},
        {"选择框2", "不需要导出商品销售属性.[某些类目商品销售属性为必填项,请谨慎选择]"},
        {"选择框3", "将所有商品库存修改为:              件"},
        {"选择框4", "将所有的商品价格修改为:"},
        {"选择框5", "小数位四舍五入"},
        {"选择框6", "下载销售属性图片"},
        {"选择框7", "去掉商品描述中所有连接"},
        {"选择框8", "描述图片处理:"},
        {"选择框9", "下载手机描述详情"},
        {"单选框4", "下载至本地电脑"},
        {"单选框6", "不处理"},
        {"单选框5", "外链方式(需图片搬家)"},
        {"按钮12", "保 存"},
        {"按钮13", "关 闭"},
    };
    for (const auto& [name, caption] : captions)
      QCOMPARE(f.find<QAbstractButton>(name)->text(), QString::fromUtf8(caption));
    QCOMPARE(f.find<QLabel>("透明标签5")->text(), QString("详细说明"));
    QCOMPARE(f.find<QLabel>("超级链接框1")->text(), QString("参数设置说明"));
    // isAncestorOf accepts any depth of nesting, so the boxes may sit in a container within the
    // panel.
    for (const char* edit : {"商品件数", "倍数", "加数"}) QVERIFY(f.panel()->isAncestorOf(f.find<QLineEdit>(edit)));
    QVERIFY(f.panel()->isAncestorOf(f.find<QPushButton>("关闭1")));
  }

  // A caption wider than its control would be cut off on screen.
  void everyCaptionFitsItsControlInsideThePanel() {
    Fixture f;
    f.openPanel();
    const QRect inside = f.panel()->rect();
    for (QWidget* control : f.panel()->findChildren<QWidget*>()) {
      // findChildren goes down through all levels, so it also returns unnamed helper widgets and
      // the content container; neither is measured.
      if (control->objectName().isEmpty() || control->objectName() == "参数设置内容") continue;
      if (control->window() != f.panel()->window()) continue;  // a window of its own (发布规则) lays out itself
      const QByteArray name = control->objectName().toUtf8();
      QVERIFY2(inside.contains(control->geometry()), name.constData());
      QString text;
      int room = control->width();
      if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        text = button->text();
        if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
          QStyleOptionButton option;
          option.initFrom(button);
          const auto element = qobject_cast<QCheckBox*>(control) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
          // The indicator takes part of the width of a check box or radio button, so only the
          // style's contents rectangle counts as room for the caption.
          room = control->style()->subElementRect(element, &option, button).width();
        }
      } else if (auto* label = qobject_cast<QLabel*>(control)) {
        text = label->text();
      }
      // Controls that are neither button nor label keep an empty text, whose width of 0 passes;
      // for them only the position check above has any effect.
      QVERIFY2(control->fontMetrics().horizontalAdvance(text) <= room, name.constData());
    }
  }

  void settingsButtonTogglesThePanelWithTheLoadedValues() {
    Fixture f("[Set]\nDownDesPic=7\nDellink=假\nMultiple=2\nNumber=30\n");
    QVERIFY(f.panel()->isHidden());
    f.openPanel();
    // The stored 7 appears as the download choice.
    QVERIFY(f.checked("单选框4"));
    QVERIFY(!f.checked("选择框7"));
    // None of these four has a key in the ini text above, so their checks come from the defaults.
    QVERIFY(f.checked("选择框1") && f.checked("选择框6") && f.checked("选择框9") && f.checked("选择框8"));
    QCOMPARE(f.find<QLineEdit>("倍数")->text(), QString("2"));
    QCOMPARE(f.find<QLineEdit>("商品件数")->text(), QString("30"));
    f.click("按钮11");
    QVERIFY(f.panel()->isHidden());
  }

  void leavingOutSalesPropertiesLocksThePriceAndStockOptions() {
    Fixture f("[Set]\nChNumber=真\nChPrice=真\n");
    f.openPanel();
    const char* const locked[] = {"选择框3", "选择框4", "商品件数", "倍数", "加数"};
    // The first click locks the options and the second unlocks them. Unlocking enables all five
    // controls again but does not bring back the two checks, although the ini text had both
    // switched on.
    for (bool checked : {true, false}) {
      f.click("选择框2");
      QCOMPARE(f.checked("选择框2"), checked);
      QVERIFY(!f.checked("选择框3") && !f.checked("选择框4"));
      for (const char* name : locked) QVERIFY2(f.find<QWidget>(name)->isEnabled() != checked, name);
      QVERIFY(!f.state->settings.panelOptions().chPrice);
    }
  }

  void checkingPriceRewriteFillsAnEmptyFactorAndAddend() {
    Fixture f("[Set]\nMultiple=\nAddPrice=\n");
    f.openPanel();
    f.click("选择框4");
    // Factor 1 and addend 0 leave a price as it is, so switching the option on with empty boxes
    // changes no amount by itself.
    QCOMPARE(f.find<QLineEdit>("倍数")->text(), QString("1"));
    QCOMPARE(f.find<QLineEdit>("加数")->text(), QString("0"));
    QVERIFY(f.state->settings.panelOptions().chPrice);
  }

  void descriptionPictureHandlingCannotBeSwitchedOff() {
    Fixture f;
    f.openPanel();
    // The box is already checked by default, and a click on it has to leave it so; only the choice
    // between the radio buttons can change.
    f.click("选择框8");
    QVERIFY(f.checked("选择框8"));
    f.click("单选框5");
    QVERIFY(f.checked("单选框5") && !f.checked("单选框4"));
    QCOMPARE(f.state->settings.form().downDesPic, kDescriptionPicturesRelocate);
  }

  void anEditedFactorActsAtOnceAndClosingRestoresTheSavedOne() {
    for (const char* closer : {"按钮13", "关闭1"}) {
      Fixture f("[Set]\nMultiple=2\n");
      f.openPanel();
      f.type("倍数", "1.8");
      f.click("选择框5");
      // The edit reaches the options in use without a save; the file still says 2 at this point.
      QCOMPARE(f.state->settings.panelOptions().multiple, std::string("1.8"));
      QVERIFY(f.state->settings.panelOptions().round);
      f.click(closer);
      QVERIFY(f.panel()->isHidden());
      // Both ways of closing drop the unsaved factor and the rounding, in the options as well as
      // in the boxes seen on reopening.
      QCOMPARE(f.state->settings.panelOptions().multiple, std::string("2"));
      QVERIFY(!f.state->settings.panelOptions().round);
      f.openPanel();
      QCOMPARE(f.find<QLineEdit>("倍数")->text(), QString("2"));
    }
  }

  void theOpenPanelCoversWholeRowsDownToTheListsBottom() {
    Fixture f;
    auto* list = f.find<QTreeView>("超级列表框1");
    // Shown first, so that the geometry compared below comes from a window that has been laid out.
    f.window->show();
    f.openPanel();
    const QRect panel = f.panel()->geometry();
    QCOMPARE(panel.bottom(), list->geometry().bottom());
    QVERIFY(panel.height() >= 350);
    const int rowHeight = list->fontMetrics().height() + 4;  // no products: the estimate
    const int rowsTop = list->y() + list->frameWidth() + list->header()->height();
    // The panel's top edge must fall on a boundary between rows, counted from below the header, so
    // that no row is half covered.
    QCOMPARE((panel.top() - rowsTop) % rowHeight, 0);
    // The height is rounded up from 350 by less than one row: with rows of 20 pixels it lies
    // between 350 and 369.
    QVERIFY(panel.height() - 350 < rowHeight);
  }

  void numberBoxesTakeOnlyTheirKindOfNumber() {
    struct Case { const char* box; const char* typed; const char* kept; };
    // Keys are judged one at a time and a refused one is skipped: in 1.2.3 the second point is
    // dropped, which leaves 1.23. The order matters for abc, where every key is refused and the
    // -3.5 of the case before remains.
    const Case cases[] = {
        {"倍数", "1.5", "1.5"},   {"倍数", "1a.2x", "1.2"}, {"倍数", "-2", "2"},  {"倍数", "1.2.3", "1.23"},
        {"加数", "-3.5", "-3.5"}, {"加数", "abc", "-3.5"}, {"加数", "2e5", "25"},
        {"商品件数", "120", "120"}, {"商品件数", "1.5", "15"}, {"商品件数", "-7x", "7"},
    };
    Fixture f;
    f.openPanel();
    f.click("选择框3");
    f.click("选择框4");
    for (const Case& c : cases) {
      f.type(c.box, QString::fromUtf8(c.typed));
      QCOMPARE(f.find<QLineEdit>(c.box)->text(), QString::fromUtf8(c.kept));
    }
  }

  void saveWritesThePanelReportsAndHides() {
    Fixture f("[Hosts]\nMakerSite=http://maker.example\n[Set]\nDownDesPic=7\n");
    f.openPanel();
    f.click("选择框11");
    f.type("加数", "3");
    f.click("按钮12");
    QVERIFY(f.panel()->isHidden());
    const auto messages = f.desktop.messages();
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(messages[0].text, std::string("保存完成"));
    // The 7 that was loaded is written back as 1, the value the panel saves for the same choice.
    QCOMPARE(f.saved("DownDesPic"), std::string("1"));
    QCOMPARE(f.saved("DownTwoPic"), std::string("真"));
    QCOMPARE(f.saved("AddPrice"), std::string("3"));
    // The saved record in memory has to follow the file, not just the file itself.
    QVERIFY(f.state->settings.record()->downTwoPic);
    // Saving the Set section must leave the other sections of the file alone.
    QCOMPARE(IniFile::load(f.dir.file("Config.ini")).readString("Hosts", "MakerSite", ""), std::string("http://maker.example"));
  }

  // The price ranges shown, changed by cell, by 添加 and by 删除, are what 保 存 writes.
  void priceRangesAreEditedInTheTableAndSavedAsText() {
    Fixture f;
    f.openPanel();
    QCOMPARE(f.ranges()->rowCount(), 3);  // the default ranges
    QCOMPARE(f.rangeCell(2, 0), QString("200"));
    QCOMPARE(f.rangeCell(2, 1), QString());  // open upward
    // Kept for the end of the test, where switching the ranges off has to bring this text back.
    const QString factorTip = f.find<QLineEdit>("倍数")->toolTip();
    f.click("选择框12");
    QVERIFY(f.checked("选择框4"));  // the ranges are a way of rewriting prices
    QVERIFY(f.find<QLineEdit>("倍数")->toolTip().contains("价格区间"));
    QVERIFY(!f.find<QLineEdit>("倍数")->isHidden());

    f.editRange(0, 2, "1.6x");  // the box takes digits and one point only
    f.editRange(0, 3, "");      // no number: the cell keeps its own
    f.editRange(2, 1, "500.");
    f.click("按钮14");  // after the last range, from its upper bound
    QCOMPARE(f.ranges()->rowCount(), 4);
    QCOMPARE(f.rangeCell(3, 0), QString("500"));
    f.editRange(3, 3, "-5");
    f.ranges()->selectRow(1);
    f.click("按钮15");  // the range before takes over its prices
    // Row 1 was 50-200. With it gone, 0-50 stretches to 200 and keeps *1.6+2, while the edited
    // 200-500 and the added 500- with addend -5 stay as they were.
    QCOMPARE(f.state->settings.form().priceRules, std::string("0-200:*1.6+2;200-500:*1.2+0;500-:*1-5"));
    f.ranges()->clearSelection();
    f.click("按钮15");  // the last: the one before is open upward now
    f.click("按钮14");  // after an open range: it is closed first
    // Deleting 500- opened 200-500 into 200-. Adding then closes that one at 400 and starts 400-
    // with the neutral *1+0.
    QCOMPARE(f.state->settings.form().priceRules, std::string("0-200:*1.6+2;200-400:*1.2+0;400-:*1+0"));

    f.click("按钮12");
    QVERIFY(f.panel()->isHidden());
    QCOMPARE(f.desktop.messages().back().text, std::string("保存完成"));
    QCOMPARE(f.saved("PriceRules"), std::string("0-200:*1.6+2;200-400:*1.2+0;400-:*1+0"));
    QCOMPARE(f.saved("PriceRulesOn"), std::string("真"));
    QCOMPARE(f.saved("ChPrice"), std::string("真"));
    f.openPanel();
    f.click("选择框4");  // no price rewriting at all: the ranges go off with it
    QVERIFY(!f.checked("选择框12"));
    QCOMPARE(f.find<QLineEdit>("倍数")->toolTip(), factorTip);
  }

  // Ranges that overlap or leave a gap are named and not saved; the panel keeps them for mending.
  void unsoundPriceRangesAreRefusedByName() {
    const struct {
      std::function<void(const Fixture&)> change;
      // The defaults are 0-50, 50-200 and 200-. Starting the second at 40 makes 40 to 50 belong to
      // two ranges; starting the third at 250 leaves 200 to 250 without one.
      const char* named;
    } cases[] = {
        {[](const Fixture& f) { f.editRange(1, 0, "40"); }, "价格区间 0-50 与 40-200 重叠"},
        {[](const Fixture& f) { f.editRange(2, 0, "250"); }, "价格区间 50-200 与 250- 之间有空缺 (200 到 250)"},
    };
    for (const auto& c : cases) {
      Fixture f;
      f.openPanel();
      c.change(f);
      const std::string shown = f.state->settings.form().priceRules;
      // Ranges not in use hold nothing up; in use, they must be sound.
      f.click("按钮12");
      // The ranges are switched off here, so the unsound text goes through and the panel closes.
      QCOMPARE(f.desktop.messages().back().text, std::string("保存完成"));
      const std::size_t before = f.desktop.messages().size();
      f.openPanel();
      f.click("选择框12");
      f.click("按钮12");
      QVERIFY(!f.panel()->isHidden());
      // Exactly one more message, the refusal; a completion message after it would mean that the
      // save had gone on.
      QCOMPARE(f.desktop.messages().size(), before + 1);
      const Message refusal = f.desktop.messages().back();
      QCOMPARE(refusal.icon, MessageIcon::Warning);
      QVERIFY2(QString::fromStdString(refusal.text).contains(QString::fromUtf8(c.named)), refusal.text.c_str());
      // Still the value from the first save, so the refused one did not reach the file.
      QCOMPARE(f.saved("PriceRulesOn"), std::string("假"));
      QCOMPARE(f.state->settings.form().priceRules, shown);  // kept for mending
    }
  }

  // A factor typed on the open panel and never saved is written at exit only when the user says so.
  void closingWithUnsavedEditsAsksWhetherToSaveThem() {
    const struct {
      MessageAnswer answer;
      const char* kept;
    } cases[] = {{MessageAnswer::No, "2"}, {MessageAnswer::Yes, "9"}};
    for (const auto& c : cases) {
      Fixture f("[Set]\nMultiple=2\nChPrice=真\n");
      f.openPanel();
      f.type("倍数", "9");
      // Queued before close, because the question is asked and answered while close runs.
      f.desktop.answerNext(c.answer);
      f.window->close();
      const std::vector<Message> asked = questions(f);
      QCOMPARE(asked.size(), std::size_t(1));
      QCOMPARE(asked[0].buttons, MessageButtons::SaveDontSave);
      // The default is the answer that leaves the file untouched.
      QVERIFY(asked[0].defaultAnswer == MessageAnswer::No);
      QCOMPARE(f.saved("Multiple"), std::string(c.kept));
    }
  }

  // Nothing to ask: an open panel without edits, or a panel hidden by 参数设置 that still holds
  // its edits, which closing keeps as before.
  void closingWithoutEditsOnTheOpenPanelAsksNothing() {
    {
      Fixture f("[Set]\nMultiple=2\n");
      f.openPanel();
      f.window->close();
      QVERIFY(questions(f).empty());
      QCOMPARE(f.saved("Multiple"), std::string("2"));
    }
    {
      Fixture f("[Set]\nMultiple=2\n");
      f.openPanel();
      f.type("倍数", "3");
      // Unlike 按钮13 and 关闭1, this button hides the panel without restoring the saved values, so
      // the 3 is still there to be written at exit.
      f.click("按钮11");
      QVERIFY(f.panel()->isHidden());
      f.window->close();
      QVERIFY(questions(f).empty());
      QCOMPARE(f.saved("Multiple"), std::string("3"));
    }
  }

  void helpLinksOpenTheMakersPages() {
    Fixture f("[Hosts]\nMakerSite=http://maker.example\n");
    f.openPanel();
    for (const char* link : {"透明标签5", "超级链接框1"}) QTest::mouseClick(f.find<QLabel>(link), Qt::LeftButton);
    // In the order of the clicks: the two labels lead to different pages.
    const std::vector<std::string> expected{f.state->endpoints.settingsHelpPage(), f.state->endpoints.makerHelpPage()};
    QCOMPARE(f.desktop.openedAddresses(), expected);
    // With an address to open, the window stays on its first page instead of switching to its own
    // help.
    QCOMPARE(f.window->currentPage(), 0);
  }

  void helpLinksWithoutTheMakersSiteShowTheProgramsHelp() {
    for (const char* link : {"透明标签5", "超级链接框1"}) {
      // A fresh window for each link, since the first click already moves the window to page 1.
      Fixture f;
      f.openPanel();
      QTest::mouseClick(f.find<QLabel>(link), Qt::LeftButton);
      QVERIFY2(f.window->currentPage() == 1, link);
      QVERIFY(f.desktop.openedAddresses().empty());
    }
  }

  void destroyingTheWindowAndAnsweringSaveKeepsWhatTheOpenPanelShows() {
    Fixture f;
    f.openPanel();
    // Checked by default, so this click switches it off and 假 is expected in the file.
    f.click("选择框9");
    f.type("商品件数", "99");
    f.desktop.answerNext(MessageAnswer::Yes);
    // The window is destroyed without a call to close, and the question must still come. From here
    // on the controls are gone, so the checks use only the desktop and the file.
    f.window.reset();
    QCOMPARE(questions(f).size(), std::size_t(1));
    QCOMPARE(f.saved("Wireless"), std::string("假"));
    QCOMPARE(f.saved("Number"), std::string("99"));
  }
};

}  // namespace qm

// Supplies main with a QApplication and runs each private slot as a test. The moc include has to
// follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(qm::SettingsPanelTest)
#include "settings_panel_test.moc"
