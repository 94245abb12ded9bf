#pragma once
// Where the window stood, how large it was and which group it showed when it was last closed, kept
// in Config.ini ([Set] WinLeft, WinTop, WinWidth, WinHeight, WinMax, LastGroup), so that the next
// start opens as the last one ended.
#include <optional>
#include <string>

namespace qm {

class IniFile;

struct WindowPlace {
  std::optional<int> left;  // the window's top left corner on the desktop, when known
  std::optional<int> top;
  std::string groupKey;     // the group shown; empty when none was
  std::optional<int> width;  // its size when not maximised, when known
  std::optional<int> height;
  bool maximized = false;

  bool operator==(const WindowPlace&) const = default;
};

WindowPlace readWindowPlace(const IniFile& ini);
void writeWindowPlace(IniFile& ini, const WindowPlace& place);

// The place kept in the settings file; nothing known when the file or the keys are missing.
WindowPlace loadWindowPlace(const std::string& settingsFile);
// Writes the place into the settings file, every other line kept. Empty on success, else the reason.
[[nodiscard]] std::string saveWindowPlace(const std::string& settingsFile, const WindowPlace& place);

}  // namespace qm
