#pragma once
// The program's one top-level window: its own frame and buttons, the page switch, the data page
// with the group tree, the product list and their panels, and the help page.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/process_state.h"
#include "ui/productlist/product_list_view.h"
#include "base/desktop.h"
#include "ui/download/download_panel_view.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace qm {

class GroupTreeView;
struct WindowPlace;
class LinkLabel;
class BusyPanelView;
class LoginView;
class ProductListView;
class SettingsPanel;

struct MainWindowOptions {
  bool browserViews = true;        // the help page's and the login's web views
  bool tuneProcess = true;         // working set and processor affinity
  bool installErrorHandler = true;
  // The item fetch of the download runs; the process's own (makeItemFetch) when not given.
  ItemFetchFactory itemFetch;
  // Which folder holds the data: the download panel's status line until a run writes there, and
  // the line's tooltip for good.
  std::string runDirectoryNote;
};

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 810;
  static constexpr int kHeight = 550;

  MainWindow(ProcessState& state, Desktop& desktop, MainWindowOptions options = {});
  ~MainWindow() override;

  // The page shown: 0 the data page, 1 the help page.
  int currentPage() const;
  void showDataPage();
  void showHelpPage();
  // The help page at one of its sections (an anchor of the program's own page).
  void showHelpSection(const QString& section);
  // The hint rule for a mouse at x, y over "不会使用请点击这里."
  void onHintLabelMouseMove(int x, int y);
  bool hintPicturesShown() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildFrame();
  void buildDataPage(QWidget* page);
  void buildPanels(QWidget* page);
  void buildDownloadPanel(QWidget* page);
  void buildImportPanel(QWidget* page);
  void buildHelpPage(QWidget* page);
  void buildHintPictures();
  void buildShortcuts();
  // Places what grows with the window: the list and the tree take the room beyond the smallest
  // size, the buttons of the frame stay in its top right corner.
  void layoutToSize();
  void toggleMaximized();

  // Window creation, in its fixed order.
  void runCreation();
  void startClockCheck();
  void placeHintPictures();
  void placeWindowAndPanels();
  void bindGroupTree();
  void showDefaultGroups();
  void selectFirstGroup(const std::string& lastGroup);
  void runComponentCheck();
  void createHelpView();
  void createLoginView();

  // Esc: the login view, else the panel on top of the list.
  void closeTopPanel();
  // The window opens where it was last closed, or centred when that place is on no screen.
  void restoreWindowPosition(const WindowPlace& place);
  void keepWindowPlace();
  void openMakerPage(const std::string& address);
  void fitSettingsPanelToRows();
  void runClosingSteps();
  // Asks what becomes of the long jobs still running and winds them down as answered. False when
  // the seller chose not to close after all.
  bool settleRunningWork();
  void onHintTimerTick();
  void setHintPicturesVisible(bool visible);

  ProcessState& state_;
  Desktop& desktop_;
  MainWindowOptions options_;
  bool closed_ = false;
  bool firstActivationSeen_ = false;
  QPoint dragOffset_;

  QTabWidget* pages_ = nullptr;
  QPushButton* minimizeButton_ = nullptr;
  QPushButton* maximizeButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QWidget* sizeGrip_ = nullptr;
  QWidget* banner_ = nullptr;
  QWidget* buttonBar_ = nullptr;
  QLabel* helpIntro_ = nullptr;
  QPushButton* dataPageButton_ = nullptr;
  QPushButton* helpPageButton_ = nullptr;
  LinkLabel* hintLabel_ = nullptr;
  QTimer* hintTimer_ = nullptr;
  QLabel* hintPictures_[3] = {nullptr, nullptr, nullptr};
  QTreeView* groupTree_ = nullptr;
  QTreeView* productList_ = nullptr;
  GroupTreeView* groupTreeView_ = nullptr;
  ProductListView* productListView_ = nullptr;
  ProductListButtons listButtons_;
  QPushButton* clearAllButton_ = nullptr;
  QPushButton* settingsButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* attributesButton_ = nullptr;
  QFrame* downloadPanel_ = nullptr;
  DownloadPanelView* downloadPanelView_ = nullptr;
  QLabel* clockWarning_ = nullptr;
  QGroupBox* settingsPanel_ = nullptr;
  SettingsPanel* settingsControls_ = nullptr;
  QFrame* attributePanel_ = nullptr;
  QGroupBox* helpGroup_ = nullptr;
  class DeferredWebView* helpView_ = nullptr;
  bool ownHelpPage_ = false;  // the help view shows the program's own page, not the maker's
  QLabel* loginHint_ = nullptr;
  LinkLabel* loginDone_ = nullptr;
  LoginView* loginView_ = nullptr;
  std::shared_ptr<BusyPanelView> propertiesBusyPanel_;
  std::shared_ptr<BusyPanelView> importPanel_;
  QPushButton* importStopButton_ = nullptr;
};

}  // namespace qm
