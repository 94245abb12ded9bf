#pragma once
// The commands of the groups and the product list, wired to the process's own objects.
#include "acquisition/attribute_completion.h"
#include "app/process_state.h"
#include "export/export_run.h"
#include "package/import_run.h"
#include "groups/group_commands.h"
#include "net/http_request.h"
#include "product/clear_all_data.h"
#include "productlist/product_list_commands.h"
#include "settings/http_options.h"

namespace qm {

// Why `command` may not run now: the long jobs' table decides.
inline RefusalCheck refusalOf(const ProcessState& state, GuardedCommand command) {
  return [&jobs = state.jobs, command] { return jobs.refusal(command); };
}

inline GroupCommandTargets groupCommandTargets(ProcessState& state) {
  return {.tree = state.groupTree,
          .store = state.productStore,
          .list = state.productList,
          .currentGroupKey = state.currentGroupKey,
          .paths = state.paths,
          .started = state.started,
          .downloading = state.run.downloading,
          .deleteRefusal = refusalOf(state, GuardedCommand::DeleteGroup)};
}

inline ProductListCommands productListCommands(ProcessState& state, Desktop& desktop) {
  ProductListCommands commands(state.productList, state.productStore, desktop, state.endpoints, state.currentGroupKey,
                               state.paths);
  commands.keepFilesWhile([&state] { return state.jobs.picturesBeingWritten(); });
  commands.refuseDeletesWhen(refusalOf(state, GuardedCommand::DeleteProducts));
  return commands;
}

// The export as the window runs it.
inline ExportContext exportContext(ProcessState& state, Desktop& desktop, BusyPanel& busyPanel, ExportButton& button,
                                   ListingReportView* listingReport = nullptr) {
  return {.list = state.productList,
          .store = state.productStore,
          .currentGroupKey = state.currentGroupKey,
          .paths = state.paths,
          .settings = state.settings,
          .endpoints = state.endpoints,
          .relocation = state.relocationAddress,
          .desktop = desktop,
          .busyPanel = busyPanel,
          .button = button,
          .fetch = directoryServiceFetch(),
          .listingReport = listingReport};
}

// The import as the window runs it, its progress on `progress`.
inline ImportContext importContext(ProcessState& state, Desktop& desktop, std::shared_ptr<BusyPanel> progress) {
  return {.store = state.productStore,
          .log = state.errorLog,
          .list = state.productList,
          .currentGroupKey = state.currentGroupKey,
          .paths = state.paths,
          .desktop = desktop,
          .progress = std::move(progress),
          .slot = state.jobs.slot(LongJob::Import),
          .refusal = refusalOf(state, GuardedCommand::Import)};
}

// "清空所有数据" as the window runs it: after the clearing the list shows what the database now
// holds (nothing), so that no row names a product that is gone.
inline bool clearAllData(ProcessState& state, Desktop& desktop, BusyPanel& busyPanel) {
  // A job would go on storing into a database being emptied, or reading it.
  if (const std::optional<std::string> refusal = state.jobs.refusal(GuardedCommand::ClearAll)) {
    desktop.showMessage({.text = *refusal, .title = "提示", .icon = MessageIcon::Warning});
    return false;
  }
  const bool cleared = clearAll(state.productStore, state.paths.runDirectory, desktop, busyPanel);
  state.productList.fill({state.currentGroupKey.get()});
  return cleared;
}

// Attribute completion as the window runs it: the properties come from the item-data service,
// asked with the request settings of the moment.
inline AttributeCompletion attributeCompletion(ProcessState& state) {
  const HttpOptions options = httpOptionsFrom(*state.settings.record(), state.settings.speel());
  return {.list = state.productList,
          .store = state.productStore,
          .currentGroupKey = state.currentGroupKey,
          .source = {state.endpoints,
                     [options](const std::string& address) { return HttpRequest(options).fetchPageText(address); }}};
}

}  // namespace qm
