#pragma once
// A plain HTTP GET of a whole page, for the few reads that need no browser session (the clock
// check). Failure of any kind gives an empty text.
#include <string>

namespace qm {

std::string plainGet(const std::string& address, long timeoutMs = 15000);

}  // namespace qm
