#include "acquisition/item_answer.h"

#include "textutil/json_as_xml.h"
#include "textutil/percent_encoding.h"
#include "acquisition/item_answer_fields.h"
#include "textutil/text_parts.h"
#include "textutil/xml_encoding.h"
#include "textutil/xml_tag.h"

namespace qm {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string_view withoutBlanksAndMark(std::string_view text) {
  if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) text.remove_prefix(kUtf8Mark.size());
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Where the first element after the declaration and comments opens, or npos.
std::size_t firstElementAt(std::string_view text) {
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1))
    if (at + 1 < text.size() && text[at + 1] != '?' && text[at + 1] != '!') return at;
  return std::string_view::npos;
}

// The text without the comments that follow its last element (the service stamps one there).
std::string_view withoutTrailingComments(std::string_view text) {
  while (text.ends_with("-->")) {
    const std::size_t open = text.rfind("<!--");
    if (open == std::string_view::npos) break;
    text = withoutBlanksAndMark(text.substr(0, open));
  }
  return text;
}

// A whole document ends by closing its first element: with "</name>", or the element closes
// itself and is the last tag.
bool endsWhole(std::string_view text) {
  text = withoutTrailingComments(text);
  const std::size_t at = firstElementAt(text);
  if (at == std::string_view::npos) return false;
  const std::size_t nameEnd = text.find_first_of(" \t\r\n/>", at + 1);
  if (nameEnd == std::string_view::npos) return false;
  const std::string_view name = text.substr(at + 1, nameEnd - at - 1);
  if (text.ends_with("/>") && text.rfind('<') == at) return true;
  const std::size_t closing = text.rfind("</");
  if (closing == std::string_view::npos) return false;
  std::string_view tail = text.substr(closing + 2);
  if (!tail.starts_with(name)) return false;
  tail.remove_prefix(name.size());
  while (!tail.empty() && isXmlSpace(tail.front())) tail.remove_prefix(1);
  return tail == ">";
}

// What a document that read holds: an item (fate Pending), the service's error, or neither.
ItemOutcome itemOrServiceError(const XmlDoc& doc) {
  const auto field = [&doc](const char* path) { return std::string(trimmed(doc.textViewAtPath(path))); };
  if (std::string code = field("error_response/code"); !code.empty())
    return {ItemFate::ServiceError, std::move(code), field("error_response/msg"), field("error_response/sub_msg")};
  if (itemField(doc, "title").empty()) return {ItemFate::NotItemData};
  return {};
}

// The notes an item gets when its text had to be read beyond what it declared.
void noteReading(const TextReading& reading, ItemOutcome& outcome) {
  if (outcome.fate != ItemFate::Pending) return;
  if (reading.repaired) outcome.notes.push_back(kTextRepaired);
  if (reading.replaced) outcome.notes.push_back(kTextReplaced);
}

}  // namespace

ItemOutcome readItemAnswer(std::string& answer, XmlDoc& doc) {
  doc.clear();
  const std::string_view text = withoutBlanksAndMark(answer);
  if (text.empty()) return {ItemFate::NoAnswer};
  if (text.front() == '{') {
    // The platform's JSON form reads into the same tree as the XML form.
    std::string converted;
    TextReading reading;
    std::optional<std::string> xml = jsonAsXml(textAsUtf8(text, converted, &reading));
    std::string().swap(converted);
    if (!xml || !doc.loadTaking(std::move(*xml), true)) {
      doc.clear();
      return {ItemFate::Unreadable};
    }
    ItemOutcome outcome = itemOrServiceError(doc);
    noteReading(reading, outcome);
    return outcome;
  }
  if (text.front() != '<') return {ItemFate::NotXml};
  if (!endsWhole(text)) return {ItemFate::Unreadable};
  if (!doc.loadTaking(std::move(answer), true)) {
    doc.clear();
    return {ItemFate::Unreadable};
  }
  ItemOutcome outcome = itemOrServiceError(doc);
  noteReading(doc.textReading(), outcome);
  if (outcome.fate != ItemFate::Pending) answer = doc.loadedData();  // for the log, in UTF-8
  return outcome;
}

ItemOutcome ItemSource::fetch(const std::string& itemId, XmlDoc& doc, std::string& answer) const {
  const std::string address = requestFor(itemId);
  PageAnswer page = address.empty() || !fetchPage ? PageAnswer() : fetchPage(address);
  answer = std::move(page.text);
  switch (page.end) {
    case AnswerEnd::TooLarge:
      return {ItemFate::AnswerTooLarge};
    case AnswerEnd::Endless:
      return {ItemFate::AnswerEndless};
    case AnswerEnd::OutOfMemory:
      return {ItemFate::OutOfMemory};
    case AnswerEnd::Whole:
      break;
  }
  return readItemAnswer(answer, doc);
}

std::string ItemSource::masked(std::string text) const {
  const std::string& key = endpoints.installKey;
  return redactSecret(redactSecret(std::move(text), percentEncode(key)), key);
}

}  // namespace qm
