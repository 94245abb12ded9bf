#pragma once
// CDATA sections are taken out of an XML text before it is split at "<", and a marker stands in
// their place, so that markup inside a description never reaches the tag reader.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// "@" and five capital letters that occur nowhere in `data`. After 100 draws that all occur, the
// marker grows by one letter per further draw, which must end: a marker longer than the data
// cannot occur in it.
std::string makeCdataMarker(std::string_view data, const std::function<char()>& drawLetter);

// The same with letters drawn from a generator seeded from the clock.
std::string makeCdataMarker(std::string_view data);

// One section taken out: where its marker stands in the marked text and where its contents lie in
// the data, which they are not copied out of.
struct CdataSection {
  std::size_t markerAt = 0;
  std::size_t contentOffset = 0;
  std::size_t contentSize = 0;
};

struct CdataExtraction {
  std::string text;                    // the marked text
  std::vector<CdataSection> sections;  // in document order
};

// Whether `data` opens a CDATA section anywhere.
bool holdsCdata(std::string_view data);

// Replaces each "<![CDATA[...]]>" by the marker, a ",", its ordinal from 1 and a ".". A section
// without its "]]>" makes the whole text unreadable: nothing is returned.
std::optional<CdataExtraction> extractCdata(std::string_view data, std::string_view marker);

// The section that a stretch of the marked text stands for: the first whose marker begins in it.
// The marker was drawn against the data, so it occurs only where a section was taken out, always
// with a valid ordinal after it. Stretches must be asked for in increasing order.
class CdataCursor {
 public:
  explicit CdataCursor(const std::vector<CdataSection>& sections) : sections_(sections) {}
  const CdataSection* sectionIn(std::size_t from, std::size_t to) {
    while (next_ < sections_.size() && sections_[next_].markerAt < from) ++next_;
    return next_ < sections_.size() && sections_[next_].markerAt < to ? &sections_[next_] : nullptr;
  }

 private:
  const std::vector<CdataSection>& sections_;
  std::size_t next_ = 0;
};

}  // namespace qm
