#include "textutil/json_as_xml.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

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

// Text as element content: plain when it holds neither "<" nor "&", else in CDATA sections (a
// "]]>" inside is split across two sections).
void appendText(std::string& out, std::string_view text) {
  if (text.find_first_of("<&") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out += "<![CDATA[";
  for (std::size_t end; (end = text.find("]]>")) != std::string_view::npos; text.remove_prefix(end + 2))
    out.append(text.substr(0, end + 2)).append("]]><![CDATA[");
  out.append(text).append("]]>");
}

// Builds the XML as the reader walks the JSON. Each open object or array remembers the element
// name its members take: an object member its key, an array item the array's own key.
class XmlBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, XmlBuilder> {
 public:
  explicit XmlBuilder(std::size_t sizeHint) { out_.reserve(sizeHint + sizeHint / 4 + 64); }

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
  rapidjson::MemoryStream stream(json.data(), json.size());
  XmlBuilder builder(json.size());
  rapidjson::Reader reader;
  // Iterative: nesting depth costs heap, not stack; numbers stay as written ("168.00").
  constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseStopWhenDoneFlag;
  if (reader.Parse<kFlags>(stream, builder).IsError()) return std::nullopt;
  return builder.take();
}

}  // namespace qm
