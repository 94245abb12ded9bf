#pragma once
// The demo service's items: one answer file per item in the catalogue folder, named by the item
// id ("520000000001.xml"). A file holds the whole answer as the service sends it, written in
// UTF-8; "{{host}}" stands for the service's own address, so that its pictures point back at it.
// A file that declares gb2312 is sent in GBK, as such answers come.
#include <filesystem>
#include <map>
#include <optional>
#include <vector>
#include <string>

namespace qm::demo {

class Catalogue {
 public:
  // Reads every "<digits>.xml" of `folder`; other files are ignored.
  static Catalogue load(const std::filesystem::path& folder);

  std::size_t size() const { return answers_.size(); }
  // The ids in ascending order.
  std::vector<std::string> ids() const;
  // The answer for `id` with `host` in place of "{{host}}", in the encoding it declares.
  std::optional<std::string> answer(const std::string& id, const std::string& host) const;

 private:
  std::map<std::string, std::string> answers_;  // id -> file text
};

// Where the catalogue lies when no folder is given: beside the program ("catalogue/"), else where
// the package installs it (share/quillmark/catalogue/ next to the program's bin/), else in the
// source tree the program was built from.
std::filesystem::path defaultCatalogueFolder(const std::filesystem::path& programDirectory);

}  // namespace qm::demo
