#pragma once
// What became of one item of a download run, as a type: the fetch decides it, the run completes
// it with the save, and each face (the download panel, the command line, the error log) only
// formats it. Nothing learns an item's fate by comparing display texts.
#include <string>
#include <vector>

#include "product/product_record.h"

namespace qm {

enum class ItemFate {
  Pending,           // not finished yet
  Fetched,           // fetched whole; waits for the end-of-run save
  Stored,            // in the database with every picture on disk
  Duplicate,         // already in the group, with its pictures
  PicturesRepaired,  // already in the group; its missing pictures or media were fetched again
  NotItemAddress,    // no item id in the address
  ServiceError,      // the service answered with an error (code, msg, sub_msg)
  NoAnswer,          // the service could not be reached, or answered nothing
  AnswerTooLarge,    // the answer went past the size cap
  AnswerEndless,     // the answer kept coming until the deadline
  OutOfMemory,       // no memory was left for the item
  NotXml,            // the answer is not XML
  Unreadable,        // the answer is XML cut short or broken
  NotItemData,       // the answer reads but holds no item (no title)
  SaveRefused,       // the database refused the product (detail: the engine's reason)
  PicturesMissing,   // stored, but pictures or description media did not reach the disk
  Stopped,           // a stop reached the item while it was being fetched
  NotBegun,          // a stop came before the item began
  Discarded,         // fetched, but the seller chose not to keep what was fetched
};

struct ItemOutcome {
  ItemFate fate = ItemFate::Pending;
  std::string code;     // ServiceError: the answer's code
  std::string message;  // ServiceError: msg
  std::string detail;   // ServiceError: sub_msg; SaveRefused, PicturesMissing: the pictures' reason
  std::vector<std::string> missingPictures;  // PicturesMissing: the picture names not on disk
  std::vector<std::string> missingMedia;     // PicturesMissing: description media that did not come
  std::string mediaReason;                   // why the first of them did not come
  int repairedFiles = 0;                     // PicturesRepaired: pictures and media fetched again
  // What the seller must know of a product stored all the same: its text needed an encoding
  // repair, a SKU price could not be read. A product with notes is no plain success.
  std::vector<std::string> notes;
};

// What one fetch gives the run: the record to store (empty unless the fate is Fetched or
// PicturesMissing) and the outcome so far.
struct FetchedItem {
  ProductRecord record;
  ItemOutcome outcome;
};

// True when the run is to store the item's record: a product fetched whole, or a new one whose
// pictures are missing. A stored product whose pictures were fetched again brings no record.
inline bool awaitsStore(const FetchedItem& item) {
  return item.outcome.fate == ItemFate::Fetched ||
         (item.outcome.fate == ItemFate::PicturesMissing && !(item.record == ProductRecord()));
}

// Where an outcome counts in a run's summary. Lines that were no item address at all are counted
// apart by the run, not here.
enum class OutcomeTally { Success, Duplicate, Failure };
OutcomeTally tallyOf(ItemFate fate);
inline bool isFailure(const ItemOutcome& outcome) { return tallyOf(outcome.fate) == OutcomeTally::Failure; }

// The texts a face shows for an outcome: the short status of the row ("保存完成", "下载失败:…")
// and the whole story for a tooltip or a log (the service's words, the system's reason).
struct OutcomeText {
  std::string status;
  std::string detail;
};
OutcomeText describeOutcome(const ItemOutcome& outcome);

}  // namespace qm
