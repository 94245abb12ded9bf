#include "media/media_scan.h"

#include "textutil/md5.h"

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

void dropQuotes(std::string& text) {
  if (!text.empty() && text.front() == '"') text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
}

MediaRecord recordOf(std::string address, bool webpSuffix, std::string extension) {
  MediaRecord record;
  record.name = md5Hex(address);
  record.extension = std::move(extension);
  record.address = std::move(address);
  record.webpSuffix = webpSuffix;
  return record;
}

}  // namespace

std::string mediaExtension(const std::string& address) {
  if (address.size() < 4) return {};
  const std::string last = address.substr(address.size() - 4);
  if (last[0] != '.') return {};
  for (std::size_t i = 1; i < last.size(); ++i)
    if (!isAsciiAlnum(last[i])) return {};
  return last;
}

std::vector<MediaRecord> scanDescription(PatternEngine engine, const std::string& text) {
  std::vector<MediaRecord> records;
  for (std::string address : findAllMatches(engine, kSourcePattern, text, 1)) {
    const bool webp = dropWebpSuffix(address);
    std::string extension = mediaExtension(address);
    records.push_back(recordOf(std::move(address), webp, std::move(extension)));
  }
  for (std::string address : findAllMatches(engine, kBackgroundPattern, text, 1)) {
    const bool webp = dropWebpSuffix(address);
    dropQuotes(address);
    std::string extension = mediaExtension(address);
    records.push_back(recordOf(std::move(address), webp, std::move(extension)));
  }
  return records;
}

std::vector<MediaRecord> scanMobileDescription(PatternEngine engine, const std::string& text) {
  std::vector<MediaRecord> records;
  for (std::string address : findAllMatches(engine, kVoicePattern, text, 1)) {
    std::string extension = mediaExtension(address);
    if (extension.empty()) extension = kVoiceExtension;
    records.push_back(recordOf(std::move(address), false, std::move(extension)));
  }
  for (std::string address : findAllMatches(engine, kMobilePicturePattern, text, 1)) {
    dropQuotes(address);
    std::string extension = mediaExtension(address);
    records.push_back(recordOf(std::move(address), false, std::move(extension)));
  }
  return records;
}

}  // namespace qm
