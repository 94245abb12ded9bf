/*
 * Connects the menu entry to a task on the attribute worker that runs the first completion pass
 * and reports to the busy panel.
 */
#include "ui/productlist/attribute_completion_command.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <memory>

#include "acquisition/attribute_completion.h"
#include "app/process_state.h"
#include "settings/http_options.h"
#include "ui/common/busy_panel_view.h"

namespace qm {

void connectAttributeCompletion(QMenu* menu, QWidget* page, ProcessState& state) {
  auto* action = menu->findChild<QAction*>(QStringLiteral("补全商品属性"));
  auto* panel = page->findChild<QFrame*>(QStringLiteral("画板5"));
  // Shared by the click handler and each started task, so the panel view outlives this function
  // and any running pass.
  auto view = std::make_shared<BusyPanelView>(panel, panel->findChild<QLabel*>(QStringLiteral("标签8")));
  QObject::connect(action, &QAction::triggered, page, [&state, view] {
    state.attributeWorker.start([&state, view](std::intptr_t) {
      // Built inside the task, so each run takes the settings as they stand then; the fetch
      // function keeps its own copy.
      const HttpOptions options = httpOptionsFrom(*state.settings.record(), state.settings.speel());
      const AttributeCompletion completion{state.productList, state.productStore, state.currentGroupKey, state.endpoints,
                                           [options](const std::string& address) { return HttpRequest(options).fetchPageText(address); }};
      completion.runFirstPass(*view);
    }, 0);
  });
}

}  // namespace qm
