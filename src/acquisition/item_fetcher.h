#pragma once
// One item address becomes one product record: the id taken from the address, items already
// shown in the product list skipped, the item-data service asked, its answer mapped slot by slot,
// the pictures and description media stored through the media layer. Progress goes to the item's
// row of the download run's progress list. Several fetches run at once, one per worker thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "acquisition/item_answer.h"
#include "acquisition/item_media.h"
#include "acquisition/item_outcome.h"
#include "base/error_log.h"
#include "base/progress_rows.h"
#include "base/ranked_mutex.h"
#include "net/endpoints.h"
#include "product/product_record.h"
#include "settings/settings.h"

namespace qm {

// The item id of an address, or empty text: the text after "id=" up to the next "&", where the
// "id=" follows "?", "&" or "#"; failing that, on the Taiwan item host, the text between "item/"
// and ".htm". The address is lower-cased first.
std::string extractItemId(std::string_view address, std::string_view taiwanItemHost);

// What a fetch reads and writes beside its own record. Every write to `rows` and `log` is made
// while holding `lock`, the download run's lock; requests and picture downloads run outside it.
struct ItemFetchContext {
  WorkerLock& lock;
  ProgressRows& rows;
  ErrorLog& log;
  ItemMedia& media;
  // The picture field of the product shown in the product list with this item id, or nothing when
  // none is shown (ProductList::listedPictureField).
  std::function<std::optional<std::string>(const std::string& itemId)> listedPictureField;
  // The option box "下载销售属性图片" at the moment of asking.
  std::function<bool()> sellPictures;
  ItemSource source;                         // the item-data service, its key, the Taiwan host
  std::shared_ptr<const Settings> settings;  // the run's options; pictureFolder is the Img folder
  // True once the run is told to stop: the fetch then ends at its next step.
  std::function<bool()> stopRequested;
};

class ItemFetcher {
 public:
  explicit ItemFetcher(ItemFetchContext context) : context_(std::move(context)) {}

  // The record and what became of the item. The record is filled when the fate is Fetched, or
  // PicturesMissing for a new product (stored all the same, so that the seller has it); an error
  // answer gives the defaults alone, a duplicate or an address without id nothing. An item
  // already listed is a duplicate while its pictures are on disk; otherwise only its missing
  // pictures are fetched again (PicturesRepaired, or PicturesMissing with no record).
  FetchedItem fetch(const std::string& address, int row) const;

 private:
  void setStatus(int row, const std::string& status) const;
  bool stopped() const { return context_.stopRequested && context_.stopRequested(); }
  void logFailure(const ItemOutcome& outcome, const std::string& id, const std::string& answer) const;
  void logMissingPictures(const std::string& id, const ItemOutcome& outcome) const;
  // The outcome of an item whose pictures `pictures` tells about: `whole` when none is missing.
  ItemOutcome pictureOutcome(const std::string& id, const PictureField& pictures, ItemFate whole) const;
  // False when a stop came on the way. `pictures` tells which pictures did not reach the disk.
  bool mapItem(XmlDoc& doc, const std::string& id, int row, ProductRecord& record, PictureField& pictures) const;
  bool mapDescriptions(ProductRecord& record, const std::string& folder, int row) const;

  ItemFetchContext context_;
};

}  // namespace qm
