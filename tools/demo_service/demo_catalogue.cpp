/*
 * Reads the item answers into memory once and turns a stored one into the bytes to send. Load
 * keeps each file's UTF-8 text under its stem; answer works on a copy, filling in the host first
 * and converting to GBK last, so the stored text can serve later requests with any host. A file
 * changed after load is not seen.
 */
#include "demo_catalogue.h"

#include <fstream>
#include <sstream>

#include "textutil/encoding.h"

namespace qm::demo {
namespace {

bool isItemId(const std::string& text) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Looks only before the first "?>", so a gb2312 in the item's own text does not switch the
// encoding.
bool declaresGb2312(const std::string& text) {
  const std::size_t end = text.find("?>");
  return text.rfind("<?xml", 0) == 0 && end != std::string::npos &&
         asciiLower(text.substr(0, end)).find("gb2312") != std::string::npos;
}

// The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

Catalogue Catalogue::load(const std::filesystem::path& folder) {
  Catalogue catalogue;
  std::error_code error;
  // With `error` passed, a folder that cannot be opened gives no entries instead of an exception,
  // and the catalogue stays empty.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() != ".xml" || !isItemId(path.stem().string())) continue;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    catalogue.answers_[path.stem().string()] = text.str();
  }
  return catalogue;
}

std::vector<std::string> Catalogue::ids() const {
  std::vector<std::string> ids;
  for (const auto& [id, text] : answers_) ids.push_back(id);
  return ids;
}

std::optional<std::string> Catalogue::answer(const std::string& id, const std::string& host) const {
  auto found = answers_.find(id);
  if (found == answers_.end()) return std::nullopt;
  std::string text = found->second;
  replaceAll(text, "{{host}}", host);
  return declaresGb2312(text) ? utf8ToGbk(text) : text;
}

std::filesystem::path defaultCatalogueFolder(const std::filesystem::path& programDirectory) {
  const std::filesystem::path beside = programDirectory / "catalogue";
  if (std::filesystem::is_directory(beside)) return beside;
  const std::filesystem::path installed = programDirectory / QUILLMARK_DEMO_CATALOGUE_INSTALLED_FROM_PROGRAM;
  if (std::filesystem::is_directory(installed)) return installed.lexically_normal();
  return QUILLMARK_DEMO_CATALOGUE;
}

}  // namespace qm::demo
