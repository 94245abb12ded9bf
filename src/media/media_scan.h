#pragma once
// The media an item's description texts point at: picture addresses of the description (HTML)
// and the pictures and voices of the mobile description, one record per address found.
#include <string>
#include <string_view>
#include <vector>

#include "textutil/pattern_helper.h"

namespace qm {

inline constexpr const char* kWebpSuffix = "_.webp";
// The description's picture attributes; group 1 is the address (quotes or closing blank included).
inline constexpr const char* kSourcePattern = R"re(src="(.*?)")re";
inline constexpr const char* kBackgroundPattern = R"re(background=(".*?"|.*? ))re";

struct MediaRecord {
  std::string address;     // the address to fetch, as found (suffix and quotes removed)
  std::string name;        // 32 lower-case hex digits: MD5 of the GBK bytes of the address
  std::string extension;   // "." and three letters or digits ending the address, else empty
  std::string localPath;   // set by the download
  bool fetched = false;    // set by the download: the local file holds something
  bool webpSuffix = false; // "_.webp" was taken off the end of the matched text
  // Where the address (with its "_.webp" when it had one) stands in the scanned text; npos when
  // the matched text holds it nowhere as a whole (a lone quote left over from a stripped suffix).
  std::size_t offset = std::string::npos;
  std::size_t length = 0;

  bool operator==(const MediaRecord&) const = default;
};

// The address's last four characters when they are "." and three ASCII letters or digits, else
// empty: outside input never gets to pick anything else of a file name.
std::string mediaExtension(const std::string& address);

// Whether the address names a host that a download could reach: "http:", "https:" or nothing,
// then "//" and a host. A bare "/", a relative path or digits alone name none.
bool namesHost(std::string_view address);

// Group 1 of every `src="(.*?)"`, then of every `background=(".*?"|.*? )`, in order, by `engine`.
// A match ending in "_.webp" loses it (and is marked); a quoted background value loses its quotes.
std::vector<MediaRecord> scanDescription(PatternEngine engine, const std::string& text);

// Group 1 of every `<voice>(.*?)</voice>` (an address without an extension gets ".mp3"), then of
// every `<img>(.*?)</img>` (quotes removed), in order, by `engine`.
std::vector<MediaRecord> scanMobileDescription(PatternEngine engine, const std::string& text);

}  // namespace qm
