/*
 * Shows the shared GroupTree in a QTreeView and turns clicks, edits and menu choices into calls on
 * the tree or on GroupCommands. The model stores no groups: it reads the tree on demand, listens
 * to it and passes its notices on as signals for the view. Selection runs both ways, from
 * currentChanged to tree_.select and from groupSelected to showSelection, which stops once the
 * view already agrees.
 */
#include "ui/groups/group_tree_view.h"

#include <QFont>
#include <QMenu>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

namespace qm {

// The tree is given a pointer to this model, which the destructor takes back, so the tree must
// outlive the model.
GroupTreeModel::GroupTreeModel(GroupTree& tree, GroupCommands& commands, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree), commands_(commands) {
  tree_.addListener(this);
}

GroupTreeModel::~GroupTreeModel() { tree_.removeListener(this); }

// An index carries its item number as internal id. An invalid index, which Qt uses for the
// invisible top, becomes -1.
int GroupTreeModel::itemOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<int>(index.internalId()) : -1;
}

QModelIndex GroupTreeModel::indexOf(int item) const {
  if (item < 0 || item >= tree_.count()) return {};
  return createIndex(tree_.row(item), 0, static_cast<quintptr>(item));
}

QModelIndex GroupTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const std::vector<int>& children = tree_.children(itemOf(parent));
  if (column != 0 || row < 0 || row >= static_cast<int>(children.size())) return {};
  return createIndex(row, 0, static_cast<quintptr>(children[static_cast<std::size_t>(row)]));
}

QModelIndex GroupTreeModel::parent(const QModelIndex& child) const { return indexOf(tree_.parent(itemOf(child))); }

int GroupTreeModel::rowCount(const QModelIndex& parent) const {
  // By Qt's convention only column 0 has children.
  if (parent.column() > 0) return 0;
  return static_cast<int>(tree_.children(itemOf(parent)).size());
}

int GroupTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant GroupTreeModel::data(const QModelIndex& index, int role) const {
  const int item = itemOf(index);
  if (item < 0 || item >= tree_.count()) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(tree_.item(item).name);
  if (role == Qt::FontRole && tree_.item(item).bold) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  return {};
}

bool GroupTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole) return false;
  // The result tells Qt whether the edit was taken; dataChanged is emitted from groupRenamed, not
  // here.
  return commands_.finishNameEdit(itemOf(index), value.toString().toStdString());
}

Qt::ItemFlags GroupTreeModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractItemModel::flags(index);
  // The test `> 0` leaves out the root, item 0, and also the -1 of an invalid index.
  if (itemOf(index) > 0 && commands_.nameEditAllowed()) flags |= Qt::ItemIsEditable;  // never the root
  return flags;
}

void GroupTreeModel::groupsChanged() {
  beginResetModel();
  endResetModel();
  // A reset makes the view forget its expanded and current items, so this signal must follow it
  // for showTree to restore them.
  emit treeReplaced();
}

void GroupTreeModel::groupRenamed(int item) {
  const QModelIndex index = indexOf(item);
  emit dataChanged(index, index);
}

void GroupTreeModel::groupSelected(int item) { emit selectionMoved(item); }

void GroupTreeModel::nameEditRequested(int item) { emit editRequested(item); }

GroupTreeView::GroupTreeView(QTreeView* view, ProcessState& state, Desktop& desktop, QObject* parent)
    : QObject(parent),
      view_(view),
      tree_(state.groupTree),
      commands_(std::make_unique<GroupCommands>(groupCommandTargets(state), desktop)),
      model_(new GroupTreeModel(tree_, *commands_, this)),
      menu_(new QMenu(view)) {
  view_->setModel(model_);
  view_->setHeaderHidden(true);
  // F2 and 修改分组 rename; a click on the selected group only selects it.
  view_->setEditTriggers(QAbstractItemView::EditKeyPressed);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);

  menu_->setObjectName("树型框菜单");
  connect(menu_->addAction(QStringLiteral("添加分组")), &QAction::triggered, this, [this] { commands_->addGroup(); });
  deleteAction_ = menu_->addAction(QStringLiteral("删除分组"));
  connect(deleteAction_, &QAction::triggered, this, [this] { commands_->deleteGroup(); });
  menu_->addSeparator();
  renameAction_ = menu_->addAction(QStringLiteral("修改分组"));
  connect(renameAction_, &QAction::triggered, this, [this] { commands_->renameGroup(); });

  connect(model_, &GroupTreeModel::treeReplaced, this, &GroupTreeView::showTree);
  connect(model_, &GroupTreeModel::selectionMoved, this, &GroupTreeView::showSelection);
  // Deferred: a name refused while its editor closes reopens it once the editor is gone.
  connect(model_, &GroupTreeModel::editRequested, this, [this](int item) {
    // Captures the item number and not an index, because a model reset before the timer fires
    // would make the index stale.
    QTimer::singleShot(0, view_, [this, item] {
      const QModelIndex index = model_->indexOf(item);
      view_->scrollTo(index);
      view_->edit(index);
    });
  });
  // Connected after setModel, which gives the view a new selection model.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    const int wanted = model_->itemOf(current);
    // The tree has the last word: the selection is read back and compared with the one wanted. A
    // current index that became invalid gives -1 and brings no tooltip.
    tree_.select(wanted);
    // Held by a run: the tree went back, and the seller is told why.
    if (tree_.selected() != wanted && wanted >= 0)
      QToolTip::showText(view_->mapToGlobal(view_->visualRect(model_->indexOf(tree_.selected())).center()),
                         QString::fromUtf8(kGroupHeldDuringRun), view_);
  });
  // The expanded state is kept in the tree as well, since the view's own is lost at each reset.
  connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& index) { tree_.setExpanded(model_->itemOf(index), true); });
  connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& index) { tree_.setExpanded(model_->itemOf(index), false); });
  connect(view_, &QWidget::customContextMenuRequested, this, &GroupTreeView::openMenu);
  showTree();
}

// Only opens items, which is enough because a reset leaves them all collapsed. The selection is
// set last.
void GroupTreeView::showTree() {
  for (int item = 0; item < tree_.count(); ++item)
    if (tree_.item(item).expanded) view_->setExpanded(model_->indexOf(item), true);
  showSelection(tree_.selected());
}

void GroupTreeView::showSelection(int item) {
  const QModelIndex index = model_->indexOf(item);
  // The current item may stand unselected (after the tree was read in): it must show selected too.
  if (view_->currentIndex() == index && view_->selectionModel()->isSelected(index)) return;
  view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// A right click on an item selects it first (listing its products), then opens the menu.
void GroupTreeView::openMenu(const QPoint& position) {
  const QModelIndex index = view_->indexAt(position);
  if (!index.isValid()) return;
  tree_.select(model_->itemOf(index));
  // The root is neither deleted nor renamed: the menu says so instead of doing nothing.
  const bool groupCommandsApply = commands_->nameEditAllowed();
  deleteAction_->setEnabled(groupCommandsApply);
  renameAction_->setEnabled(groupCommandsApply);
  // The position is relative to the viewport, not to the whole view, and has to be mapped from
  // there.
  menu_->popup(view_->viewport()->mapToGlobal(position));
}

}  // namespace qm
