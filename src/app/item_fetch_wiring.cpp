#include "app/item_fetch_wiring.h"

#include "acquisition/item_fetcher.h"
#include "acquisition/media_item_media.h"
#include "base/thread_pool.h"
#include "media/description_media.h"
#include "media/picture_store.h"
#include "net/http_request.h"
#include "settings/http_options.h"

namespace qm {

// One fetcher and one media adapter per run, from the settings of the moment the run starts and
// the group current then; the fetch is shared by every worker of the run.
ItemFetch makeItemFetch(ProcessState& state, ProgressRows& rows) {
  const std::shared_ptr<const Settings> settings = state.settings.record();
  const int speel = state.settings.speel();
  const std::string groupKey = state.currentGroupKey.get();
  // A stop lets the items being fetched finish; abandoning them ends their transfers too.
  const StopCheck stopped = fetchStopFor(state.run);
  // Giving the items up ends their transfers too.
  PictureOptions pictureOptions = pictureOptionsFrom(*settings, speel);
  pictureOptions.http.stop = &state.run.abandonFetches;
  DescriptionMediaOptions mediaOptions = descriptionMediaOptionsFrom(*settings, speel, state.endpoints);
  mediaOptions.http.stop = &state.run.abandonFetches;
  auto media = std::make_shared<MediaItemMedia>(
      PictureStore(state.paths, groupKey, std::move(pictureOptions)),
      DescriptionMedia(state.paths, groupKey, std::move(mediaOptions), state.errorLog, rows, state.workerLock),
      stopped);
  const HttpRequest request(httpOptionsFrom(*settings, speel));
  auto fetcher = std::make_shared<ItemFetcher>(ItemFetchContext{
      state.workerLock, rows, state.errorLog, *media,
      [&list = state.productList](const std::string& id) { return list.listedItem(id); },
      [&settingsState = state.settings] { return settingsState.panelOptions().sellPic; },
      ItemSource{state.endpoints,
                 [request, &flags = state.run](const std::string& address) {
                   return request.fetchPageAnswer(address, &flags.abandonFetches);
                 }},
      settings, stopped});
  return [fetcher, media](const std::string& address, int row) { return fetcher->fetch(address, row); };
}

}  // namespace qm
