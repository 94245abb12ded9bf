#include "media/download_into_place.h"

#include <filesystem>

#include "base/temporary_files.h"

#include "media/picture_file.h"
#include "net/http_request.h"

namespace qm {
namespace {

constexpr const char* kRetrySuffix = "?99";

// A temporary file removed when it was not moved into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) : path_(temporaryNameFor(target)) {}
  ~TemporaryFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void firstAttempts(const HttpRequest& http, const std::string& address, const std::string& file, int plainAttempts) {
  http.downloadByMode(address, file);
  if (!hasContent(file)) http.downloadBySwitch(address, file);
  for (int attempt = 0; attempt < plainAttempts && !hasContent(file); ++attempt) http.downloadPlain(address, file);
}

void retryAttempts(const HttpRequest& http, const std::string& address, const std::string& file) {
  const std::string retryAddress = address + kRetrySuffix;
  http.downloadBySwitch(retryAddress, file);
  if (!hasContent(file)) http.downloadPlain(retryAddress, file);
}

}  // namespace

bool moveIntoPlace(const std::string& temporary, const std::string& target) {
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (!error) return true;
  std::filesystem::remove(temporary, error);
  return false;
}

void downloadIntoPlace(const HttpRequest& http, const std::string& address, const std::string& target,
                       int plainAttempts) {
  const bool tested = namedForWholenessTest(target);
  const auto whole = [tested](const std::string& file) { return !tested || endsAsWholePicture(file); };
  const bool present = hasContent(target);
  if (present && whole(target)) return;

  TemporaryFile fetched(target);
  if (!present) firstAttempts(http, address, fetched.path(), plainAttempts);
  const bool fetchedSome = hasContent(fetched.path());
  if (whole(fetchedSome ? fetched.path() : target)) {
    if (fetchedSome) moveIntoPlace(fetched.path(), target);
    return;
  }
  TemporaryFile retried(target);
  retryAttempts(http, address, retried.path());
  if (hasContent(retried.path()))
    moveIntoPlace(retried.path(), target);
  else if (fetchedSome)
    moveIntoPlace(fetched.path(), target);
}

}  // namespace qm
