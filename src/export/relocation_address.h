#pragma once
// The current address of the maker's picture-relocation page, which exported texts carry in
// place of the old one. Asked for once per process from the maker's directory service and kept.
#include <functional>
#include <mutex>
#include <string>

#include "package/assistant_csv.h"

namespace qm {

struct Endpoints;

// How long the directory service's answer is waited for: a silent host must not hold an export
// longer than any other request is waited for.
inline constexpr int kDirectoryAnswerSeconds = 10;

// Fetches the body of an address; empty on failure.
using TextFetcher = std::function<std::string(const std::string& address)>;
// The directory service as an export asks it: a plain GET waited for kDirectoryAnswerSeconds.
TextFetcher directoryServiceFetch();

class RelocationAddress {
 public:
  // The quoting of exported texts. The first call asks the directory service for "get.txt"; an
  // answer ending in ".asp" becomes the address, anything else (or no answer) gives the default
  // page on the relocation host. With no directory host nothing is asked and nothing replaced.
  Quoting quoting(const Endpoints& endpoints, const TextFetcher& fetch);

  // The address obtained so far; empty before the first quoting.
  std::string current() const;

 private:
  mutable std::mutex mutex_;
  bool obtained_ = false;
  std::string address_;
};

}  // namespace qm
