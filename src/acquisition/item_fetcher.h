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
#include "acquisition/item_id.h"
#include "acquisition/item_media.h"
#include "acquisition/item_outcome.h"
#include "base/error_log.h"
#include "base/progress_rows.h"
#include "base/ranked_mutex.h"
#include "net/endpoints.h"
#include "product/product_record.h"
#include "productlist/product_list.h"
#include "settings/settings.h"

namespace qm {

// What a fetch reads and writes beside its own record. Every write to `rows` and `log` is made
// while holding `lock`, the download run's lock; requests and picture downloads run outside it.
struct ItemFetchContext {
  WorkerLock& lock;
  ProgressRows& rows;
  ErrorLog& log;
  ItemMedia& media;
  // The product shown in the product list with this item id, or nothing when none is shown
  // (ProductList::listedItem).
  std::function<std::optional<ListedItem>(const std::string& itemId)> listedItem;
  // The option box "下载销售属性图片" at the moment of asking.
  std::function<bool()> sellPictures;
  ItemSource source;                         // the item-data service, its key, the Taiwan host
  std::shared_ptr<const Settings> settings;  // the run's options
  // True once the run is told to stop: the fetch then ends at its next step.
  std::function<bool()> stopRequested;
};

class ItemFetcher {
 public:
  explicit ItemFetcher(ItemFetchContext context) : context_(std::move(context)) {}

  // The record and what became of the item. The record is filled when the fate is Fetched, or
  // PicturesMissing for a new product (stored all the same, so that the seller has it); an error
  // answer gives the defaults alone, a duplicate or an address without id nothing. An item
  // already listed is a duplicate while its pictures and description media are on disk;
  // otherwise only what is missing is fetched again (PicturesRepaired, or PicturesMissing with no
  // record). Notes (text read beyond its declared encoding, SKU prices no number could be read
  // from) ride on the outcome and go to the log.
  FetchedItem fetch(const std::string& address, int row) const;

 private:
  FetchedItem fetchWhole(const std::string& address, int row) const;
  void setStatus(int row, const std::string& status) const;
  bool stopped() const { return context_.stopRequested && context_.stopRequested(); }
  void logFailure(const ItemOutcome& outcome, const std::string& id, const std::string& answer) const;
  void logMissingFiles(const std::string& id, const ItemOutcome& outcome) const;
  void logNotes(const std::string& id, const std::vector<std::string>& notes) const;
  // What of an item's files did not reach the disk; the notes the seller must read.
  struct Shortfalls {
    PictureField pictures;
    MediaShortfall media;
    std::vector<std::string> notes;
  };
  // The outcome of an item whose files `shortfalls` tells about: `whole` when none is missing.
  ItemOutcome filesOutcome(const std::string& id, const Shortfalls& shortfalls, ItemFate whole) const;
  // A listed product's pictures and description media that are not on disk fetched again.
  ItemOutcome repairListed(XmlDoc& doc, const std::string& id, int row, const ListedItem& listed,
                           std::size_t picturesGone, std::size_t mediaGone) const;
  // False when a stop came on the way.
  bool mapItem(XmlDoc& doc, const std::string& id, int row, ProductRecord& record, Shortfalls& shortfalls) const;
  // The description texts of the answer into `record`, and their media where the settings say.
  // The descriptions as answered, taken out of the document last: they are most of a large answer,
  // and the document is let go before they are decoded and their media fetched.
  struct Descriptions {
    std::string desc;
    std::string wireless;
  };
  Descriptions takeDescriptions(XmlDoc& doc) const;
  bool mapDescriptions(Descriptions descriptions, ProductRecord& record, const std::string& folder, int row,
                       MediaShortfall& shortfall) const;

  ItemFetchContext context_;
};

}  // namespace qm
