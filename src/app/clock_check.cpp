#include "app/clock_check.h"

#include <re2/re2.h>

#include <charconv>
#include <cstdlib>
#include <vector>

namespace qm {
namespace {

constexpr long long kToleratedMinutes = 5;

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

std::optional<int> toNumber(std::string_view digits) {
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<LocalDateTime> parseTimePage(std::string_view pageText) {
  static const RE2 pattern(R"((\d+/\d+/\d+.\d+:\d+:\d+))");
  re2::StringPiece found;
  if (!RE2::PartialMatch(re2::StringPiece(pageText.data(), pageText.size()), pattern, &found)) return std::nullopt;
  const std::string_view match(found.data(), found.size());
  const auto halves = split(match, ' ');
  if (halves.size() != 2) return std::nullopt;
  const auto date = split(halves[0], '/');
  const auto time = split(halves[1], ':');
  if (date.size() != 3 || time.size() != 3) return std::nullopt;
  auto day = toNumber(date[0]), month = toNumber(date[1]), year = toNumber(date[2]);
  auto hour = toNumber(time[0]), minute = toNumber(time[1]), second = toNumber(time[2]);
  if (!day || !month || !year || !hour || !minute || !second) return std::nullopt;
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
  warning.setClockWarningVisible(minutesApart(local, server) > kToleratedMinutes);
}

}  // namespace qm
