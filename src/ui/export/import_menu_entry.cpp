/*
 * Connects the menu entry to startImport and the stop button to stopImport; both use the one
 * context_ built in the constructor, so the stop reaches the import that the entry started.
 */
#include "ui/export/import_menu_entry.h"

#include <QAction>
#include <QPushButton>

#include "app/command_wiring.h"

namespace qm {

ImportMenuEntry::ImportMenuEntry(QAction* entry, QPushButton* stopButton, std::shared_ptr<BusyPanelView> panel,
                                 ProcessState& state, Desktop& desktop, QObject* parent)
    : QObject(parent), context_(importContext(state, desktop, std::move(panel))) {
  connect(entry, &QAction::triggered, this, [this] { (void)startImport(context_); });  // it tells every refusal
  connect(stopButton, &QPushButton::clicked, this, [this] { stopImport(context_); });
}

}  // namespace qm
