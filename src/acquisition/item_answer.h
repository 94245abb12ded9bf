#pragma once
// The item-data service's answer for one item, read into a document before anything is mapped
// from it: the one place that asks the service and tells a usable answer from a failed one. The
// item fetch and the property completion both read items through it.
#include <functional>
#include <string>
#include <string_view>

#include "acquisition/item_outcome.h"
#include "net/endpoints.h"
#include "net/http_request.h"
#include "textutil/xml_doc.h"

namespace qm {

inline constexpr const char* kTextRepaired = "文字编码已修复";
inline constexpr const char* kTextReplaced = "文字中有无法识别的字节";

// Reads `answer` into `doc`. Fate Pending when the document holds an item to map, with the notes
// kTextRepaired when some of its text was not in the encoding it declared and kTextReplaced when
// some bytes were no character at all; otherwise the failure: ServiceError (code, msg, sub_msg as answered), NoAnswer (nothing came), NotXml,
// Unreadable (XML cut short or broken), NotItemData (XML without an item title). An XML item is
// moved into the document rather than copied, so `answer` is left empty when the fate is Pending;
// on any failure it still holds what came back, for the log.
ItemOutcome readItemAnswer(std::string& answer, XmlDoc& doc);

// Where item answers come from: the service's endpoints and the page fetch
// (HttpRequest::fetchPageAnswer; a plain text counts as a whole answer).
struct ItemSource {
  Endpoints endpoints;
  std::function<PageAnswer(const std::string& address)> fetchPage;

  // The service's address for the item.
  std::string requestFor(const std::string& itemId) const { return endpoints.itemDataAddress(itemId); }
  // Asks the service for the item and reads the answer into `doc`; `answer` keeps the raw text
  // for the error log. NoAnswer when no service is configured; AnswerTooLarge, AnswerEndless or
  // OutOfMemory when the answer ended so.
  ItemOutcome fetch(const std::string& itemId, XmlDoc& doc, std::string& answer) const;
  // `text` with the installation key taken out, in the clear and percent-encoded: what a log may
  // hold of a request or an answer.
  std::string masked(std::string text) const;
};

}  // namespace qm
