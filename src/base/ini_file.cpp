#include "base/ini_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/read_file.h"
#include "base/replace_file.h"
#include "textutil/encoding.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

// A section header's name, or nothing when the line is not a header.
std::optional<std::string_view> sectionName(std::string_view line) {
  std::string_view text = trimmed(line);
  if (text.empty() || text.front() != '[') return std::nullopt;
  std::size_t close = text.find(']');
  std::string_view name = close == std::string_view::npos ? text.substr(1) : text.substr(1, close - 1);
  return trimmed(name);
}

// Splits a key line at its first "="; nothing for a line without one.
std::optional<std::pair<std::string_view, std::string_view>> keyAndValue(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return std::make_pair(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
}

std::string_view withoutQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// A value with a line break would turn its tail into a line of its own.
std::string oneLine(std::string_view value) {
  std::string text(value);
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

bool isGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Cuts a GBK text to at most `limit` bytes without splitting a double-byte character.
std::string_view cutGbk(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t i = 0;
  while (i < limit) {
    std::size_t width = isGbkLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + width > limit) break;
    i += width;
  }
  return text.substr(0, i);
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

std::string swapBytePairs(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return out;
}

}  // namespace

bool gbkNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (isGbkLeadByte(x)) {
      if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

IniFile IniFile::load(const std::string& path) {
  // A settings file of a few kilobytes; anything far larger is no settings file.
  constexpr std::uint64_t kMostBytes = 4 << 20;
  const std::optional<std::string> bytes = readWholeFile(path, kMostBytes);
  if (!bytes) return {};
  return fromBytes(*bytes);
}

IniFile IniFile::fromBytes(std::string_view bytes) {
  IniFile ini;
  // Kept as GBK inside, which holds every character of the other forms (as GB18030).
  std::string text;
  if (bytes.starts_with(kUtf8Mark)) {
    ini.encoding_ = Encoding::Utf8WithMark;
    text = utf8ToGbk(bytes.substr(kUtf8Mark.size()));
  } else if (bytes.starts_with(kUtf16LeMark)) {
    ini.encoding_ = Encoding::Utf16LeWithMark;
    text = utf8ToGbk(utf16leToUtf8(bytes.substr(kUtf16LeMark.size())));
  } else if (bytes.starts_with(kUtf16BeMark)) {
    ini.encoding_ = Encoding::Utf16BeWithMark;
    text = utf8ToGbk(utf16leToUtf8(swapBytePairs(bytes.substr(kUtf16BeMark.size()))));
  } else if (!isAscii(bytes) && isWellFormedUtf8(bytes)) {
    // What editors on other systems write; GBK text with characters beyond ASCII is almost never
    // well-formed UTF-8 as well.
    ini.encoding_ = Encoding::Utf8;
    text = utf8ToGbk(bytes);
  } else {
    ini.damaged_ = !isWellFormedGbk(bytes);
    text = bytes;
  }
  // A line ends at "\r\n", "\n" or a lone "\r"; no GBK trail byte is either of them.
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      ini.lines_.push_back({text.substr(start), ""});
      break;
    }
    const std::size_t endingSize = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    ini.lines_.push_back({text.substr(start, end - start), text.substr(end, endingSize)});
    start = end + endingSize;
  }
  if (!ini.lines_.empty() && !ini.lines_.front().ending.empty()) ini.newline_ = ini.lines_.front().ending;
  return ini;
}

IniFile::Found IniFile::find(std::string_view gbkSection, std::string_view gbkKey) const {
  Found found;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    auto name = sectionName(lines_[i].text);
    if (found.sectionLine == npos) {
      if (name && gbkNamesEqual(*name, gbkSection)) found.sectionLine = i;
      continue;
    }
    if (name) {
      found.sectionEnd = i;
      return found;
    }
    if (found.keyLine == npos) {
      auto pair = keyAndValue(lines_[i].text);
      if (pair && gbkNamesEqual(pair->first, gbkKey)) found.keyLine = i;
    }
  }
  if (found.sectionLine != npos) found.sectionEnd = lines_.size();
  return found;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
  Found found = find(utf8ToGbk(section), utf8ToGbk(key));
  if (found.keyLine == npos) return std::nullopt;
  std::string_view raw = withoutQuotes(keyAndValue(lines_[found.keyLine].text)->second);
  raw = raw.substr(0, raw.find('\0'));  // the profile functions hand values over as C strings
  return gbkToUtf8(cutGbk(raw, kMaxValueBytes));
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view fallback) const {
  auto text = value(section, key);
  return text ? *text : std::string(fallback);
}

long long IniFile::readInt(std::string_view section, std::string_view key, long long fallback) const {
  auto text = value(section, key);
  if (!text) return fallback;
  return leadingNumber(*text);
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string gbkSection = utf8ToGbk(section);
  const std::string gbkKey = utf8ToGbk(key);
  const std::string gbkValue = utf8ToGbk(oneLine(value));
  const std::string line = gbkKey + "=" + gbkValue;
  Found found = find(gbkSection, gbkKey);
  if (found.keyLine != npos) {
    // The key keeps its spelling in the file, as the profile functions keep it.
    std::string& text = lines_[found.keyLine].text;
    text = std::string(keyAndValue(text)->first) + "=" + gbkValue;
    return;
  }
  if (found.sectionLine == npos) {
    if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = newline_;
    lines_.push_back({"[" + gbkSection + "]", newline_});
    lines_.push_back({line, newline_});
    return;
  }
  // After the section's last non-blank line, so that a blank line before the next section stays.
  std::size_t insertAt = found.sectionEnd;
  while (insertAt > found.sectionLine + 1 && trimmed(lines_[insertAt - 1].text).empty()) --insertAt;
  if (lines_[insertAt - 1].ending.empty()) lines_[insertAt - 1].ending = newline_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{line, newline_});
}

std::string IniFile::bytes() const {
  std::string out;
  for (const Line& line : lines_) out += line.text + line.ending;
  switch (encoding_) {
    case Encoding::Gbk: return out;
    case Encoding::Utf8: return gbkToUtf8(out);
    case Encoding::Utf8WithMark: return std::string(kUtf8Mark) + gbkToUtf8(out);
    case Encoding::Utf16LeWithMark: return std::string(kUtf16LeMark) + utf8ToUtf16le(gbkToUtf8(out));
    case Encoding::Utf16BeWithMark: return std::string(kUtf16BeMark) + swapBytePairs(utf8ToUtf16le(gbkToUtf8(out)));
  }
  return out;
}

std::string IniFile::save(const std::string& path) const { return replaceFile(path, bytes()); }

}  // namespace qm
