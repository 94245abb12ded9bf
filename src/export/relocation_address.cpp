/*
 * Settles the relocation page address on the first quoting that has an old page to replace, and
 * answers from the stored address afterwards.
 */
#include "export/relocation_address.h"

#include "net/endpoints.h"
#include "net/raw_get.h"

namespace qm {

TextFetcher directoryServiceFetch() {
  return [](const std::string& address) { return rawGet(address, kDirectoryAnswerSeconds); };
}

Quoting RelocationAddress::quoting(const Endpoints& endpoints, const TextFetcher& fetch) {
  // Held through the fetch, so a second caller waits for the first answer instead of asking again.
  std::lock_guard lock(mutex_);
  const std::string oldPage = endpoints.directoryRelocationPage();
  if (!obtained_ && !oldPage.empty()) {
    const std::string answer = fetch ? fetch(endpoints.directoryTextAddress()) : std::string();
    address_ = answer.ends_with(".asp") ? answer : endpoints.defaultRelocationPage();
    obtained_ = true;
  }
  return {oldPage, address_};
}

std::string RelocationAddress::current() const {
  std::lock_guard lock(mutex_);
  return address_;
}

}  // namespace qm
