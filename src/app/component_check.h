#pragma once
// The start-up check that the request and pattern libraries answer, with the messages the user
// knows for a missing component.
#include <functional>

namespace qm {

class Desktop;

struct ComponentProbes {
  std::function<bool()> httpRequestObject;  // the request object of the session-less transports
  std::function<bool()> patternEngine;      // the pattern engine compiles "111"
  std::function<bool()> xmlHttpObject;      // the request object of the browser-session transport
};

// Probes backed by the real libraries.
ComponentProbes libraryProbes();

struct ComponentCheckResult {
  bool httpAvailable = true;
  bool xmlHttpAvailable = true;
  // The pattern engine failed its probe: use the built-in engine for this run (RegExp = 1),
  // without writing that back to the settings file.
  bool useBuiltInPatternEngine = false;
};

ComponentCheckResult runComponentCheck(const ComponentProbes& probes, Desktop& desktop);

}  // namespace qm
