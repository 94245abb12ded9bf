/*
 * Swaps the CDATA sections of a text for short numbered markers and records where the contents lie
 * in the original. A caller first draws a marker that the data does not contain, then passes the
 * same data and marker to extractCdata. The recorded offsets point into that data, so it must stay
 * available for as long as the contents are wanted.
 */
#include "textutil/cdata_sections.h"

#include <string.h>

#include <chrono>
#include <random>

namespace qm {
namespace {

constexpr std::string_view kCdataStart = "<![CDATA[";
constexpr std::string_view kCdataEnd = "]]>";
constexpr int kMarkerTries = 100;
constexpr std::size_t kMarkerLetters = 5;

std::string drawMarker(std::size_t letters, const std::function<char()>& drawLetter) {
  std::string marker = "@";
  for (std::size_t i = 0; i < letters; ++i) marker += drawLetter();
  return marker;
}

// Like string_view::find, but stops only at the needle's square bracket: brackets are rare in
// markup and descriptions, whereas stopping at every "<" or ">" costs a call per tag.
std::size_t findFrom(std::string_view data, std::string_view what, std::size_t from) {
  // Offset of the bracket within the needle: 2 for "<![CDATA[" and 0 for "]]>". The needle must
  // hold a bracket, or this would be npos.
  const std::size_t key = what.find_first_of("[]");
  // Starting at from + key keeps a match from beginning before `from`, and keeps at - key from
  // going below zero.
  for (std::size_t at = from + key; at < data.size();) {
    const void* found = memchr(data.data() + at, what[key], data.size() - at);
    if (!found) break;
    at = static_cast<std::size_t>(static_cast<const char*>(found) - data.data());
    // Near the end of the data compare sees a shortened piece, which is unequal to the needle, so
    // a cut-off tag is no match.
    if (data.compare(at - key, what.size(), what) == 0) return at - key;
    ++at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string makeCdataMarker(std::string_view data, const std::function<char()>& drawLetter) {
  for (int attempt = 0; attempt < kMarkerTries; ++attempt) {
    std::string marker = drawMarker(kMarkerLetters, drawLetter);
    if (data.find(marker) == std::string_view::npos) return marker;
  }
  for (std::size_t letters = kMarkerLetters + 1;; ++letters) {
    std::string marker = drawMarker(letters, drawLetter);
    if (data.find(marker) == std::string_view::npos) return marker;
  }
}

std::string makeCdataMarker(std::string_view data) {
  std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> letter(0, 25);
  return makeCdataMarker(data, [&] { return static_cast<char>('A' + letter(generator)); });
}

bool holdsCdata(std::string_view data) { return findFrom(data, kCdataStart, 0) != std::string_view::npos; }

std::optional<CdataExtraction> extractCdata(std::string_view data, std::string_view marker) {
  struct Found {
    std::size_t start;  // of "<![CDATA["
    std::size_t end;    // of "]]>"
  };
  std::vector<Found> found;
  std::size_t contents = 0;
  // The search goes on behind each "]]>", so a "<![CDATA[" inside a section counts as content and
  // opens nothing.
  for (std::size_t start = findFrom(data, kCdataStart, 0); start != std::string_view::npos;) {
    const std::size_t end = findFrom(data, kCdataEnd, start + kCdataStart.size());
    if (end == std::string_view::npos) return std::nullopt;
    found.push_back({start, end});
    contents += end - start - kCdataStart.size();
    start = findFrom(data, kCdataStart, end + kCdataEnd.size());
  }
  CdataExtraction result;
  result.sections.reserve(found.size());
  // Only a capacity estimate: the 12 bytes beyond the marker hold the comma, the point and an
  // ordinal of up to ten digits.
  result.text.reserve(data.size() - contents + found.size() * (marker.size() + 12));
  std::size_t copied = 0;
  for (const Found& section : found) {
    result.text.append(data, copied, section.start - copied);
    const std::size_t contentOffset = section.start + kCdataStart.size();
    // Recorded before the marker is appended, so that text.size() is the marker's own position and
    // sections.size() below is its ordinal. With marker "@ABCDE", "a<![CDATA[xy]]>b" gives
    // markerAt 1, contentOffset 10, contentSize 2 and the text "a@ABCDE,1.b".
    result.sections.push_back({result.text.size(), contentOffset, section.end - contentOffset});
    result.text.append(marker).append(",").append(std::to_string(result.sections.size())).append(".");
    copied = section.end + kCdataEnd.size();
  }
  result.text.append(data, copied);
  return result;
}

}  // namespace qm
