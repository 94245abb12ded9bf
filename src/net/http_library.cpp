/*
 * Starts libcurl once, in a function-local static that keeps the result, and probes it with a
 * throwaway handle.
 */
#include "net/http_library.h"

#include <curl/curl.h>

namespace qm {

bool initHttpLibrary() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return initialised;
}

bool httpLibraryAnswers() {
  if (!initHttpLibrary()) return false;
  CURL* probe = curl_easy_init();
  if (!probe) return false;
  curl_easy_cleanup(probe);
  return true;
}

}  // namespace qm
