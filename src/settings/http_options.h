#pragma once
// The HTTP layer's options as the settings give them.
#include "net/http_request.h"
#include "settings/settings.h"

namespace qm {

// The options from a settings snapshot and the Speel value kept beside it.
inline HttpOptions httpOptionsFrom(const Settings& settings, int speelMs) {
  return {settings.netWork, settings.downPicMode, settings.winHttp, settings.downPicTimeOut, speelMs, settings.answerTimeOut};
}

}  // namespace qm
