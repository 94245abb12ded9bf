#include "media/download_into_place.h"

#include <filesystem>

#include "base/temporary_files.h"

#include "media/picture_file.h"
#include "net/http_request.h"

namespace qm {
namespace {

constexpr const char* kRetrySuffix = "?99";
constexpr const char* kPlainScheme = "http:";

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

// 0 when `temporary` is renamed over `target`, else the system's error number; the temporary
// file is then removed.
int renameIntoPlace(const std::string& temporary, const std::string& target) {
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (!error) return 0;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return error.value();
}

// What counts as come and as whole for one target.
class TargetCheck {
 public:
  TargetCheck(Expected expected, const std::string& target)
      : pictures_(expected == Expected::Picture), testedByName_(namedForWholenessTest(target)) {}
  bool came(const std::string& file) const { return hasContent(file) && (!pictures_ || startsAsPicture(file)); }
  bool whole(const std::string& file) const {
    if (pictures_) return holdsWholePicture(file);
    return !testedByName_ || endsAsWholePicture(file);
  }

 private:
  bool pictures_;
  bool testedByName_;  // the temporary files are tested by the target's name
};

// The attempts of one download, remembering the first time the disk refused what came.
class Attempts {
 public:
  Attempts(const HttpRequest& http, const TargetCheck& check) : http_(http), check_(check) {}

  void first(const std::string& address, const std::string& file, int plainAttempts) {
    note(http_.downloadByMode(address, file));
    if (!check_.came(file)) note(http_.downloadBySwitch(address, file));
    for (int attempt = 0; attempt < plainAttempts && !check_.came(file); ++attempt) note(http_.downloadPlain(address, file));
  }
  void retry(const std::string& address, const std::string& file) {
    const std::string retryAddress = address + kRetrySuffix;
    note(http_.downloadBySwitch(retryAddress, file));
    if (!check_.came(file)) note(http_.downloadPlain(retryAddress, file));
  }
  // Puts what came into place; a rename the disk refuses counts as a write refused.
  void move(const std::string& temporary, const std::string& target) {
    if (const int error = renameIntoPlace(temporary, target); error != 0 && writeError_ == 0) writeError_ = error;
  }
  int writeError() const { return writeError_; }

 private:
  void note(const DownloadResult& result) {
    if (result.kind == DownloadResult::Kind::NotWritten && writeError_ == 0) writeError_ = result.error;
  }

  const HttpRequest& http_;
  const TargetCheck& check_;
  int writeError_ = 0;
};

}  // namespace

std::string fetchableAddress(const std::string& address) {
  return address.rfind("//", 0) == 0 ? kPlainScheme + address : address;
}

bool moveIntoPlace(const std::string& temporary, const std::string& target) {
  return renameIntoPlace(temporary, target) == 0;
}

Placement downloadIntoPlace(const HttpRequest& http, const std::string& address, const std::string& target,
                            int plainAttempts, Expected expected) {
  const TargetCheck check(expected, target);
  const bool present = check.came(target);
  if (present && check.whole(target)) return {Placement::State::Whole};

  Attempts attempts(http, check);
  TemporaryFile fetched(target);
  if (!present) attempts.first(address, fetched.path(), plainAttempts);
  const bool fetchedSome = check.came(fetched.path());
  if (check.whole(fetchedSome ? fetched.path() : target)) {
    if (fetchedSome) attempts.move(fetched.path(), target);
  } else {
    TemporaryFile retried(target);
    attempts.retry(address, retried.path());
    if (check.came(retried.path()))
      attempts.move(retried.path(), target);
    else if (fetchedSome)
      attempts.move(fetched.path(), target);
  }
  if (check.came(target) && check.whole(target)) return {Placement::State::Whole};
  if (attempts.writeError() != 0) return {Placement::State::NotWritten, attempts.writeError()};
  return {};
}

}  // namespace qm
