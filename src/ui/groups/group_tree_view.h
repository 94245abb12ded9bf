#pragma once
// The group tree on the data page (树型框1): shows the core GroupTree through a model, keeps the
// tree's selection and expansion in step with it, edits names in place and offers the popup
// menu "树型框菜单". The commands themselves are the core's GroupCommands.
#include <QAbstractItemModel>
#include <QObject>
#include <memory>

#include "app/command_wiring.h"

class QAction;
class QMenu;
class QTreeView;

namespace qm {

class GroupTreeModel : public QAbstractItemModel, public GroupTreeListener {
  Q_OBJECT
 public:
  GroupTreeModel(GroupTree& tree, GroupCommands& commands, QObject* parent);
  ~GroupTreeModel() override;

  QModelIndex indexOf(int item) const;
  int itemOf(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void groupsChanged() override;
  void groupRenamed(int item) override;
  void groupSelected(int item) override;
  void nameEditRequested(int item) override;

 signals:
  void treeReplaced();
  void selectionMoved(int item);
  void editRequested(int item);

 private:
  GroupTree& tree_;
  GroupCommands& commands_;
};

class GroupTreeView : public QObject {
  Q_OBJECT
 public:
  GroupTreeView(QTreeView* view, ProcessState& state, Desktop& desktop, QObject* parent);

  QMenu* menu() const { return menu_; }
  GroupCommands& commands() { return *commands_; }
  // Shows the tree again with the items' expansion and the selection.
  void showTree();

 private:
  void showSelection(int item);
  void openMenu(const QPoint& position);

  QTreeView* view_;
  GroupTree& tree_;
  std::unique_ptr<GroupCommands> commands_;
  GroupTreeModel* model_;
  QMenu* menu_;
  QAction* deleteAction_ = nullptr;
  QAction* renameAction_ = nullptr;
};

}  // namespace qm
