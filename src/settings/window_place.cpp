/*
 * Reads and writes the window's place as keys of the settings section in an IniFile. Reading
 * treats left and top as one pair and width and height as another, and a pair is kept whole or
 * dropped whole. Writing follows the same pairs, and the load and save functions wrap both
 * directions around the file.
 */
#include "settings/window_place.h"

#include <limits>

#include "base/ini_file.h"
#include "settings/settings.h"

namespace qm {
namespace {

constexpr const char* kLeft = "WinLeft";
constexpr const char* kTop = "WinTop";
constexpr const char* kWidth = "WinWidth";
constexpr const char* kHeight = "WinHeight";
constexpr const char* kMaximized = "WinMax";
constexpr const char* kLastGroup = "LastGroup";

// A coordinate the file holds, or nothing when the key is missing or out of any screen's range.
std::optional<int> readCoordinate(const IniFile& ini, const char* key) {
  // Presence is tested first because the fallback 0 passed below is itself a valid coordinate.
  if (!ini.value(kSettingsSection, key)) return std::nullopt;
  const long long value = ini.readInt(kSettingsSection, key, 0);
  constexpr long long kLimit = 1'000'000;
  // The range is tested before the cast to int, so a huge number cannot wrap into a plausible one.
  // Both limits are accepted; 1000001 gives nothing.
  if (value < -kLimit || value > kLimit) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

WindowPlace readWindowPlace(const IniFile& ini) {
  WindowPlace place;
  place.left = readCoordinate(ini, kLeft);
  place.top = readCoordinate(ini, kTop);
  // WinLeft=50 without a usable WinTop leaves both empty.
  if (!place.left || !place.top) place.left = place.top = std::nullopt;
  place.width = readCoordinate(ini, kWidth);
  place.height = readCoordinate(ini, kHeight);
  // The presence tests come first so that neither optional is dereferenced while empty. A size
  // must be positive, whereas the corner above may be negative.
  if (!place.width || !place.height || *place.width <= 0 || *place.height <= 0) place.width = place.height = std::nullopt;
  place.maximized = readFlag(ini.readString(kSettingsSection, kMaximized, ""));
  place.groupKey = ini.readString(kSettingsSection, kLastGroup, "");
  return place;
}

void writeWindowPlace(IniFile& ini, const WindowPlace& place) {
  // An incomplete pair is not written, so the keys already in the file keep their earlier values.
  if (place.left && place.top) {
    ini.set(kSettingsSection, kLeft, std::to_string(*place.left));
    ini.set(kSettingsSection, kTop, std::to_string(*place.top));
  }
  if (place.width && place.height) {
    ini.set(kSettingsSection, kWidth, std::to_string(*place.width));
    ini.set(kSettingsSection, kHeight, std::to_string(*place.height));
  }
  ini.set(kSettingsSection, kMaximized, flagText(place.maximized));
  ini.set(kSettingsSection, kLastGroup, place.groupKey);
}

WindowPlace loadWindowPlace(const std::string& settingsFile) { return readWindowPlace(IniFile::load(settingsFile)); }

std::string saveWindowPlace(const std::string& settingsFile, const WindowPlace& place) {
  IniFile ini = IniFile::load(settingsFile);
  writeWindowPlace(ini, place);
  return ini.save(settingsFile);
}

}  // namespace qm
