/*
 * Finds media addresses in description texts by running two patterns over each text and turning
 * every match into a record. A match first loses its suffix or quotes where its pattern calls for
 * that, then its extension is read, and `recordOf` adds the MD5 name and the place in the text.
 * Records are grouped by pattern, so they need not follow the order of the text, and an address
 * found twice gives two records.
 */
#include "media/media_scan.h"

#include <cctype>

#include "textutil/md5.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr const char* kVoicePattern = "<voice>(.*?)</voice>";
constexpr const char* kMobilePicturePattern = "<img>(.*?)</img>";
constexpr const char* kVoiceExtension = ".mp3";

bool isAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool endsWith(const std::string& text, std::string_view ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Takes "_.webp" off the end of `text`; true when it was there.
bool dropWebpSuffix(std::string& text) {
  if (!endsWith(text, kWebpSuffix)) return false;
  text.resize(text.size() - std::string_view(kWebpSuffix).size());
  return true;
}

// Drops the quotes around `text`; true when it began with one.
bool dropQuotes(std::string& text) {
  if (text.empty() || text.front() != '"') return false;
  // The last character goes by position, whatever it is: a background match that opens with a
  // quote but ends in a blank loses both. A lone quote leaves an empty string.
  text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
  return true;
}

// `start` must be lower-case, since the lowering is done to `text` alone.
bool startsWithIgnoringCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != start[i]) return false;
  return true;
}

// The record of `address`, found `skipped` characters into the match at `found.offset`.
MediaRecord recordOf(const std::string& text, const FoundText& found, std::size_t skipped, std::string address,
                     bool webpSuffix, std::string extension) {
  MediaRecord record;
  // Taken before `address` is moved into the record below.
  record.name = md5Hex(address);
  record.extension = std::move(extension);
  record.address = std::move(address);
  record.webpSuffix = webpSuffix;
  // The suffix is put back so that the place covers all that stands in the text: for `a.jpg_.webp`
  // the address is `a.jpg`, but `length` is 11.
  const std::string replaced = record.address + (webpSuffix ? kWebpSuffix : "");
  const std::size_t offset = found.offset + skipped;
  if (text.compare(offset, replaced.size(), replaced) == 0) {
    record.offset = offset;
    record.length = replaced.size();
  }
  return record;
}

}  // namespace

// `a/b.jpg` gives `.jpg`; `a/b.jpeg` and `a/b.jpg?x=1` give nothing, as their last four characters
// do not begin with the dot.
std::string mediaExtension(const std::string& address) {
  if (address.size() < 4) return {};
  const std::string last = address.substr(address.size() - 4);
  if (last[0] != '.') return {};
  for (std::size_t i = 1; i < last.size(); ++i)
    if (!isAsciiAlnum(last[i])) return {};
  return last;
}

bool namesHost(std::string_view address) {
  for (const std::string_view scheme : {"http:", "https:"})
    if (startsWithIgnoringCase(address, scheme)) {
      address.remove_prefix(scheme.size());
      break;
    }
  if (!address.starts_with("//")) return false;
  address.remove_prefix(2);
  const std::string_view host = trimmed(address.substr(0, address.find_first_of("/?#\\")));
  return !host.empty();
}

std::vector<MediaRecord> scanDescription(PatternEngine engine, const std::string& text) {
  std::vector<MediaRecord> records;
  for (FoundText& found : findAllMatchesWithOffsets(engine, kSourcePattern, text, 1)) {
    std::string address = std::move(found.text);
    const bool webp = dropWebpSuffix(address);
    // Read while `address` still holds its text; the next line moves it away.
    std::string extension = mediaExtension(address);
    records.push_back(recordOf(text, found, 0, std::move(address), webp, std::move(extension)));
  }
  for (FoundText& found : findAllMatchesWithOffsets(engine, kBackgroundPattern, text, 1)) {
    std::string address = std::move(found.text);
    const bool webp = dropWebpSuffix(address);
    const bool quoted = dropQuotes(address);
    std::string extension = mediaExtension(address);
    // A dropped opening quote shifts the address one character into the match, and the offset has
    // to follow.
    records.push_back(recordOf(text, found, quoted ? 1 : 0, std::move(address), webp, std::move(extension)));
  }
  return records;
}

std::vector<MediaRecord> scanMobileDescription(PatternEngine engine, const std::string& text) {
  std::vector<MediaRecord> records;
  for (FoundText& found : findAllMatchesWithOffsets(engine, kVoicePattern, text, 1)) {
    std::string address = std::move(found.text);
    std::string extension = mediaExtension(address);
    if (extension.empty()) extension = kVoiceExtension;
    // The mobile patterns do not look for "_.webp": such an ending stays part of the address.
    records.push_back(recordOf(text, found, 0, std::move(address), false, std::move(extension)));
  }
  for (FoundText& found : findAllMatchesWithOffsets(engine, kMobilePicturePattern, text, 1)) {
    std::string address = std::move(found.text);
    const bool quoted = dropQuotes(address);
    std::string extension = mediaExtension(address);
    records.push_back(recordOf(text, found, quoted ? 1 : 0, std::move(address), false, std::move(extension)));
  }
  return records;
}

}  // namespace qm
