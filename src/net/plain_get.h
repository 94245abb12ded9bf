#pragma once
// A plain HTTP GET of a whole page, without the browser session, for the few reads that need
// none (the clock check). Failure of any kind gives an empty text.
#include <string>

namespace qm {

std::string plainGet(const std::string& address, long timeoutMs = 15000);

}  // namespace qm
