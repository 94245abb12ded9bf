// Reading a document: encoding, CDATA sections out, then one pass over the pieces between "<".
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "textutil/cdata_sections.h"
#include "textutil/xml_doc.h"
#include "textutil/xml_encoding.h"
#include "textutil/xml_tag.h"

namespace qm {
namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

std::uint64_t wordAt(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The high bit of each byte of `word` that equals `c`, and no other bit.
std::uint64_t bytesEqual(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ (kEachByte * static_cast<unsigned char>(c));
  return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// Where the next `c` stands from `from` on, or npos. Eight bytes at a time without a call: the
// pieces of a document are short, and a library search costs more to start than to run on them.
std::size_t findByte(std::string_view text, char c, std::size_t from) {
  static_assert(std::endian::native == std::endian::little, "the search reads bytes in little-endian order");
  std::size_t at = from;
  for (; at + 8 <= text.size(); at += 8)
    if (const std::uint64_t hits = bytesEqual(wordAt(text.data() + at), c)) return at + std::countr_zero(hits) / 8;
  for (; at < text.size(); ++at)
    if (text[at] == c) return at;
  return std::string_view::npos;
}

// Where the last ">" of a piece stands, or npos: usually just before a short text.
std::size_t lastClose(std::string_view piece) {
  std::size_t end = piece.size();
  for (; end >= 8; end -= 8)
    if (const std::uint64_t hits = bytesEqual(wordAt(piece.data() + end - 8), '>'))
      return end - 8 + static_cast<std::size_t>(63 - std::countl_zero(hits)) / 8;
  for (; end > 0; --end)
    if (piece[end - 1] == '>') return end - 1;
  return std::string_view::npos;
}

// Calls `visit` with each piece of `text` between two "<" (the text before the first one
// included), stopping when it returns false. With `outsideQuotes`, a "<" between two double
// quotes does not split.
template <typename Visit>
bool forEachPiece(std::string_view text, bool outsideQuotes, Visit visit) {
  if (!outsideQuotes) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t next = findByte(text, '<', start);
      if (!visit(text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start))) return false;
      if (next == std::string_view::npos) return true;
      start = next + 1;
    }
  }
  for (std::string_view piece : splitOutsideQuotes(text, '<'))
    if (!visit(piece)) return false;
  return true;
}

// Whether a closing-tag piece, read without its whitespace, ">" and "/", is exactly `name`.
bool isClosingTagOf(std::string_view piece, std::string_view name) {
  // The usual "/name>": only the name's own bytes could still be ones the reading drops.
  if (piece.size() == name.size() + 2 && piece.back() == '>' && piece.substr(1, name.size()) == name)
    return std::none_of(name.begin(), name.end(), [](char c) { return isXmlSpace(c) || c == '>' || c == '/'; });
  std::size_t matched = 0;
  for (char c : piece) {
    if (isXmlSpace(c) || c == '>' || c == '/') continue;
    if (matched == name.size() || name[matched] != c) return false;
    ++matched;
  }
  return matched == name.size();
}

// Room for the elements of a text at once: growing instead copies a large table and touches
// twice its memory. Item answers take some thirty bytes an element; a denser text still grows
// from a fair start, and counting the tags first would cost another pass over the text. A large
// answer is mostly one long description, not elements: past a cap the table grows as it fills,
// so that tens of megabytes of text do not reserve hundreds of megabytes of nodes.
constexpr std::size_t kMostElementsReserved = std::size_t{1} << 16;
std::size_t elementsExpected(std::string_view text) { return std::min(text.size() / 16 + 16, kMostElementsReserved); }

bool isBareName(std::string_view tagText) {
  return std::none_of(tagText.begin(), tagText.end(), [](char c) { return c == ' ' || c == '=' || c == '"'; });
}

// The name and the attributes of a tag text whose "=" stand tight; false when an attribute token
// has no "=".
template <typename OnAttribute>
bool readTokens(std::string_view tight, std::string_view& name, OnAttribute onAttribute) {
  const std::vector<std::string_view> tokens = splitOutsideQuotes(tight, ' ');
  name = tokens.front();
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i] == "/" || isXmlBlank(tokens[i])) continue;
    const auto attribute = splitAttributeToken(tokens[i]);
    if (!attribute) return false;
    onAttribute(attribute->first, attribute->second);
  }
  return true;
}

}  // namespace

bool XmlDoc::load(std::string_view data, bool convertEncoding, bool splitOutsideQuotes) {
  if (data.empty()) return false;
  std::string copy(data);
  return loadKeeping(copy, convertEncoding, splitOutsideQuotes, true);
}

bool XmlDoc::loadTaking(std::string&& data, bool convertEncoding, bool splitOutsideQuotes) {
  if (data.empty()) return false;
  return loadKeeping(data, convertEncoding, splitOutsideQuotes, false);
}

bool XmlDoc::loadKeeping(std::string& data, bool convertEncoding, bool splitOutsideQuotes, bool keepBytes) {
  clear();
  store_.setData(std::move(data));
  if (readLoadedData(convertEncoding, splitOutsideQuotes)) {
    if (!keepBytes) store_.keepOnlyConverted();
    return true;
  }
  data = store_.takeData();
  clear();
  return false;
}

bool XmlDoc::readLoadedData(bool convertEncoding, bool splitOutsideQuotes) {
  std::string converted;
  std::string_view text = xmlTextAsUtf8(store_.data(), convertEncoding, converted, &reading_);
  // Where the text starts in the source: past a byte order mark when it was not converted.
  const std::size_t contentsStart = converted.empty() && !text.empty() ? static_cast<std::size_t>(text.data() - store_.data().data()) : 0;
  if (!converted.empty()) {
    store_.setConverted(std::move(converted));
    text = store_.source();  // the whole conversion, now where the store keeps it
  }
  if (store_.source().size() > kXmlMostBytes) return false;  // past what a node's offsets reach
  if (!holdsCdata(text)) {
    store_.useSourceAsText();
    return parse(text, {}, contentsStart, splitOutsideQuotes);
  }
  cdataMarker_ = makeCdataMarker(text);
  auto extraction = extractCdata(text, cdataMarker_);
  if (!extraction) return false;
  store_.setText(std::move(extraction->text));
  return parse(store_.markedText(), extraction->sections, contentsStart, splitOutsideQuotes);
}

// Names and attribute values stay views into the text unless whitespace around an "=" has to go.
bool XmlDoc::readTag(std::string_view tagText, XmlLoadedNode& node) {
  if (isBareName(tagText)) {  // the common case
    node.name = store_.spanOf(tagText);
    return true;
  }
  std::string_view name;
  if (!hasLooseEquals(tagText)) {
    node.firstAttribute = store_.attributeCount();
    const bool read = readTokens(tagText, name, [&](std::string_view attribute, std::string_view value) {
      store_.addAttribute(store_.spanOf(attribute), store_.spanOf(value));
    });
    node.name = store_.spanOf(name);
    node.attributeCount = store_.attributeCount() - node.firstAttribute;
    return read;
  }
  const std::string tight = tightenEquals(tagText);
  std::vector<XmlAttr> attributes;
  if (!readTokens(tight, name, [&](std::string_view attribute, std::string_view value) {
        attributes.push_back({std::string(attribute), std::string(value)});
      }))
    return false;
  node.owned = store_.addOwned(std::string(name), std::move(attributes));
  return true;
}

bool XmlDoc::parse(std::string_view text, const std::vector<CdataSection>& sections, std::size_t contentsStart,
                   bool splitOutsideQuotes) {
  // Open elements; at the bottom an unnamed container whose children are the top-level elements.
  // Completed children wait on one shared stack until their parent closes.
  struct OpenElement {
    XmlLoadedNode node;
    std::size_t firstChild;
  };
  std::vector<OpenElement> open(1);
  open.reserve(16);
  std::vector<int> completedChildren;
  completedChildren.reserve(64);
  store_.reserve(elementsExpected(text));
  CdataCursor cdata(sections);
  const bool read = forEachPiece(text, splitOutsideQuotes, [&](std::string_view piece) {
    if (isXmlBlank(piece) || piece.front() == '?' || piece.front() == '!') return true;
    const std::size_t close = lastClose(piece);
    if (close == std::string_view::npos) return false;
    const bool endsWithSlash = close > 0 && piece[close - 1] == '/';
    if (piece.front() == '/') {
      // The whole piece counts, so text after a closing tag spoils the name: "</b>tail" is btail.
      if (endsWithSlash || open.size() < 2 || !isClosingTagOf(piece, store_.nameOf(open.back().node))) return false;
      const auto firstChild = static_cast<std::ptrdiff_t>(open.back().firstChild);
      const std::span<const int> children(completedChildren.begin() + firstChild, completedChildren.end());
      const int number = store_.addLoaded(open.back().node, children);
      open.pop_back();
      completedChildren.resize(static_cast<std::size_t>(firstChild));
      completedChildren.push_back(number);
      return true;
    }
    XmlLoadedNode element;
    if (endsWithSlash) {
      // Text after a self-closing tag belongs to no element and is dropped.
      if (!readTag(piece.substr(0, close - 1), element)) return false;
      completedChildren.push_back(store_.addLoaded(element, {}));
      return true;
    }
    if (!readTag(piece.substr(0, close), element)) return false;
    std::string_view ownText = piece.substr(close + 1);
    const std::size_t textAt = static_cast<std::size_t>(ownText.data() - text.data());
    // A text that holds a section's marker stands wholly for that section.
    const CdataSection* section = cdata.sectionIn(textAt, textAt + ownText.size());
    if (section) ownText = store_.source().substr(contentsStart + section->contentOffset, section->contentSize);
    if (!isXmlBlank(ownText)) {
      element.text = section ? XmlSpan::of(contentsStart + section->contentOffset, section->contentSize) : store_.spanOf(ownText);
      element.textInSource = section != nullptr;
    }
    open.push_back({element, completedChildren.size()});
    return true;
  });
  if (!read) return false;
  root_ = store_.count();
  return true;
}

}  // namespace qm
