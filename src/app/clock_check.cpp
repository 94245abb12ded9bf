/*
 * Reads a date and time out of a page's text and compares it with the local clock to show or hide
 * the warning. A page without a usable time counts as no difference, so it hides the warning.
 */
#include "app/clock_check.h"

#include <re2/re2.h>

#include <cstdlib>
#include <vector>

#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr long long kToleratedMinutes = 5;

}  // namespace

std::optional<LocalDateTime> parseTimePage(std::string_view pageText) {
  static const RE2 pattern(R"((\d+/\d+/\d+.\d+:\d+:\d+))");
  re2::StringPiece found;
  // Only the first match is tried; if it is rejected further down, later times on the page are not
  // looked at.
  if (!RE2::PartialMatch(re2::StringPiece(pageText.data(), pageText.size()), pattern, &found)) return std::nullopt;
  const std::string_view match(found.data(), found.size());
  const auto halves = splitParts(match, ' ', LastPart::KeptWhenEmpty);
  // The pattern lets any one character stand between date and time, but only a space gives two
  // halves here.
  if (halves.size() != 2) return std::nullopt;
  const auto date = splitParts(halves[0], '/', LastPart::KeptWhenEmpty);
  const auto time = splitParts(halves[1], ':', LastPart::KeptWhenEmpty);
  if (date.size() != 3 || time.size() != 3) return std::nullopt;
  auto day = wholeNumber<int>(date[0]), month = wholeNumber<int>(date[1]), year = wholeNumber<int>(date[2]);
  auto hour = wholeNumber<int>(time[0]), minute = wholeNumber<int>(time[1]), second = wholeNumber<int>(time[2]);
  if (!day || !month || !year || !hour || !minute || !second) return std::nullopt;
  // The page puts the day first: "25/12/2024 08:30:00" becomes 2024, 12, 25, 8, 30, 0.
  LocalDateTime server{*year, *month, *day, *hour, *minute, *second};
  if (!server.valid()) return std::nullopt;
  return server;
}

long long minutesApart(const LocalDateTime& a, const LocalDateTime& b) {
  return std::llabs((a.serialSeconds() - b.serialSeconds()) / 60);
}

void runClockCheck(const std::string& timePageAddress, const Clock& clock, const PageFetcher& fetch,
                   ClockWarning& warning) {
  const LocalDateTime local = clock.now();
  LocalDateTime server = local;
  if (!timePageAddress.empty()) {
    if (auto shown = parseTimePage(fetch(timePageAddress))) server = *shown;
  }
  // Seconds are cut off before comparing: 359 seconds apart is 5 minutes and stays quiet, 360 is 6
  // and warns.
  warning.setClockWarningVisible(minutesApart(local, server) > kToleratedMinutes);
}

}  // namespace qm
