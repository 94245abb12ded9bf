#pragma once
// The product list on the data page (超级列表框1): the core ProductList shown through a table
// model with check boxes, header clicks that sort, the buttons of the button bar and the popup
// menu "列表框菜单". Fills started on the interface thread run beside its event loop, so a large
// group never freezes the window.
#include <QAbstractTableModel>
#include <QAction>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "base/desktop.h"
#include "app/process_state.h"
#include "productlist/product_list.h"

class QMenu;
class QPushButton;
class QKeyEvent;
class QTreeView;

namespace qm {

class ProductListModel : public QAbstractTableModel, public ProductListListener {
  Q_OBJECT
 public:
  static constexpr int kColumnCount = 4;

  ProductListModel(ProductList& list, QObject* parent);
  ~ProductListModel() override;

  // Takes the list's newest rows when they differ from the ones shown.
  void showCurrentRows();
  // Shows check boxes changed by a command.
  void showChecks();
  // True when what is shown is the list's newest fill.
  bool current() const;
  // The fill shown.
  const ProductRows& shownRows() const { return *shown_; }
  // True when the last replacement showed the same group in the same order (a refill after a
  // delete or a download): the view keeps its place then.
  bool lastReplacementKeptPlace() const { return keptPlace_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void rowsReplaced() override;  // any thread

 private:
  ProductList& list_;
  std::shared_ptr<ProductRows> shown_;
  bool keptPlace_ = false;
};

// Runs `work` on a helper thread while the interface thread goes on with its events, with the
// wait cursor; on any other thread it simply runs it.
void runBesideEventLoop(const std::function<void()>& work);

// The button bar's buttons that act on the list; any may be null.
struct ProductListButtons {
  QPushButton* checkAll = nullptr;
  QPushButton* checkNone = nullptr;
  QPushButton* deleteChecked = nullptr;
};

class ProductListView : public QObject {
  Q_OBJECT
 public:
  static constexpr int kColumnWidths[ProductListModel::kColumnCount] = {20, 400, 80, 80};

  ProductListView(QTreeView* view, const ProductListButtons& buttons, ProcessState& state, Desktop& desktop, QWidget* window);
  ~ProductListView() override;

  QMenu* menu() const { return menu_; }
  // The three entries that open the download panel; the window connects them.
  const std::vector<QAction*>& downloadActions() const { return downloadActions_; }
  // "登陆淘宝帐号" and "补全商品属性", which the window connects to the login and the first pass.
  QAction* loginAction() const { return loginAction_; }
  QAction* attributeAction() const { return attributeAction_; }
  // "导入淘宝助理数据包", which the window connects to the import.
  QAction* importAction() const { return importAction_; }
  // "发布前检查", connected by the export's window part.
  QAction* listingCheckAction() const { return listingCheckAction_; }
  ProductListModel* model() const { return model_; }
  // F5: the group's products read again, in the order shown.
  void refresh();

 private:
  void buildMenu();
  void showSortIndicator();
  void connectButtons(const ProductListButtons& buttons);
  void setAllChecked(bool checked);
  void deleteCheckedOnItsOwnThread();
  void openAdvancedCheck();
  // The copy of the product in `row` as it will be exported, in a window of its own.
  void openProductView(int row);
  // Space ticks the highlighted rows, or unticks them when all are ticked already.
  void toggleHighlightedRows();
  // The list's keys: Space, Ctrl+A (tick all), Delete (delete the ticked ones, after asking),
  // Enter (the product view of the current row). True when the key was one of them.
  bool handleKey(const QKeyEvent& key);
  bool eventFilter(QObject* watched, QEvent* event) override;

  QTreeView* view_;
  ProcessState& state_;
  Desktop& desktop_;
  QWidget* window_;
  ProductListModel* model_;
  std::unique_ptr<class ProductListCommands> commands_;
  QMenu* menu_;
  std::vector<QAction*> downloadActions_;
  QAction* loginAction_ = nullptr;
  QAction* attributeAction_ = nullptr;
  QAction* importAction_ = nullptr;
  QAction* listingCheckAction_ = nullptr;
  int scrollBeforeReset_ = 0;
};

}  // namespace qm
