/*
 * Carries one address through to a record: fetch wraps fetchWhole, which reads the id, turns away
 * listed products whose files are complete, asks the source for the document and then either
 * repairs a listed product's files or maps a new one. Mapping uses the document up as it goes, and
 * takeDescriptions clears it, so every other field has to be read before that. Shortfalls collects
 * missing files and notes on the way, and filesOutcome turns the missing files into the fate. The
 * context's lock is held briefly around rows, log and the two product-list callbacks, not during
 * requests or media work.
 */
#include "acquisition/item_fetcher.h"

#include <mutex>
#include <new>

#include "acquisition/item_answer_fields.h"
#include "product/picture_names.h"
#include "product/sku_table.h"
#include "textutil/encoding.h"
#include "textutil/text_cleanup.h"
#include "textutil/text_parts.h"
#include "textutil/xml_doc.h"
#include "textutil/xml_encoding.h"

namespace qm {
namespace {

constexpr const char* kRequesting = "正在下载.";
constexpr const char* kMapping = "正在下载..";

// A field's text without the blanks a pretty-printed answer puts around it.
std::string at(const XmlDoc& doc, const char* tail) { return itemField(doc, tail); }

// The descriptions keep their text as it is: their blanks are the seller's layout.
std::string descriptionAt(const XmlDoc& doc, const char* tail) { return std::string(itemFieldView(doc, tail)); }

// The seller pays: no fees (EMS stays empty until the defaults). Otherwise the buyer's
// fees after the fee rules.
void mapPostage(const XmlDoc& doc, ProductRecord& record) {
  if (at(doc, "freight_payer") == "seller") {
    record[Slot::freight_payer] = kSellerPaysFreight;
    record[Slot::post_fee] = "0";
    record[Slot::express_fee] = "0";
    return;
  }
  record[Slot::freight_payer] = kBuyerPaysFreight;
  // The braces fill Fees by position: post, express, ems. All three are strings, so a swapped pair
  // would still compile and store the wrong fee.
  const Fees fees = applyFeeRules({at(doc, "post_fee"), at(doc, "express_fee"), at(doc, "ems_fee")});
  record[Slot::post_fee] = fees.post;
  record[Slot::express_fee] = fees.express;
  record[Slot::ems_fee] = fees.ems;
}

// "SKU 价格无法识别: abc, (空)": the prices as answered.
std::string unreadablePricesNote(const std::vector<std::string>& prices) {
  std::string note = "SKU 价格无法识别: ";
  // An empty price text is written as "(空)", so that it still shows as an entry between the
  // commas.
  for (std::size_t i = 0; i < prices.size(); ++i) note += (i ? ", " : "") + (prices[i].empty() ? std::string("(空)") : prices[i]);
  return note;
}

}  // namespace

// Takes the run's lock itself, so it is called with the lock released.
void ItemFetcher::setStatus(int row, const std::string& status) const {
  std::lock_guard guard(context_.lock);
  context_.rows.setRowStatus(row, status);
}

FetchedItem ItemFetcher::fetch(const std::string& address, int row) const {
  // Only bad_alloc is caught here; any other exception goes on to the caller.
  try {
    return fetchWhole(address, row);
  } catch (const std::bad_alloc&) {
    // One item too big for the memory left fails alone; the run and what it fetched go on.
    FetchedItem failed;
    // What fetchWhole had built is gone with the exception, so no half-filled record leaves with
    // this fate.
    failed.outcome.fate = ItemFate::OutOfMemory;
    return failed;
  }
}

FetchedItem ItemFetcher::fetchWhole(const std::string& address, int row) const {
  FetchedItem item;
  const std::string id = extractItemId(address, context_.source.endpoints.taiwanItemHost);
  // An address without id is no duplicate of a product stored without one.
  if (id.empty()) {
    item.outcome.fate = ItemFate::NotItemAddress;
    return item;
  }
  std::optional<ListedItem> listed;
  {
    // The lock covers the lookup alone; the disk checks below run without it. With no callback
    // set, each item counts as new.
    std::lock_guard guard(context_.lock);
    if (context_.listedItem) listed = context_.listedItem(id);
  }
  // A listed product is fetched again only for the files a disk once refused or the network did
  // not bring.
  std::size_t picturesGone = 0;
  std::size_t mediaGone = 0;
  if (listed) {
    picturesGone = context_.media.picturesNotOnDisk(listed->pictureField).size();
    mediaGone = context_.media.notedMediaShortfall(id);
    // With both counts zero no request is sent. Otherwise each count decides later whether
    // repairListed fetches that kind of file.
    if (picturesGone == 0 && mediaGone == 0) {
      item.outcome.fate = ItemFate::Duplicate;
      return item;
    }
  }
  setStatus(row, kRequesting);

  XmlDoc doc;
  std::string answer;
  item.outcome = context_.source.fetch(id, doc, answer);
  // Pending is the one fate that lets the work go on; with any other the document is not read.
  if (item.outcome.fate != ItemFate::Pending) {
    logFailure(item.outcome, id, answer);
    // What the service said reaches the seller, never the key it may echo.
    for (std::string* said : {&item.outcome.code, &item.outcome.message, &item.outcome.detail})
      *said = context_.source.masked(std::move(*said));
    // Only a service error gets the defaults; after other failures the record stays as
    // constructed.
    if (item.outcome.fate == ItemFate::ServiceError) item.record.fillDefaults();
    return item;
  }
  // Swapping with a temporary gives the buffer back at once, where clear() may keep its capacity.
  std::string().swap(answer);  // the document holds what is needed
  Shortfalls shortfalls;
  // Set aside because filesOutcome builds a new outcome; for a new product they are put back on
  // it, together with those mapItem adds.
  shortfalls.notes = std::move(item.outcome.notes);
  if (listed) {
    // The record is stored already; only its files are fetched, and nothing is stored again.
    item.outcome = repairListed(doc, id, row, *listed, picturesGone, mediaGone);
    return item;
  }
  if (stopped() || !mapItem(doc, id, row, item.record, shortfalls)) {
    // Mapping may have filled some slots before the stop, so the record is emptied rather than
    // handed on half done.
    item.record = ProductRecord();
    item.outcome.fate = ItemFate::Stopped;
    return item;
  }
  item.outcome = filesOutcome(id, shortfalls, ItemFate::Fetched);
  item.outcome.notes = shortfalls.notes;
  logNotes(id, shortfalls.notes);
  return item;
}

namespace {

// The media folder the first copy made, where its description points. It was named after the title
// as answered then, read once (the stored title is read twice). While the answer's title still reads
// as the stored one, it names the folder; once the shop renamed the item, the stored title does.
std::string firstCopyFolder(const std::string& answeredTitle, const std::string& storedTitle, bool titleMd5) {
  // If the answered title is "A&amp;B" and the stored one "A&B", decoding makes them equal and the
  // folder is named from "A&amp;B"; if the stored one is "C", from "C".
  return productFolderName(decodeEntities(answeredTitle) == storedTitle ? answeredTitle : storedTitle, titleMd5);
}

}  // namespace

ItemOutcome ItemFetcher::repairListed(XmlDoc& doc, const std::string& id, int row, const ListedItem& listed,
                                      std::size_t picturesGone, std::size_t mediaGone) const {
  Shortfalls shortfalls;
  // The two take calls may run in either order, which works because one removes item_img and the
  // other prop_img elements. No stop check is passed, so neither walk is cut short.
  if (picturesGone > 0)
    shortfalls.pictures = context_.media.repairPictures(listed.pictureField, takeMainPictures(doc), takePropertyPictures(doc));
  if (mediaGone > 0 && !stopped()) {
    // mapDescriptions needs a record to write the texts into; here only the media it fetches
    // count, and the record is dropped.
    ProductRecord scratch;
    // The title has to be read before takeDescriptions clears the document. It is decoded once
    // here, as mapItem does before naming the folder.
    const std::string folder = firstCopyFolder(decodeEntities(at(doc, "title")), listed.title, context_.settings->titleMd5);
    if (mapDescriptions(takeDescriptions(doc), scratch, folder, row, shortfalls.media))
      context_.media.noteMediaShortfall(id, shortfalls.media);
  }
  if (stopped()) return {ItemFate::Stopped};
  ItemOutcome outcome = filesOutcome(id, shortfalls, ItemFate::PicturesRepaired);
  outcome.repairedFiles = static_cast<int>(picturesGone + mediaGone);
  return outcome;
}

ItemOutcome ItemFetcher::filesOutcome(const std::string& id, const Shortfalls& shortfalls, ItemFate whole) const {
  // The two missing lists alone decide; notes do not make an item incomplete.
  if (shortfalls.pictures.missing.empty() && shortfalls.media.missing.empty()) return {whole};
  ItemOutcome outcome{ItemFate::PicturesMissing};
  outcome.detail = shortfalls.pictures.reason;
  outcome.missingPictures = shortfalls.pictures.missing;
  outcome.missingMedia = shortfalls.media.missing;
  outcome.mediaReason = shortfalls.media.reason;
  logMissingFiles(id, outcome);
  return outcome;
}

void ItemFetcher::logMissingFiles(const std::string& id, const ItemOutcome& outcome) const {
  const auto joined = [](const std::vector<std::string>& parts, const char* ending) {
    std::string list;
    // The comma goes before each part but the first: "a" and "b" with the ending ".x" give
    // "a.x,b.x".
    for (const std::string& part : parts) list += (list.empty() ? "" : ",") + part + ending;
    return list;
  };
  // One lock over both appends keeps an item's two lines together in the log while other workers
  // write.
  std::lock_guard guard(context_.lock);
  if (!outcome.missingPictures.empty())
    context_.log.append("商品链接:" + id + "|图片未能保存:" + outcome.detail + "|" +
                        joined(outcome.missingPictures, kPictureFileEnding));
  if (!outcome.missingMedia.empty())
    context_.log.append("商品链接:" + id + "|描述图片缺少 " + std::to_string(outcome.missingMedia.size()) + " 个:" +
                        outcome.mediaReason + "|" + joined(outcome.missingMedia, ""));
}

void ItemFetcher::logNotes(const std::string& id, const std::vector<std::string>& notes) const {
  std::lock_guard guard(context_.lock);
  for (const std::string& note : notes) context_.log.append("商品链接:" + id + "|" + note);
}

// An error answer gives the service's line; any other failure the request and what came back.
void ItemFetcher::logFailure(const ItemOutcome& outcome, const std::string& id, const std::string& answer) const {
  const ItemSource& source = context_.source;
  if (outcome.fate == ItemFate::ServiceError) {
    std::lock_guard guard(context_.lock);
    context_.log.append(source.masked("商品链接:" + id + "|code:" + outcome.code + "|Msg" + outcome.message + "|sub_msg" +
                                      outcome.detail));
    return;
  }
  // The view returned below may point into this string, so it must live until the entry is built.
  std::string converted;
  const std::string_view answerText = xmlTextAsUtf8(answer, true, converted);
  // Request and answer are joined first and masked as one text. This is done before the lock is
  // taken, so that other workers do not wait for a large answer.
  const std::string entry = source.masked(source.requestFor(id) + "\r\n" + std::string(answerText));
  std::lock_guard guard(context_.lock);
  context_.log.append(entry);
}

bool ItemFetcher::mapItem(XmlDoc& doc, const std::string& id, int row, ProductRecord& record,
                          Shortfalls& shortfalls) const {
  const Settings& settings = *context_.settings;
  record[Slot::item_id] = id;
  const std::string title = decodeEntities(at(doc, "title"));
  const std::string folder = productFolderName(title, settings.titleMd5);
  record[Slot::sell_point] = decodeEntities(at(doc, "sell_point"));
  // Decoded a second time for the record, while the folder above is named from the title decoded
  // once. firstCopyFolder relies on this difference to find the folder again.
  record[Slot::title] = decodeEntities(title);
  record[Slot::cid] = at(doc, "cid");
  record[Slot::price] = at(doc, "price");
  record[Slot::location_city] = at(doc, "location/city");
  record[Slot::location_state] = at(doc, "location/state");
  mapPostage(doc, record);
  setStatus(row, kMapping);

  const StopCheck stop = context_.stopRequested;
  const std::vector<std::string> mainPictures = takeMainPictures(doc, stop);
  bool withPropertyPictures = false;
  {
    // Asked once per item and kept, so that the walk and pictureField go by the same choice even
    // if the box is switched meanwhile.
    std::lock_guard guard(context_.lock);
    withPropertyPictures = context_.sellPictures && context_.sellPictures();
  }
  const std::vector<PropertyPicture> propertyPictures =
      withPropertyPictures ? takePropertyPictures(doc, stop) : std::vector<PropertyPicture>{};
  // A stopped walk returns only part of the pictures, so its lists must not reach pictureField.
  if (stopped()) return false;
  shortfalls.pictures = context_.media.pictureField(mainPictures, propertyPictures, withPropertyPictures);
  record[Slot::picture] = shortfalls.pictures.field;
  if (stopped()) return false;

  record[Slot::stuff_status] = stuffStatusCode(at(doc, "stuff_status"));
  const std::string properties = at(doc, "props");
  // With no props and the names "1:2:Colour:Red", the pairs come out as "1:2" and the slot holds
  // "1:2;".
  record[Slot::props] = (properties.empty() ? propertiesFromNames(at(doc, "props_name")) : properties) + ";";
  record[Slot::property_alias] = at(doc, "property_alias");
  record[Slot::num] = at(doc, "num");
  const SkuTexts skus = takeSkus(doc, stop);
  if (stopped()) return false;
  record[Slot::skus] = skus.skus;
  if (!skus.unreadablePrices.empty()) shortfalls.notes.push_back(unreadablePricesNote(skus.unreadablePrices));
  const std::string inputValues = at(doc, "input_str");
  record[Slot::input_text] = at(doc, "input_pids") + std::string(kInputTextSeparator) + inputValues;
  record[Slot::outer_id] = at(doc, "outer_id");
  // The alias stored above is also an input here, so it must be set first; without newSku it stays
  // as answered.
  if (settings.newSku)
    record[Slot::property_alias] = rebuildPropertyAlias(skus.propertyNames, inputValues, record[Slot::property_alias]);
  // The ";" keeps the item's last name entry from running into the first one of the SKUs.
  record[Slot::property_names] = distinctPropertyNames(decodeEntities(at(doc, "props_name") + ";" + skus.propertyNames));
  record[Slot::food_security] = foodSecurityText(doc);
  // This has to stay the last step that reads the answer, since the document is empty afterwards.
  if (!mapDescriptions(takeDescriptions(doc), record, folder, row, shortfalls.media)) return false;
  // Noted under the id even when nothing is missing; a later fetch of the listed product asks for
  // this count to tell whether it is a duplicate.
  context_.media.noteMediaShortfall(id, shortfalls.media);
  record.fillDefaults();
  return true;
}

ItemFetcher::Descriptions ItemFetcher::takeDescriptions(XmlDoc& doc) const {
  Descriptions descriptions;
  descriptions.desc = descriptionAt(doc, "desc");
  if (context_.settings->wireless) descriptions.wireless = descriptionAt(doc, "wireless_desc");
  // Both texts are copies by now; a view into the document would end here.
  doc.clear();
  return descriptions;
}

bool ItemFetcher::mapDescriptions(Descriptions descriptions, ProductRecord& record, const std::string& folder, int row,
                                  MediaShortfall& shortfall) const {
  const Settings& settings = *context_.settings;
  // Decoded in place and then moved, so that a large description is not held twice.
  decodeEntitiesInPlace(descriptions.desc);
  record[Slot::desc] = std::move(descriptions.desc);
  if (settings.wireless) {
    decodeEntitiesInPlace(descriptions.wireless);
    record[Slot::wireless_desc] = std::move(descriptions.wireless);
  }
  // Any value but leave and relocate downloads.
  if (settings.downDesPic == kDescriptionPicturesRelocate) {
    record[Slot::desc] = context_.media.relinkDescription(record[Slot::desc]);
  } else if (settings.downDesPic != kDescriptionPicturesLeave) {
    record[Slot::desc] = context_.media.localiseDescription(record[Slot::desc], row, folder, shortfall);
  }
  if (stopped()) return false;
  // Relocate comes this way too: the mobile text is localised for each setting but leave. Its
  // missing files join those of the desktop text in the same shortfall.
  if (settings.wireless && settings.downDesPic != kDescriptionPicturesLeave) {
    record[Slot::wireless_desc] =
        context_.media.localiseMobileDescription(record[Slot::wireless_desc], row, folder, shortfall);
  }
  // A stop during the last media pass counts as well, though the slots are already filled.
  return !stopped();
}

}  // namespace qm
