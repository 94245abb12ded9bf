#include "textutil/json_as_xml.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// An element name from a key: letters, digits, "_", "-" and "." (not first) are kept, and any byte
// above ASCII, so Chinese keys stay readable; everything else becomes "_".
std::string elementName(std::string_view key) {
  std::string name(key.empty() ? std::string_view("_") : key);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
    const bool later = (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!letter && !(i > 0 && later)) name[i] = '_';
  }
  return name;
}

// Text as element content, escaped as the platform's XML form writes it: the reader keeps entity
// references as they stand, so a JSON value reads back exactly as the same value sent as XML.
void appendText(std::string& out, std::string_view text) {
  for (std::size_t special; (special = text.find_first_of("<>&")) != std::string_view::npos;
       text.remove_prefix(special + 1)) {
    out.append(text.substr(0, special));
    out += text[special] == '<' ? "&lt;" : text[special] == '>' ? "&gt;" : "&amp;";
  }
  out.append(text);
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The code unit of the "\uXXXX" escape at `at`, or -1 when it is no whole escape.
long escapedUnit(std::string_view json, std::size_t at) {
  if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return -1;
  for (std::size_t i = at + 2; i < at + 6; ++i)
    if (!isHexDigit(json[i])) return -1;
  return std::stol(std::string(json.substr(at + 2, 4)), nullptr, 16);
}

// Bytes a "\u" escape at `at` takes when it is sound (a lone unit, or a surrogate pair), or 0
// with `broken` the bytes to replace: the "\u" and the hex digits after it.
std::size_t soundEscape(std::string_view json, std::size_t at, std::size_t& broken) {
  const long unit = escapedUnit(json, at);
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    const long low = escapedUnit(json, at + 6);
    if (low >= 0xDC00 && low <= 0xDFFF) return 12;
  } else if (unit >= 0 && !(unit >= 0xDC00 && unit <= 0xDFFF)) {
    return 6;
  }
  broken = 2;
  while (broken < 6 && at + broken < json.size() && isHexDigit(json[at + broken])) ++broken;
  if (unit >= 0) broken = 6;  // a lone surrogate: the whole escape
  return 0;
}

// The JSON with each broken "\u" escape inside a string made "\uFFFD", so that one bad escape
// costs one character, not the answer. Nothing when every escape is sound (the common case).
std::optional<std::string> withBrokenEscapesMended(std::string_view json) {
  std::optional<std::string> mended;
  std::size_t copied = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] == '"') inString = !inString;
    if (!inString || json[i] != '\\' || i + 1 >= json.size()) continue;
    if (json[i + 1] != 'u') {
      ++i;  // any other escape is one character long
      continue;
    }
    std::size_t broken = 0;
    if (const std::size_t sound = soundEscape(json, i, broken)) {
      i += sound - 1;
      continue;
    }
    if (!mended) mended.emplace().reserve(json.size() + 16);
    mended->append(json.substr(copied, i - copied)).append("\\uFFFD");
    copied = i + broken;
    i = copied - 1;
  }
  if (mended) mended->append(json.substr(copied));
  return mended;
}

// Room for the XML of `json` at once: each "<", ">" and "&" grows by three or four bytes, and a
// quarter more covers the closing names. Growing a large answer's text instead would hold it
// twice over while it is copied.
std::size_t expectedSize(std::string_view json) {
  std::size_t escapes = 0;
  for (const char c : json) escapes += static_cast<std::size_t>(c == '<' || c == '>' || c == '&');
  return json.size() + json.size() / 4 + 4 * escapes + 64;
}

// Builds the XML as the reader walks the JSON. Each open object or array remembers the element
// name its members take: an object member its key, an array item the array's own key.
class XmlBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, XmlBuilder> {
 public:
  explicit XmlBuilder(std::string_view json) { out_.reserve(expectedSize(json)); }

  bool Null() { return value({}); }
  bool Bool(bool b) { return value(b ? "true" : "false"); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) { return value({text, length}); }
  bool String(const char* text, rapidjson::SizeType length, bool) { return value({text, length}); }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    key_ = elementName({text, length});
    return true;
  }
  bool StartObject() {
    openElement();
    frames_.push_back({false, key_});
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    frames_.pop_back();
    closeElement();
    return true;
  }
  bool StartArray() {
    if (frames_.empty()) return false;  // an answer is an object
    // An array is no element of its own: its items repeat the array's name.
    frames_.push_back({true, elementNameHere()});
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    frames_.pop_back();
    return true;
  }

  std::string take() { return std::move(out_); }

 private:
  struct Frame {
    bool array;
    std::string name;  // the array's item name; for an object, its own element name
  };

  // The name the next value takes: the array's name inside an array, else the last key.
  std::string elementNameHere() const { return !frames_.empty() && frames_.back().array ? frames_.back().name : key_; }

  void openElement() {
    if (frames_.empty()) return;  // the outermost object stands for the document itself
    const std::string name = elementNameHere();
    names_.push_back(name);
    out_.append("<").append(name).append(">");
  }
  void closeElement() {
    if (frames_.empty()) return;
    out_.append("</").append(names_.back()).append(">");
    names_.pop_back();
  }
  bool value(std::string_view text) {
    if (frames_.empty()) return false;  // a bare value is no answer
    const std::string name = elementNameHere();
    out_.append("<").append(name).append(">");
    appendText(out_, text);
    out_.append("</").append(name).append(">");
    return true;
  }

  std::string out_ = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  std::vector<Frame> frames_;
  std::vector<std::string> names_;  // open elements
  std::string key_;
};

}  // namespace

std::optional<std::string> jsonAsXml(std::string_view json) {
  const std::optional<std::string> mended = withBrokenEscapesMended(json);
  if (mended) json = *mended;
  rapidjson::MemoryStream stream(json.data(), json.size());
  XmlBuilder builder(json);
  rapidjson::Reader reader;
  // Iterative: nesting depth costs heap, not stack; numbers stay as written ("168.00").
  constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseStopWhenDoneFlag;
  if (reader.Parse<kFlags>(stream, builder).IsError()) return std::nullopt;
  return builder.take();
}

}  // namespace qm
