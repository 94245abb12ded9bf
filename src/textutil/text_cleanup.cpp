#include "textutil/text_cleanup.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace qm {
namespace {

// The order matters: "&amp;" must come before the references it may hide.
constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
    {"&nbsp;", " "},
    {"&amp;", "&"},
    {"&quote;", "\\"},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&quot;", "\""},
    {"&apos;", "'"},
    {"&lsquo;", "\u2018"},
    {"&rsquo;", "\u2019"},
    {"&ldquo;", "\u201C"},
    {"&rdquo;", "\u201D"},
    {"&hellip;", "\u2026"},
    {"&permil;", "\u2030"},
    {"&copy;", " "},
    {"&rarr;", "\u2192"},
    {"&mdash;", "\u2014"},
    {"&times;", "\u00D7"},
};

constexpr bool everyReferenceLonger() {
  for (const auto& [reference, replacement] : kEntities)
    if (replacement.size() > reference.size()) return false;
  return true;
}
static_assert(everyReferenceLonger(), "decoding in place needs every reference at least as long as its text");

// Keeps the first entry of each key, in order, each followed by ";". The keys are views: the texts
// they lie in must outlive the set.
class FirstEntries {
 public:
  explicit FirstEntries(std::unordered_set<std::string_view>& seen) : seen_(seen) {}
  void offer(std::string_view key, std::string_view entry) {
    if (seen_.insert(key).second) list_.append(entry).append(";");
  }
  const std::string& list() const { return list_; }

 private:
  std::unordered_set<std::string_view>& seen_;
  std::string list_;
};

// "pid:vid:property:value" becomes "pid:vid:value"; anything else stays.
void appendWithoutPropertyName(std::string_view entry, std::string& out) {
  const std::vector<std::string_view> pieces = splitParts(entry, ':');
  if (pieces.size() != 4) {
    out.append(entry);
    return;
  }
  out.append(pieces[0]).append(":").append(pieces[1]).append(":").append(pieces[3]);
}

// The values between two ";" of `search`: ";" + piece + ";" occurs in it exactly when piece is one
// of them, so each look-up costs the piece's length instead of the whole text's.
std::unordered_set<std::string_view> valuesBetweenSemicolons(std::string_view search) {
  std::unordered_set<std::string_view> values;
  for (std::size_t start = search.find(';'); start != std::string_view::npos;) {
    const std::size_t next = search.find(';', start + 1);
    if (next == std::string_view::npos) break;
    values.insert(search.substr(start + 1, next - start - 1));
    start = next;
  }
  return values;
}

// replaceAll within `text` for a `to` no longer than `from`: what is written never passes what is
// still to be read.
void shortenAll(std::string& text, std::string_view from, std::string_view to) {
  std::size_t found = text.find(from);
  if (found == std::string::npos) return;
  char* const bytes = text.data();
  std::size_t written = found;
  std::size_t read = found;
  const auto keep = [&](std::size_t end) {
    std::memmove(bytes + written, bytes + read, end - read);
    written += end - read;
  };
  for (; found != std::string::npos; found = text.find(from, read)) {
    keep(found);
    std::memcpy(bytes + written, to.data(), to.size());
    written += to.size();
    read = found + from.size();
  }
  keep(text.size());
  text.resize(written);
}

}  // namespace

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, copied)) {
    out.append(text, copied, at - copied).append(to);
    copied = at + from.size();
  }
  out.append(text, copied);
  return out;
}

std::string decodeEntities(std::string_view text) {
  std::string decoded(text);
  decodeEntitiesInPlace(decoded);
  return decoded;
}

void decodeEntitiesInPlace(std::string& text) {
  if (text.find('&') == std::string::npos) return;
  for (const auto& [reference, replacement] : kEntities) shortenAll(text, reference, replacement);
}

std::string rebuildPropertyAlias(std::string_view propertyNames, std::string_view inputValues,
                                 std::string_view alias) {
  const std::string names = decodeEntities(propertyNames);
  const std::string values = decodeEntities(inputValues);
  const std::string serviceAlias = decodeEntities(alias);
  std::unordered_set<std::string_view> seen;  // one set for the whole call
  seen.reserve(static_cast<std::size_t>(std::count(names.begin(), names.end(), ';')));

  FirstEntries distinct(seen);
  for (std::string_view entry : splitParts(names, ';')) distinct.offer(entry, entry);

  std::string shortened;
  for (std::string_view entry : splitParts(distinct.list(), ';')) {
    appendWithoutPropertyName(entry, shortened);
    shortened.append(";");
  }

  std::string search = ";" + values + ";";
  std::replace(search.begin(), search.end(), ',', ';');
  const std::unordered_set<std::string_view> searched = valuesBetweenSemicolons(search);
  std::string rebuilt;
  for (std::string_view entry : splitParts(shortened, ';')) {
    const std::vector<std::string_view> pieces = splitParts(entry, ':');
    if (!pieces.empty() && searched.contains(pieces.back())) rebuilt.append(entry).append(";");  // an empty entry names none
  }
  if (serviceAlias.empty()) return rebuilt;

  FirstEntries merged(seen);
  const std::string joined = serviceAlias + ";" + rebuilt;
  for (std::string_view entry : splitParts(joined, ';')) {
    const std::vector<std::string_view> pieces = splitParts(entry, ':');
    if (pieces.size() > 2) merged.offer(entry.substr(0, pieces[0].size() + 1 + pieces[1].size()), entry);  // "pid:vid"
  }
  return merged.list();
}

}  // namespace qm
