/*
 * Shows the core product list in a tree view and turns clicks, keys and menu entries into list
 * commands. The model displays a shared snapshot of the rows, shown_; when the core replaces its
 * rows, a call posted to the interface thread swaps the snapshot inside a model reset. The view
 * hooks that reset to restore the scroll position and the sort arrow. Bulk check changes go
 * straight to the core without a model signal, so showChecks() must follow them. Fills started on
 * the interface thread run on a helper thread beside a nested event loop.
 */
#include "ui/productlist/product_list_view.h"

#include "textutil/text_cleanup.h"

#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QMenu>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QThread>
#include <QToolTip>
#include <QTreeView>
#include <thread>

#include "ui/common/qt_interface_thread.h"
#include "package/import_run.h"
#include "product/record_reading.h"
#include "ui/productlist/advanced_check_dialog.h"
#include "ui/productlist/product_view_dialog.h"
#include "app/command_wiring.h"

namespace qm {
namespace {

// The order matters: the values index the column widths, and alignment centres everything from
// kPriceColumn on.
enum Column { kCheckColumn, kTitleColumn, kPriceColumn, kAttributesColumn };

// Indexed by the hasAttributes flag: false picks the first text, true the second.
const char* const kAttributesShown[] = {"无属性", "有属性"};

// A title too long for its column shows whole as a tooltip; one that fits shows none.
class CutTitleTips : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip || index.column() != kTitleColumn)
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString title = index.data(Qt::DisplayRole).toString();
    // sizeHint is the width the whole title needs: 300 in a cell of 250 shows the tip, 200 hides
    // any tip left from another row.
    if (sizeHint(option, index).width() > option.rect.width())
      QToolTip::showText(event->globalPos(), title, view, option.rect);
    else
      QToolTip::hideText();
    return true;
  }
};

}  // namespace

// Takes the present rows as the first snapshot and registers as the list's listener. The
// destructor unregisters, so the list must outlive the model.
ProductListModel::ProductListModel(ProductList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), shown_(list.rows()) {
  list_.setListener(this);
}

ProductListModel::~ProductListModel() { list_.setListener(nullptr); }

// The call may come from a worker, such as the helper in runBesideEventLoop, while a model may
// only be reset on its own thread; hence the post. The QPointer makes a post that arrives after
// the model's end do nothing.
void ProductListModel::rowsReplaced() {
  postToInterfaceThread([model = QPointer<ProductListModel>(this)] {
    if (model) model->showCurrentRows();
  });
}

// False between a replacement in the core and the refresh that shows it.
bool ProductListModel::current() const { return shown_ == list_.rows(); }

void ProductListModel::showCurrentRows() {
  std::shared_ptr<ProductRows> newest = list_.rows();
  // One replacement can ask for this twice, directly after a fill and through the posted call; the
  // second finds the same pointer and causes no further reset.
  if (newest == shown_) return;
  // Worked out while shown_ still holds the old rows. The old scroll position only makes sense for
  // the same group in the same order.
  keptPlace_ = newest->sameGroupAs(*shown_) && newest->filter().order == shown_->filter().order;
  beginResetModel();
  shown_ = std::move(newest);
  // Row numbers of the old snapshot mean nothing in the new one. Qt drops the highlight on a reset
  // without emitting selectionChanged, so the core has to be told here.
  list_.setSelectedRow(-1);
  endResetModel();
  emit headerDataChanged(Qt::Horizontal, kTitleColumn, kTitleColumn);
}

void ProductListModel::showChecks() {
  // With no rows the last index would be row -1, which is not a valid range.
  if (shown_->size() > 0) emit dataChanged(index(0, kCheckColumn), index(rowCount() - 1, kCheckColumn), {Qt::CheckStateRole});
}

int ProductListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row of this flat table, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(shown_->size());
}

int ProductListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= shown_->size()) return {};
  const auto r = static_cast<std::size_t>(index.row());
  const ProductRow& row = shown_->row(r);
  switch (role) {
    case Qt::DisplayRole:
      // A title imported or stored with entity references reads as the seller wrote it.
      if (index.column() == kTitleColumn) return QString::fromStdString(decodeEntities(row.title));
      if (index.column() == kPriceColumn) return QString::fromStdString(row.price);
      if (index.column() == kAttributesColumn) return QString::fromUtf8(kAttributesShown[row.hasAttributes]);
      return {};
    case Qt::CheckStateRole:
      if (index.column() == kCheckColumn) return shown_->checked(r) ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::TextAlignmentRole:
      return index.column() >= kPriceColumn ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

bool ProductListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || index.column() != kCheckColumn || !index.isValid()) return false;
  // Writes into the snapshot itself, which the core shares, so the commands see the tick without a
  // copy back.
  shown_->setChecked(static_cast<std::size_t>(index.row()), value.toInt() == Qt::Checked);
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags ProductListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.column() == kCheckColumn) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant ProductListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::TextAlignmentRole) return section >= kPriceColumn ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (section) {
    case kTitleColumn: return QString::fromStdString(shown_->titleCaption());
    case kPriceColumn: return QStringLiteral("商品价格");
    case kAttributesColumn: return QStringLiteral("商品属性");
    default: return QString();
  }
}

// Returns only when the work is done, on either path. On the interface thread the nested loop
// keeps delivering events meanwhile, clicks included, so callers must expect other handlers to run
// before this returns.
void runBesideEventLoop(const std::function<void()>& work) {
  if (QThread::currentThread() != qApp->thread()) {
    work();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QEventLoop loop;
  std::thread helper([&] {
    work();
    // Queued, so that work finishing before exec() begins still ends the loop: the event waits
    // until the loop runs, whereas a direct quit() would be lost.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  // The helper uses the loop and the work by reference, so it must have ended before either goes
  // away.
  helper.join();
  QApplication::restoreOverrideCursor();
}

ProductListView::ProductListView(QTreeView* view, const ProductListButtons& buttons, ProcessState& state, Desktop& desktop, QWidget* window)
    : QObject(window),
      view_(view),
      state_(state),
      desktop_(desktop),
      window_(window),
      model_(new ProductListModel(state.productList, this)),
      commands_(std::make_unique<ProductListCommands>(productListCommands(state, desktop))),
      menu_(new QMenu(view)) {
  view_->setModel(model_);
  view_->setRootIsDecorated(false);
  view_->setUniformRowHeights(true);
  view_->setSortingEnabled(false);  // a header click refills in the database's order instead
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QHeaderView* header = view_->header();
  header->setStretchLastSection(false);
  header->setSectionsClickable(true);
  header->setSectionsMovable(false);
  // Set before the widths, since the style's own minimum could otherwise widen the check column.
  header->setMinimumSectionSize(kColumnWidths[kCheckColumn]);
  for (int column = 0; column < ProductListModel::kColumnCount; ++column) view_->setColumnWidth(column, kColumnWidths[column]);
  // A view does not take ownership of its delegate, so the parent sees to its deletion.
  view_->setItemDelegate(new CutTitleTips(view_));
  // The arrow marks the order of the rows shown; a fill in stored order shows none.
  header->setSortIndicatorShown(true);
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { scrollBeforeReset_ = view_->verticalScrollBar()->value(); });
  // setModel() connected the view's own reset earlier and Qt calls slots in connection order, so
  // the scroll value set here is not undone by it.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    showSortIndicator();
    if (!model_->lastReplacementKeptPlace()) return;
    view_->doItemsLayout();  // the scroll range follows the new rows first
    view_->verticalScrollBar()->setValue(scrollBeforeReset_);
  });
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
    if (state_.productList.sortByColumn(column, state_.currentGroupKey.get())) model_->showCurrentRows();
    showSortIndicator();  // also undoes the header's own flip on a column that does not sort
  });
  showSortIndicator();
  // The selected row is the highlighted one; Qt's current index moves without highlighting (focus).
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList highlighted = view_->selectionModel()->selectedRows();
    state_.productList.setSelectedRow(highlighted.isEmpty() ? -1 : highlighted.first().row());
  });
  // After a fill on the interface thread the new rows are shown before the caller continues,
  // without waiting for the posted refresh. On other threads that post does the job.
  state_.productList.setFillRunner([model = QPointer<ProductListModel>(model_)](const std::function<void()>& work) {
    runBesideEventLoop(work);
    if (model && QThread::currentThread() == model->thread()) model->showCurrentRows();
  });
  view_->installEventFilter(this);
  connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { openProductView(index.row()); });
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) { menu_->popup(view_->viewport()->mapToGlobal(position)); });
  buildMenu();
  connectButtons(buttons);
}

// The list belongs to the process state, which outlives the window, so the runner is withdrawn
// here.
ProductListView::~ProductListView() { state_.productList.setFillRunner(nullptr); }

// Follows the rows shown and not the last click, so the arrow never promises an order the rows
// lack. Column -1 removes it.
void ProductListView::showSortIndicator() {
  int column = -1;
  Qt::SortOrder direction = Qt::AscendingOrder;
  switch (model_->shownRows().filter().order) {
    case ProductOrder::TitleAscending: column = kTitleColumn; break;
    case ProductOrder::TitleDescending: column = kTitleColumn; direction = Qt::DescendingOrder; break;
    case ProductOrder::PriceAscending: column = kPriceColumn; break;
    case ProductOrder::PriceDescending: column = kPriceColumn; direction = Qt::DescendingOrder; break;
    case ProductOrder::Stored: break;
  }
  view_->header()->setSortIndicator(column, direction);
}

// Entries of later features are present and do nothing until those features connect them.
void ProductListView::buildMenu() {
  menu_->setObjectName("列表框菜单");
  auto add = [this](const char* caption, auto command) {
    QAction* action = menu_->addAction(QString::fromUtf8(caption));
    // Entries are found by this name: connectAttributeCompletion looks up "补全商品属性", so changing a
    // caption here means changing the lookup too.
    action->setObjectName(QString::fromUtf8(caption));
    connect(action, &QAction::triggered, this, command);
    return action;
  };
  auto nothing = [] {};
  add("查看选定商品", [this] { commands_->viewSelectedItemPage(); });
  add("删除选定商品", [this] { commands_->deleteSelectedProduct(); });
  add("去重复勾选商品", [this] { commands_->deleteDuplicateCheckedProducts(); });
  add("复制勾选商品连接", [this] { commands_->copyCheckedItemAddresses(); });
  menu_->addSeparator();
  // The order counts, as the tooltips below address the first two entries by position.
  for (const char* caption : {"按店铺搜索商品", "按类目搜索商品", "按商品地址搜索"})
    downloadActions_.push_back(add(caption, nothing));
  // Shops and categories are not searched: those two entries open the address download as well.
  downloadActions_[0]->setToolTip(QStringLiteral("暂不支持: 按店铺搜索, 打开按商品地址下载"));
  downloadActions_[1]->setToolTip(QStringLiteral("暂不支持: 按类目搜索, 打开按商品地址下载"));
  importAction_ = add(kImportPackageCaption, nothing);
  importAction_->setToolTip(QStringLiteral("把淘宝助理导出的数据包 (.csv 和同名图片文件夹) 导入当前分组"));
  listingCheckAction_ = add("发布前检查", nothing);
  listingCheckAction_->setToolTip(QStringLiteral("按导出时的设置检查勾选的商品: 违禁词、标题长度、描述中的联系方式、SKU 合计、重复铺货"));
  menu_->setToolTipsVisible(true);
  menu_->addSeparator();
  add("勾选所有商品", [this] { setAllChecked(true); });
  add("高级勾选商品", [this] { openAdvancedCheck(); });
  add("取消所有勾选", [this] { setAllChecked(false); });
  add("删除勾选商品", [this] { deleteCheckedOnItsOwnThread(); });
  menu_->addSeparator();
  loginAction_ = add("登陆淘宝帐号", nothing);
  attributeAction_ = add("补全商品属性", nothing);
}

// A null button is simply left unconnected. The buttons do the same as their menu counterparts.
void ProductListView::connectButtons(const ProductListButtons& buttons) {
  if (buttons.checkAll) connect(buttons.checkAll, &QPushButton::clicked, this, [this] { setAllChecked(true); });
  if (buttons.checkNone) connect(buttons.checkNone, &QPushButton::clicked, this, [this] { setAllChecked(false); });
  if (buttons.deleteChecked)
    connect(buttons.deleteChecked, &QPushButton::clicked, this, &ProductListView::deleteCheckedOnItsOwnThread);
}

void ProductListView::setAllChecked(bool checked) {
  state_.productList.setAllChecked(checked);
  // The core changed the rows directly, so the model has to announce the new ticks for the view to
  // repaint.
  model_->showChecks();
}

// The thread makes its own commands from the state and the desktop and never touches this view, so
// it may outlast the view but not those two.
void ProductListView::deleteCheckedOnItsOwnThread() {
  // Without a thread the click does nothing and every product stays.
  (void)startThread([&state = state_, &desktop = desktop_](std::intptr_t) { productListCommands(state, desktop).deleteCheckedProducts(); }, 0);
}

void ProductListView::refresh() { productListCommands(state_, desktop_).refill(); }

bool ProductListView::handleKey(const QKeyEvent& key) {
  // Keypad keys carry their own modifier; dropping it lets the keypad's Enter count as unmodified.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  // Tested before the modifier check, which would turn away Ctrl+A. Other combinations, such as
  // Shift+Delete, are left to the view.
  if (key.matches(QKeySequence::SelectAll)) {
    setAllChecked(true);
  } else if (modifiers != Qt::NoModifier) {
    return false;
  } else if (key.key() == Qt::Key_Space) {
    toggleHighlightedRows();
  } else if (key.key() == Qt::Key_Delete) {
    deleteCheckedOnItsOwnThread();
  } else if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    if (view_->currentIndex().isValid()) openProductView(view_->currentIndex().row());
  } else {
    return false;
  }
  return true;
}

bool ProductListView::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the key, so the view's own handling, such as its toggling on Space,
  // does not act a second time.
  if (watched == view_ && event->type() == QEvent::KeyPress && handleKey(*static_cast<QKeyEvent*>(event))) return true;
  return QObject::eventFilter(watched, event);
}

// Ticks every highlighted row unless all are ticked already, in which case it clears them. A mix
// of ticked and unticked rows thus becomes all ticked first; a single row simply flips.
void ProductListView::toggleHighlightedRows() {
  const QModelIndexList highlighted = view_->selectionModel()->selectedRows();
  if (highlighted.isEmpty()) return;
  bool allTicked = true;
  for (const QModelIndex& index : highlighted)
    if (model_->index(index.row(), 0).data(Qt::CheckStateRole).toInt() != Qt::Checked) allTicked = false;
  for (const QModelIndex& index : highlighted)
    model_->setData(model_->index(index.row(), 0), allTicked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void ProductListView::openProductView(int row) {
  // Taken from the snapshot on screen and not from the core's newest rows, so the row number means
  // the product the user saw.
  const ProductRows& rows = model_->shownRows();
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
  const std::optional<ProductRecord> record = readExportRecord(state_.productStore, rows.data().numbers[static_cast<std::size_t>(row)], true);
  if (!record) return;  // deleted meanwhile
  // Rows filled without a group in their filter fall back to the current group for the picture
  // folder.
  const std::string groupKey = rows.filter().groupKey.value_or(state_.currentGroupKey.get());
  auto* dialog = new ProductViewDialog(*record, state_.paths.groupPictureFolder(groupKey), state_.paths, window_);
  // show() returns at once and nobody keeps the pointer, so the dialog deletes itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
}

void ProductListView::openAdvancedCheck() {
  AdvancedCheckDialog dialog(state_.productList, desktop_, window_);
  dialog.exec();
  // The dialog works on the core list, not on the model. Repainting after a cancel as well does no
  // harm.
  model_->showChecks();
}

}  // namespace qm
