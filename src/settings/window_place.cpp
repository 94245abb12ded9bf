#include "settings/window_place.h"

#include <limits>

#include "base/ini_file.h"
#include "settings/settings.h"

namespace qm {
namespace {

constexpr const char* kLeft = "WinLeft";
constexpr const char* kTop = "WinTop";
constexpr const char* kLastGroup = "LastGroup";

// A coordinate the file holds, or nothing when the key is missing or out of any screen's range.
std::optional<int> readCoordinate(const IniFile& ini, const char* key) {
  if (!ini.value(kSettingsSection, key)) return std::nullopt;
  const long long value = ini.readInt(kSettingsSection, key, 0);
  constexpr long long kLimit = 1'000'000;
  if (value < -kLimit || value > kLimit) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

WindowPlace readWindowPlace(const IniFile& ini) {
  WindowPlace place;
  place.left = readCoordinate(ini, kLeft);
  place.top = readCoordinate(ini, kTop);
  if (!place.left || !place.top) place.left = place.top = std::nullopt;
  place.groupKey = ini.readString(kSettingsSection, kLastGroup, "");
  return place;
}

void writeWindowPlace(IniFile& ini, const WindowPlace& place) {
  if (place.left && place.top) {
    ini.set(kSettingsSection, kLeft, std::to_string(*place.left));
    ini.set(kSettingsSection, kTop, std::to_string(*place.top));
  }
  ini.set(kSettingsSection, kLastGroup, place.groupKey);
}

WindowPlace loadWindowPlace(const std::string& settingsFile) { return readWindowPlace(IniFile::load(settingsFile)); }

std::string saveWindowPlace(const std::string& settingsFile, const WindowPlace& place) {
  IniFile ini = IniFile::load(settingsFile);
  writeWindowPlace(ini, place);
  return ini.save(settingsFile);
}

}  // namespace qm
