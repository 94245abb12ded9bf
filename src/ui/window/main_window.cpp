/*
 * Builds the frameless main window, connects its buttons and menus to the views and commands, and
 * runs the program's start and closing sequences. The constructor first makes the widgets, then
 * places them, binds the tree and list to the core's state and loads the data. From then on the
 * page, panel and resize handlers work on these shared widgets, with layoutToSize deriving their
 * geometry from the growth over the smallest size. On the way out, closeEvent settles running jobs
 * before the closing steps save the groups, the window's place and the settings.
 */
#include "ui/window/main_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSizeGrip>
#include <algorithm>
#include <QGuiApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

#include "base/busy_panel.h"
#include "ui/common/busy_panel_view.h"
#include "ui/common/deferred_web_view.h"
#include "app/clock_check.h"
#include "app/item_fetch_wiring.h"
#include "app/component_check.h"
#include "base/error_handler.h"
#include "ui/window/hint_area.h"
#include "ui/common/link_label_widget.h"
#include "ui/common/picture_widgets.h"
#include "ui/common/qt_widget_placement.h"
#include "ui/common/tool_tip_now.h"
#include "ui/common/web_engine_loader.h"
#include "base/process_tuning.h"
#include "ui/common/qt_interface_thread.h"
#include "ui/export/export_button.h"
#include "ui/export/import_menu_entry.h"
#include "ui/export/listing_check_menu_entry.h"
#include "app/startup_steps.h"
#include "ui/groups/group_tree_view.h"
#include "ui/login/login_view.h"
#include "ui/attributes/account_panel_view.h"
#include "ui/attributes/attribute_completion_command.h"
#include "net/plain_get.h"
#include "app/command_wiring.h"
#include "ui/productlist/product_list_view.h"
#include "ui/settings/settings_panel.h"
#include "settings/window_place.h"

namespace qm {
namespace {

const char* const kCaption = "Vantrel-Quillmark2006";
const QString kOwnHelpPage = QStringLiteral("qrc:/help/help.html");
// Shared by paintEvent, which draws the band, and the mouse handlers, which accept a drag or
// double click only inside it.
constexpr int kTitleBandHeight = 100;
constexpr int kSettingsPanelTop = 59;
constexpr int kSettingsPanelHeight = 350;

// Shows or hides the clock warning from the clock-check thread; does nothing once the window
// is gone.
class LabelClockWarning : public ClockWarning {
 public:
  explicit LabelClockWarning(QLabel* label) : label_(label) {}
  void setClockWarningVisible(bool visible) override {
    postToInterfaceThread([label = label_, visible] {
      // This runs later, on the interface thread, where the label is also deleted, so it cannot
      // vanish between the test and the call.
      if (label) label->setVisible(visible);
    });
  }

 private:
  QPointer<QLabel> label_;
};

QFrame* makePanel(const QString& name, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setAutoFillBackground(true);
  return frame;
}

// A hidden busy panel with its one centred label, and the view that drives them from any thread.
std::shared_ptr<BusyPanelView> makeBusyPanel(const QString& name, const QString& labelName, QRect geometry, QWidget* parent) {
  QFrame* panel = makePanel(name, parent);
  panel->setGeometry(geometry);
  // The #name selector keeps the style on the panel itself; a bare rule would also give the label
  // inside a border.
  panel->setStyleSheet(QString("#%1 { background: #fffbe6; border: 1px solid #e0b84c; }").arg(name));
  auto* label = new QLabel(QString::fromUtf8(kBusyPanelRestingText), panel);
  label->setObjectName(labelName);
  label->setAlignment(Qt::AlignCenter);
  label->setGeometry(0, 0, geometry.width(), geometry.height());
  panel->hide();
  // Shared ownership lets a worker thread hold the view for as long as it still reports to it.
  return std::make_shared<BusyPanelView>(panel, label);
}

}  // namespace

MainWindow::MainWindow(ProcessState& state, Desktop& desktop, MainWindowOptions options)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint),
      state_(state),
      desktop_(desktop),
      options_(options) {
  setObjectName("MainWindow");
  buildFrame();
  runCreation();
  buildShortcuts();
}

void MainWindow::buildShortcuts() {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &MainWindow::closeTopPanel);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, &MainWindow::showHelpPage);
  auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
  // productListView_ is made in runCreation, so the shortcuts have to be built after that.
  connect(refresh, &QShortcut::activated, productListView_, &ProductListView::refresh);
}

// Covers a window destroyed without a close event; after a normal close, closed_ turns this into a
// no-op.
MainWindow::~MainWindow() { runClosingSteps(); }

void MainWindow::buildFrame() {
  auto* caption = new QLabel(QString::fromUtf8(kCaption), this);
  caption->setObjectName("标题");
  caption->setGeometry(14, 6, 300, 22);
  caption->setStyleSheet("color: white; font-size: 14px; font-weight: bold; background: transparent;");

  // These three buttons and the size grip get no place here: layoutToSize sets it, because they
  // follow the right or bottom edge.
  minimizeButton_ = makeSmallButton("最小化", QStringLiteral("_"), this);
  closeButton_ = makeSmallButton("关闭", QStringLiteral("×"), this);
  maximizeButton_ = makeSmallButton("最小化1", QStringLiteral("□"), this);
  connect(minimizeButton_, &QPushButton::clicked, this, &QWidget::showMinimized);
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(maximizeButton_, &QPushButton::clicked, this, &MainWindow::toggleMaximized);
  minimizeButton_->setToolTip(QStringLiteral("最小化"));
  closeButton_->setToolTip(QStringLiteral("关闭程序"));
  maximizeButton_->setToolTip(QStringLiteral("最大化 / 还原 (也可双击标题栏)"));
  // The smallest size is also the base that layoutToSize measures from, so its differences do not
  // go below zero.
  setMinimumSize(kWidth, kHeight);
  auto* grip = new QSizeGrip(this);
  grip->setObjectName("调整大小");
  grip->setToolTip(QStringLiteral("拖动改变窗口大小"));
  sizeGrip_ = grip;

  dataPageButton_ = makePictureButton("数据搜索", QStringLiteral("数据搜索"), this);
  dataPageButton_->setGeometry(516, 62, 104, 39);
  helpPageButton_ = makePictureButton("使用帮助", QStringLiteral("使用帮助"), this);
  helpPageButton_->setGeometry(652, 62, 104, 39);
  dataPageButton_->setToolTip(QStringLiteral("分组和商品列表"));
  helpPageButton_->setToolTip(QStringLiteral("使用帮助和参数说明"));
  connect(dataPageButton_, &QPushButton::clicked, this, &MainWindow::showDataPage);
  connect(helpPageButton_, &QPushButton::clicked, this, &MainWindow::showHelpPage);

  hintLabel_ = placeNamed(new LinkLabel(QStringLiteral("不会使用请点击这里."), this), "透明标签12", {368, 56, 124, 17});
  auto* detailLabel = placeNamed(new LinkLabel(QStringLiteral("详细帮助"), this), "透明标签9", {368, 82, 56, 17});
  // The address is asked for at each click, not stored now, so a later change of the endpoints
  // takes effect.
  auto openHelp = [this] { openMakerPage(state_.endpoints.makerHelpPage()); };
  connect(hintLabel_, &LinkLabel::pressed, this, openHelp);
  connect(detailLabel, &LinkLabel::pressed, this, openHelp);
  connect(hintLabel_, &LinkLabel::mouseMovedTo, this, &MainWindow::onHintLabelMouseMove);
  hintTimer_ = new QTimer(this);
  hintTimer_->setObjectName("时钟1");
  connect(hintTimer_, &QTimer::timeout, this, &MainWindow::onHintTimerTick);

  pages_ = placeNamed(new QTabWidget(this), "高级选择夹1", {11, 101, 788, 420});
  pages_->tabBar()->hide();  // the two picture buttons switch the pages
  pages_->setDocumentMode(true);
  auto* dataPage = new QWidget;
  dataPage->setObjectName("数据页");
  auto* helpPage = new QWidget;
  helpPage->setObjectName("帮助页");
  pages_->addTab(dataPage, QStringLiteral("数据搜索"));
  pages_->addTab(helpPage, QStringLiteral("使用帮助"));
  buildDataPage(dataPage);
  // Has to follow buildDataPage: the panels connect to the buttons made there and, as later
  // children of the same page, stack above the list.
  buildPanels(dataPage);
  buildHelpPage(helpPage);
  buildHintPictures();
  showDataPage();
}

void MainWindow::buildDataPage(QWidget* page) {
  groupTree_ = placeNamed(new QTreeView(page), "树型框1", {8, 8, 167, 379});
  groupTree_->setHeaderHidden(true);
  productList_ = placeNamed(new QTreeView(page), "超级列表框1", {174, 8, 609, 380});
  productList_->setRootIsDecorated(false);
  productList_->setAlternatingRowColors(true);

  auto* banner = placeNamed(new ClickablePicture(page), "图片框3", {8, 385, 167, 46});
  banner_ = banner;
  banner->setPixmap(bannerPicture(banner->size()));
  banner->setCursor(Qt::PointingHandCursor);
  banner->setToolTip(QStringLiteral("打开网站"));
  connect(banner, &ClickablePicture::pressed, this, [this] { openMakerPage(state_.endpoints.makerHomePage()); });

  QFrame* buttonBar = makePanel("画板2", page);
  buttonBar->setGeometry(174, 387, 609, 44);
  buttonBar_ = buttonBar;
  // `button` is the address of the member that receives the new button, so one loop can fill both
  // the window's own members and the listButtons_ set that ProductListView gets later.
  struct Command { const char* name; const char* caption; int x; int width; QPushButton** button; const char* tip; };
  // Each x is the previous x plus its width plus a gap of 4: 6 + 62 + 4 = 72. The last button ends
  // at 548 + 56 = 604, inside the bar's 609. A changed width moves every x after it.
  const Command commands[] = {
      {"按钮4", "全选", 6, 62, &listButtons_.checkAll, "勾选列表中的所有商品"},
      {"按钮5", "全不选", 72, 62, &listButtons_.checkNone, "取消所有勾选"},
      {"按钮6", "删除已选商品", 138, 100, &listButtons_.deleteChecked, "删除勾选的商品, 删除前会先询问"},
      {"按钮10", "清空所有数据", 242, 100, &clearAllButton_, "删除所有商品和图片, 不可恢复; 分组和参数设置保留"},
      {"按钮11", "参数设置", 346, 84, &settingsButton_, "打开或关闭参数设置"},
      {"按钮3", "导出商品文件", 434, 110, &exportButton_, "把勾选的商品导出成淘宝助理可以导入的数据文件"},
      {"按钮2", "下载商品属性", 548, 56, &attributesButton_, "补全商品属性"},
  };
  for (const Command& command : commands) {
    *command.button = makeCommandButton(command.name, QString::fromUtf8(command.caption), buttonBar);
    (*command.button)->setGeometry(command.x, 8, command.width, 28);
    (*command.button)->setToolTip(QString::fromUtf8(command.tip));
  }
  attributesButton_->hide();
}

void MainWindow::buildPanels(QWidget* page) {
  buildDownloadPanel(page);

  settingsPanel_ = new QGroupBox(QStringLiteral("系 统 参 数 设 置"), page);
  settingsPanel_->setObjectName("外形框1");
  settingsPanel_->setAutoFillBackground(true);
  settingsPanel_->resize(525, kSettingsPanelHeight);
  settingsControls_ = new SettingsPanel(settingsPanel_, state_, desktop_);
  // Qt runs the slots of one signal in the order they were connected. The toggle must stay first,
  // because the two slots connected below act on whether the panel is now open.
  connect(settingsButton_, &QPushButton::clicked, settingsControls_, &SettingsPanel::togglePanel);
  connect(settingsControls_, &SettingsPanel::programHelpWanted, this, &MainWindow::showHelpSection);
  connect(settingsButton_, &QPushButton::clicked, this, &MainWindow::fitSettingsPanelToRows);
  // One panel at a time over the list: the download panel steps aside, keeping what it holds.
  connect(settingsButton_, &QPushButton::clicked, this, [this] {
    if (!settingsPanel_->isHidden()) downloadPanel_->hide();
  });
  settingsPanel_->setStyleSheet(
      "#外形框1 { border: 2px solid #5b8fd0; border-radius: 4px; margin-top: 0; background: #f4f8fd; }"
      " #外形框1::title { subcontrol-origin: border; subcontrol-position: top left; left: 10px; top: 4px;"
      " color: #1d4f8c; font-weight: bold; }");
  // The tests for an open panel use isHidden(), which tells of this widget's own state.
  // isVisible() would also be false while the help page is in front or the window is not yet
  // shown.
  settingsPanel_->hide();

  auto exportView = makeBusyPanel("画板4", "标签1", QRect(344, 152, 264, 64), page);
  new ExportButtonWiring(exportButton_, exportView, state_, desktop_, this);
  // "清空所有数据" asks, deletes and reopens on a thread of its own; the panel shows meanwhile.
  // 画板5 serves the clearing and the property reading alike.
  auto clearingView = makeBusyPanel("画板5", "标签8", QRect(305, 150, 304, 67), page);
  propertiesBusyPanel_ = clearingView;
  // The thread holds its own share of the view but only references to state_ and desktop_, so
  // those two must outlive it.
  connect(clearAllButton_, &QPushButton::clicked, this, [this, clearingView] {
    // Without a thread the click does nothing and the data stays as it is.
    (void)startThread([&state = state_, &desktop = desktop_, clearingView](std::intptr_t) {
      (void)clearAllData(state, desktop, *clearingView);  // it tells every outcome
    }, 0);
  });

  buildImportPanel(page);

  loginHint_ = new QLabel(QStringLiteral("由于淘宝加入登陆验证,所以获取商品列表时需要登陆,您可以登陆任意淘宝帐号就可以!    "), page);
  // The hint and the link below start hidden and are handed to the login view in createLoginView.
  placeNamed(loginHint_, "登陆提示_标签", {8, 8, 775, 25})->hide();
  loginDone_ = new LinkLabel(QStringLiteral("登陆完毕"), page);
  placeNamed(loginDone_, "透明标签6", {700, 12, 60, 17})->hide();

  attributePanel_ = makePanel("画板3", page);
  attributePanel_->setGeometry(714, 451, 384, 200);
  auto* closeAttributes = makeSmallButton("封面_关闭钮1", QStringLiteral("×"), attributePanel_);
  closeAttributes->setGeometry(360, 5, 17, 17);
  closeAttributes->setToolTip(QStringLiteral("关闭 (Esc)"));
  connect(closeAttributes, &QPushButton::clicked, attributePanel_, &QWidget::hide);
  new AccountPanelView(attributePanel_, attributesButton_, state_, desktop_, this);
  attributePanel_->hide();
}

void MainWindow::buildDownloadPanel(QWidget* page) {
  downloadPanel_ = makePanel("画板1", page);
  downloadPanel_->resize(525, 296);
  auto* statusLine = placeNamed(new QLabel(downloadPanel_), "状态文本", {1, 270, 522, 24});
  statusLine->setText(QString::fromStdString(options_.runDirectoryNote));
  // The tip repeats the note in full, as the label cuts off text wider than its 522 pixels.
  statusLine->setToolTip(statusLine->text());
  clockWarning_ = placeNamed(new QLabel(QStringLiteral("提醒:您电脑时间不对,请修改正确后在下载!"), downloadPanel_), "标签10",
                             {72, 102, 400, 20});
  clockWarning_->setStyleSheet("color: #d01010;");
  clockWarning_->hide();
  auto* closeDownload = makeSmallButton("关闭2", QStringLiteral("×"), downloadPanel_);
  closeDownload->setGeometry(500, 5, 17, 17);
  closeDownload->setToolTip(QStringLiteral("关闭下载面板 (Esc); 粘贴的地址会保留"));
  connect(closeDownload, &QPushButton::clicked, downloadPanel_, &QWidget::hide);
  // A factory given in the options wins; an empty one is replaced by makeItemFetch on the window's
  // state. That default captures `this`, so it must not be called once the window is gone.
  ItemFetchFactory fetch = options_.itemFetch;
  if (!fetch) fetch = [this](ProgressRows& rows) { return makeItemFetch(state_, rows); };
  downloadPanelView_ = new DownloadPanelView(downloadPanel_, statusLine, clockWarning_, state_, desktop_, std::move(fetch));
  // The result of a run is not left under the settings, which step aside with their edits kept.
  connect(downloadPanelView_, &DownloadPanelView::summaryShown, this, [this] { settingsControls_->setPanelShown(false); });
  downloadPanel_->hide();
}

// The import's progress: the count of product lines handled above its 停止 button.
void MainWindow::buildImportPanel(QWidget* page) {
  const QRect place(305, 146, 304, 84);
  importPanel_ = makeBusyPanel("导入面板", "导入进度", place, page);
  // importPanel_ is the view, not the widget, so the frame and its label are found again by the
  // names passed above. If a name changes in one place only, findChild returns null and the next
  // line dereferences it.
  QWidget* panel = page->findChild<QFrame*>("导入面板");
  // makeBusyPanel stretched the label over the whole panel; it is cut down here to leave room for
  // the button.
  panel->findChild<QLabel*>("导入进度")->setGeometry(0, 4, place.width(), 44);
  importStopButton_ = makeCommandButton("停止导入", QStringLiteral("停止"), panel);
  // (304 - 80) / 2 = 112 centres the button. It starts at 48, where the label ends (4 + 44), and
  // ends at 76 of the panel's 84.
  importStopButton_->setGeometry((place.width() - 80) / 2, 48, 80, 28);
  importStopButton_->setToolTip(QStringLiteral("停止导入: 正在处理的商品保存后停止, 已导入的商品保留"));
}

void MainWindow::buildHelpPage(QWidget* page) {
  auto* intro = new QLabel(page);
  helpIntro_ = intro;
  intro->setObjectName("帮助说明");
  intro->setGeometry(16, 12, 756, 160);
  intro->setWordWrap(true);
  intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  intro->setText(QStringLiteral(
      "<h3>Quillmark 商品助手</h3>"
      "<p>把淘宝、天猫上已发布的宝贝复制到本机的商品库, 按分组保存, 再导出成淘宝助理可以导入的数据文件."
      " 导出时可以改写价格、库存和描述.</p>"
      "<p>第一步: 在左边的分组上点右键添加分组; 第二步: 在商品列表上点右键选择下载方式, 粘贴宝贝地址后开始下载;"
      " 第三步: 勾选商品, 点击\"导出商品文件\".</p>"));
  // Holds no web view until createHelpView adds one, which it does only when the options ask for
  // browser views.
  helpGroup_ = placeNamed(new QGroupBox(QStringLiteral("软 件 说 明"), page), "分组框4", {9, 180, 773, 252});
}

void MainWindow::buildHintPictures() {
  const char* const names[] = {"Help1", "Help2", "Help3"};
  for (int i = 0; i < 3; ++i) {
    // Children of the window rather than of a page, so they can lie over the title band and the
    // pages alike.
    hintPictures_[i] = new QLabel(this);
    hintPictures_[i]->setObjectName(names[i]);
    // The mouse must reach what lies beneath: Help2 starts at x = 400 and y = 50, while the hint
    // label runs from 368 to 492 across and 56 to 73 down. If the picture took the mouse, it would
    // cover the right part of the very label that shows it.
    hintPictures_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    hintPictures_[i]->setAttribute(Qt::WA_TranslucentBackground);
    hintPictures_[i]->setStyleSheet("background: transparent;");
    hintPictures_[i]->hide();
  }
}

// The order carries the start. The database file is written if missing before anything is loaded,
// the views are bound before the tree is filled, and the login view needs the product list view's
// action. Move a step only after checking what it reads.
void MainWindow::runCreation() {
  state_.started = true;
  startClockCheck();
  placeHintPictures();
  placeWindowAndPanels();
  // Read once and used twice: the position now, the group key only when the tree has been loaded.
  const WindowPlace lastPlace = loadWindowPlace(state_.paths.settingsFile);
  restoreWindowPosition(lastPlace);
  // The paths were filled from the program's directory before the window, so that the run
  // directory could be checked first.
  startup::writeDatabaseIfMissing(state_, desktop_);
  bindGroupTree();
  startup::loadGroupTree(state_, desktop_);
  if (startup::addDefaultGroupsIfEmpty(state_))
    showDefaultGroups();
  setWindowTitle(QString::fromUtf8(kCaption));
  startup::openProductStore(state_, desktop_);
  // Comes after the store is opened, because selecting a group lists its products.
  selectFirstGroup(lastPlace.groupKey);
  startup::loadSettings(state_, desktop_);
  if (options_.tuneProcess) trimWorkingSet();
  runComponentCheck();
  createHelpView();
  createLoginView();
  if (options_.installErrorHandler)
    installErrorHandler(desktop_);
  if (options_.tuneProcess) (void)restrictToFirstProcessor();  // a tuning: the program runs either way
}

void MainWindow::startClockCheck() {
  // The thread gets what it needs by capture and no pointer to the window, so a slow answer may
  // arrive after the window is gone; the label's guarded pointer then ignores it.
  auto warning = std::make_shared<LabelClockWarning>(clockWarning_);
  (void)startThread([address = state_.endpoints.timePage, clock = state_.clock, warning](std::intptr_t) {  // optional
    runClockCheck(address, *clock, [](const std::string& page) { return plainGet(page); }, *warning);
  }, 0);
}

void MainWindow::placeHintPictures() {
  const QRect places[] = {{50, 20, 251, 97}, {400, 50, 311, 63}, {500, 300, 229, 101}};
  const char* const pictures[] = {":/hints/help1.png", ":/hints/help2.png", ":/hints/help3.png"};
  for (int i = 0; i < 3; ++i) {
    hintPictures_[i]->setGeometry(places[i]);
    hintPictures_[i]->setPixmap(QPixmap(pictures[i]));
    hintPictures_[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Brings the picture above its siblings, such as the page widget.
    hintPictures_[i]->raise();
  }
}

void MainWindow::placeWindowAndPanels() {
  resize(kWidth, kHeight);
  layoutToSize();
  downloadPanel_->move(208, 43);
  // Only a starting place: fitSettingsPanelToRows replaces the top and the height when the
  // settings button opens the panel, and keeps x and the width.
  settingsPanel_->move(216, kSettingsPanelTop);
}

// The views follow the core's tree and list from here on; the file is bound and loaded next.
void MainWindow::bindGroupTree() {
  groupTreeView_ = new GroupTreeView(groupTree_, state_, desktop_, this);
  // listButtons_ was filled by the loop in buildDataPage, so it must have run before this.
  productListView_ = new ProductListView(productList_, listButtons_, state_, desktop_, this);
  for (QAction* action : productListView_->downloadActions()) {
    connect(action, &QAction::triggered, downloadPanelView_, &DownloadPanelView::openPanel);
    // The settings panel steps aside with its edits kept; 参数设置 shows them again.
    connect(action, &QAction::triggered, this, [this] { settingsControls_->setPanelShown(false); });
  }
  connectFirstPass(productListView_->attributeAction(), propertiesBusyPanel_, state_, desktop_);
  new ImportMenuEntry(productListView_->importAction(), importStopButton_, importPanel_, state_, desktop_, this);
  new ListingCheckMenuEntry(productListView_->listingCheckAction(), importPanel_, state_, desktop_, this);
}

void MainWindow::showDefaultGroups() { groupTreeView_->showTree(); }

// The group shown when the window last closed, while the tree still has it; else index 1, the
// item after the root: "默认分组" in a new tree. Selecting it lists its products.
void MainWindow::selectFirstGroup(const std::string& lastGroup) {
  GroupTree& tree = state_.groupTree;
  int shown = 1;
  // Index 0 is the root and is not tried. With a count of 4 and the key at index 3, the loop tests
  // 1, 2 and 3 and selects 3. An empty key skips the loop.
  for (int index = 1; !lastGroup.empty() && index < tree.count(); ++index)
    if (tree.groupKey(index) == lastGroup) {
      shown = index;
      break;
    }
  tree.select(shown);
}

void MainWindow::layoutToSize() {
  // Everything below is the design geometry plus the growth, never a change to the current value,
  // so calling this again at the same size changes nothing. A window 100 wider and 50 taller than
  // the smallest puts the close button at 883 and makes the list 709 by 430.
  const int dw = width() - kWidth;
  const int dh = height() - kHeight;
  minimizeButton_->setGeometry(741 + dw, 8, 17, 17);
  maximizeButton_->setGeometry(762 + dw, 8, 17, 17);
  closeButton_->setGeometry(783 + dw, 8, 17, 17);
  sizeGrip_->setGeometry(width() - 16, height() - 16, 16, 16);
  // Widgets made after the grip would otherwise lie above it and take its mouse events.
  sizeGrip_->raise();
  pages_->resize(788 + dw, 438 + dh);
  groupTree_->resize(167, 379 + dh);
  productList_->resize(609 + dw, 380 + dh);
  banner_->move(8, 385 + dh);
  buttonBar_->setGeometry(174, 387 + dh, 609 + dw, 44);
  helpIntro_->resize(756 + dw, helpIntro_->height());
  helpGroup_->resize(773 + dw, 252 + dh);
  // Null until createHelpView has run, and for good without browser views.
  if (helpView_) helpView_->resize(765 + dw, 230 + dh);
  // Must stay after the list's resize, since the panel is fitted to the list's new bottom edge.
  if (!settingsPanel_->isHidden()) fitSettingsPanelToRows();
}

void MainWindow::toggleMaximized() {
  if (isMaximized())
    showNormal();
  else
    showMaximized();
}

// No resize event arrives while the window is still hidden, so the widgets layoutToSize touches
// exist by the first one.
void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutToSize();
}

void MainWindow::restoreWindowPosition(const WindowPlace& place) {
  // The size it had, within the screen's room and never below the smallest.
  if (place.width && place.height) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the saved size serves as its own limit, so only the smallest size still
    // applies.
    const QSize room = screen ? screen->availableGeometry().size() : QSize(*place.width, *place.height);
    // A saved width of 5000 on a screen with 1920 free becomes 1920. The inner std::max is needed
    // for screens smaller than the window: std::clamp requires that its upper bound is not below
    // the lower one.
    resize(std::clamp(*place.width, kWidth, std::max(kWidth, room.width())),
           std::clamp(*place.height, kHeight, std::max(kHeight, room.height())));
  }
  // A place counts as on a screen when a part of the title band, where the window is dragged from,
  // shows on one.
  const auto grabbable = [this](QPoint topLeft) {
    // The band leaves out 40 pixels at the left and 80 at the right. A window 1000 wide saved at x
    // = -930 has its band from -890 to -10, so on a lone screen starting at 0 it counts as lost
    // although 70 pixels would show. It uses width(), so the size has to be restored first.
    const QRect band(topLeft + QPoint(40, 4), QSize(width() - 120, 24));
    for (const QScreen* screen : QGuiApplication::screens())
      if (screen->availableGeometry().intersects(band)) return true;
    return false;
  };
  if (place.left && grabbable(QPoint(*place.left, *place.top))) {
    move(*place.left, *place.top);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Reached when no place was saved or no screen shows the band: the window is centred on the
    // primary screen. With no screen at all it stays where it is.
    move(screen->availableGeometry().center() - rect().center());
  }
  // Set after the move and the resize, so that leaving the maximised state returns to the restored
  // place and size.
  if (place.maximized) setWindowState(windowState() | Qt::WindowMaximized);
  layoutToSize();  // a hidden window hears of its new size only once shown
}

void MainWindow::keepWindowPlace() {
  // A maximised window keeps the place and size it returns to.
  const QRect normal = isMaximized() && normalGeometry().isValid() ? normalGeometry() : geometry();
  // The group key travels with the place so that selectFirstGroup can find the group at the next
  // start.
  const WindowPlace place{normal.x(), normal.y(), state_.currentGroupKey.get(), normal.width(), normal.height(), isMaximized()};
  (void)saveWindowPlace(state_.paths.settingsFile, place);  // a convenience: the settings' own save reports a file that cannot be written
}

// One press closes one panel, tried in this order: login, settings, download, attributes. The
// settings go through closePanel, which drops unsaved edits, unlike the setPanelShown(false) used
// when the panel only steps aside. loginView_ is null without browser views.
void MainWindow::closeTopPanel() {
  if (loginView_ && loginView_->isOpen())
    loginView_->close();
  else if (!settingsPanel_->isHidden())
    settingsControls_->closePanel();
  else if (!downloadPanel_->isHidden())
    downloadPanel_->hide();
  else if (!attributePanel_->isHidden())
    attributePanel_->hide();
}

void MainWindow::runComponentCheck() {
  // The qualifier is needed: inside the class the plain name would find this member function, not
  // the free one.
  const ComponentCheckResult result = qm::runComponentCheck(libraryProbes(), desktop_);
  // The flag is only ever raised here; a passing check leaves its earlier value.
  if (result.useBuiltInPatternEngine) state_.builtInPatternEngine = true;
}

void MainWindow::createHelpView() {
  if (!options_.browserViews) return;
  // The engine starts when the help page is first shown, not with the window.
  helpView_ = placeNamed(new DeferredWebView(helpGroup_), "帮助网页", {5, 16, 765, 230});
  layoutToSize();  // the window may have opened larger
  loadWebEngineWhenPointedAt(helpPageButton_);
  const std::string page = state_.endpoints.softwareDescriptionPage();
  // An empty address selects the program's own page. The choice is remembered because
  // showHelpSection may jump to a section only on that page.
  ownHelpPage_ = page.empty();
  helpView_->setUrl(ownHelpPage_ ? QUrl(kOwnHelpPage) : QUrl(QString::fromStdString(page)));
}

// Its profile lives in the run directory: the login's lasting cookies outlive the process.
void MainWindow::createLoginView() {
  if (!options_.browserViews) return;
  // The hint's parent is the data page, which has no member of its own; the login view is given
  // the same parent.
  loginView_ = new LoginView(loginHint_->parentWidget(), loginHint_, loginDone_, state_.endpoints,
                             state_.paths.runDirectory + "browser", this);
  connect(productListView_->loginAction(), &QAction::triggered, loginView_, &LoginView::open);
  loadWebEngineWhenHighlighted(productListView_->loginAction());
}

int MainWindow::currentPage() const { return pages_->currentIndex(); }

// The button of the page in front is disabled, which marks it and leaves only the other one to
// click. The index follows the addTab order in buildFrame: 0 is the data page, 1 the help page.
void MainWindow::showDataPage() {
  helpPageButton_->setEnabled(true);
  dataPageButton_->setEnabled(false);
  pages_->setCurrentIndex(0);
}

void MainWindow::showHelpSection(const QString& section) {
  showHelpPage();
  // The maker's page has no such sections; the program's own one has.
  if (helpView_ && ownHelpPage_) helpView_->setUrl(QUrl(kOwnHelpPage + QStringLiteral("#") + section));
}

void MainWindow::showHelpPage() {
  helpPageButton_->setEnabled(false);
  dataPageButton_->setEnabled(true);
  pages_->setCurrentIndex(1);
}

// The open panel reaches from a row boundary down to the list's bottom edge, so no row shows
// cut in half below or above it.
void MainWindow::fitSettingsPanelToRows() {
  if (settingsPanel_->isHidden()) return;
  // An empty list has no row to measure, so the font's height plus 4 stands in. The loop below
  // needs a height above zero to end.
  const int rowHeight = productList_->model() && productList_->model()->rowCount() > 0
                            ? productList_->sizeHintForRow(0)
                            : productList_->fontMetrics().height() + 4;
  const int rowsTop = productList_->y() + productList_->frameWidth() + productList_->header()->height();
  const int listBottom = productList_->geometry().bottom() + 1;
  // Takes the lowest row boundary that still leaves the panel its full height. With the first row
  // at 33, rows of 20 and the list's bottom at 488, the limit is 488 - 350 = 138: top goes 33, 53
  // and on to 133, and the panel becomes 355 high. If not even one step fits, it starts at the
  // first row.
  int top = rowsTop;
  while (top + rowHeight <= listBottom - kSettingsPanelHeight) top += rowHeight;
  settingsPanel_->setGeometry(settingsPanel_->x(), top, settingsPanel_->width(), listBottom - top);
}

// With no maker's site set there is no page to open: the program's own help stands in.
void MainWindow::openMakerPage(const std::string& address) {
  if (address.empty())
    showHelpPage();
  else
    desktop_.openAddress(address);
}

// Each move inside the area starts the 100 ms timer afresh, so it first ticks when the mouse has
// rested or left, and onHintTimerTick then looks where it is.
void MainWindow::onHintLabelMouseMove(int x, int y) {
  const bool inside = insideHintArea(x, y);
  setHintPicturesVisible(inside);
  if (inside)
    hintTimer_->start(100);
  else
    hintTimer_->stop();
}

// A mouse that leaves the label quickly may send no move from outside the area, which would leave
// the pictures up. The timer therefore asks for the position itself until the mouse is out.
void MainWindow::onHintTimerTick() {
  const QPoint mouse = QCursor::pos();
  // Turns the screen position into the label's own coordinates; two subtractions are enough
  // because the label is a direct child of a window without a frame. With the mouse at 530, the
  // window at 100 and the label at 368, x is 62, which is inside.
  const int x = mouse.x() - geometry().left() - hintLabel_->geometry().left();
  const int y = mouse.y() - geometry().top() - hintLabel_->geometry().top();
  if (!insideHintArea(x, y)) {
    setHintPicturesVisible(false);
    hintTimer_->stop();
  }
}

// The three pictures are switched together, so the first answers for all.
bool MainWindow::hintPicturesShown() const { return !hintPictures_[0]->isHidden(); }

void MainWindow::setHintPicturesVisible(bool visible) {
  for (QLabel* picture : hintPictures_) {
    picture->setVisible(visible);
    if (visible) picture->raise();
  }
}

// Gives settleLongJobs what the window has to contribute: a way to end the download run, and event
// handling in slices of up to 10 ms while it waits. A false result makes closeEvent keep the
// window open.
bool MainWindow::settleRunningWork() {
  return settleLongJobs(state_.jobs, desktop_,
                        {.endDownload = [this](bool keepFetched) { downloadPanelView_->shutdown(keepFetched); },
                         // a stopped routine may still wait for a call of this thread
                         .whileWaiting = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }});
}

void MainWindow::runClosingSteps() {
  if (closed_) return;
  // Set before the steps rather than after them, so a second call made while they run returns at
  // once.
  closed_ = true;
  hintTimer_->stop();
  downloadPanelView_->shutdown(false);  // a run still going writes to the panel: it ends first
  desktop_.openAddress(state_.endpoints.makerExitPage());
  startup::saveGroupTree(state_, desktop_);
  startup::closeProductStore(state_);
  keepWindowPlace();
  // The last argument tells whether the settings panel is still open, so no earlier step may hide
  // it.
  startup::saveSettings(state_, desktop_, !settingsPanel_->isHidden());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Work still running is the seller's to keep or drop, as with its own stop button.
  if (!closed_ && !settleRunningWork()) {
    // An ignored close event leaves the window open, and none of the closing steps has run.
    event->ignore();
    return;
  }
  runClosingSteps();
  event->accept();
}

bool MainWindow::event(QEvent* event) {
  // The flag limits this to the first activation; later ones go straight to QWidget::event.
  if (event->type() == QEvent::WindowActivate && !firstActivationSeen_) {
    firstActivationSeen_ = true;
    productList_->hide();  // forces the list to redraw once it is on screen
    productList_->show();
  }
  return QWidget::event(event);
}

void MainWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient band(0, 0, 0, kTitleBandHeight);
  band.setColorAt(0, QColor("#2f6fbf"));
  band.setColorAt(1, QColor("#9cc5f0"));
  painter.fillRect(QRect(0, 0, width(), kTitleBandHeight), band);
  painter.fillRect(QRect(0, kTitleBandHeight, width(), height() - kTitleBandHeight), QColor("#eaf2fb"));
  painter.setPen(QColor("#1d4f8c"));
  // A one-pixel pen draws one pixel beyond the rectangle's width and height. At a width of 800 the
  // adjusted rectangle is 799 wide and its right line falls on column 799, the last one;
  // unadjusted, it would fall outside the window.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(26);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(24, 40, 330, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillmark 商品助手"));
}

// The window has no system frame: dragging its title band moves it.
void MainWindow::mousePressEvent(QMouseEvent* event) {
  // Keeps where in the window the mouse took hold. A press at (300, 220) on a window at (100, 200)
  // gives (200, 20), and moving the mouse to (350, 260) then puts the window at (150, 240). A null
  // offset means that no drag is under way.
  if (event->button() == Qt::LeftButton && event->position().y() < kTitleBandHeight)
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  else
    dragOffset_ = {};
  QWidget::mousePressEvent(event);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < kTitleBandHeight) toggleMaximized();
  QWidget::mouseDoubleClickEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  // The button must be held, the press must have begun in the band, and a maximised window stays
  // put.
  if ((event->buttons() & Qt::LeftButton) && !dragOffset_.isNull() && !isMaximized())
    move(event->globalPosition().toPoint() - dragOffset_);
  QWidget::mouseMoveEvent(event);
}

}  // namespace qm
