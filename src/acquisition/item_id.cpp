/*
 * Cuts the item id out of an address by trying up to three pairs of marks in turn, each on the
 * same trimmed, folded and lower-cased copy and only while the id is still empty.
 */
#include "acquisition/item_id.h"

#include <algorithm>

#include "textutil/encoding.h"
#include "textutil/unicode_blanks.h"

namespace qm {
namespace {

constexpr std::string_view kMobilePage = "a.m.taobao.com/i";

std::string between(const std::string& text, std::string_view open, std::string_view close) {
  const std::size_t start = text.find(open);
  if (start == std::string::npos) return {};
  const std::size_t from = start + open.size();
  const std::size_t end = text.find(close, from);
  // An opening mark without its closing one gives empty text, not the rest of the address.
  return end == std::string::npos ? std::string() : text.substr(from, end - from);
}

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string extractItemId(std::string_view address, std::string_view taiwanItemHost) {
  // The added "&" closes an id at the very end: "item.htm?id=12" becomes "item.htm&id=12&".
  // Searching for "&id=" passes over "&spuid=5".
  std::string text = asciiLower(foldedFullWidthAddress(trimmedUnicodeBlanks(address))) + "&";
  for (char& c : text)
    if (c == '#' || c == '?') c = '&';
  std::string id(trimmedUnicodeBlanks(between(text, "&id=", "&")));
  if (id.empty() && !taiwanItemHost.empty() && text.find(asciiLower(taiwanItemHost)) != std::string::npos)
    id = trimmedUnicodeBlanks(between(text, "item/", ".htm"));
  if (id.empty()) {
    std::string mobile = between(text, kMobilePage, ".htm");
    if (allDigits(mobile)) id = std::move(mobile);
  }
  return id;
}

}  // namespace qm
