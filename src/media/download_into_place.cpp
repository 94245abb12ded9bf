#include "media/download_into_place.h"

#include "base/replace_file.h"

#include "media/picture_file.h"
#include "net/http_request.h"

namespace qm {
namespace {

constexpr const char* kRetrySuffix = "?99";
constexpr const char* kPlainScheme = "http:";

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
  // The same on what a download wrote, told by the bytes as they passed.
  bool came(const FileReplacement& file) const {
    return file.bytesWritten() > 0 && (!pictures_ || startsAsPictureBytes(file.firstBytes()));
  }
  bool whole(const FileReplacement& file) const {
    if (pictures_) return holdsWholePictureBytes(file.firstBytes(), file.bytesWritten(), file.lastBytes());
    return !testedByName_ || endsAsWholePictureBytes(file.lastBytes());
  }

 private:
  bool pictures_;
  bool testedByName_;  // the temporary files are tested by the target's name
};

// The attempts of one download, remembering the first time the disk refused what came.
class Attempts {
 public:
  Attempts(const HttpRequest& http, const TargetCheck& check) : http_(http), check_(check) {}

  void first(const std::string& address, FileReplacement& file, int plainAttempts) {
    note(http_.downloadByMode(address, file));
    if (!check_.came(file)) note(http_.downloadBySwitch(address, file));
    for (int attempt = 0; attempt < plainAttempts && !check_.came(file); ++attempt) note(http_.downloadPlain(address, file));
  }
  void retry(const std::string& address, FileReplacement& file) {
    const std::string retryAddress = address + kRetrySuffix;
    note(http_.downloadBySwitch(retryAddress, file));
    if (!check_.came(file)) note(http_.downloadPlain(retryAddress, file));
  }
  // Puts what came into place and tells whether the target now holds it whole; a replacement
  // the disk refuses counts as a write refused.
  bool place(FileReplacement& file) {
    const bool whole = check_.whole(file);
    const std::optional<FileFailure> failure = file.finish();
    if (failure && writeError_ == 0) writeError_ = failure->error;
    return whole && !failure;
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

Placement downloadIntoPlace(const HttpRequest& http, const std::string& address, const std::string& target,
                            int plainAttempts, Expected expected) {
  const TargetCheck check(expected, target);
  const bool present = check.came(target);
  if (present && check.whole(target)) return {Placement::State::Whole};

  // Whatever stands at the target now is not whole: it stays so unless a download replaces it.
  bool whole = false;
  Attempts attempts(http, check);
  FileReplacement fetched(target);
  if (!present) attempts.first(address, fetched, plainAttempts);
  const bool fetchedSome = check.came(fetched);
  if (fetchedSome ? check.whole(fetched) : check.whole(target)) {
    if (fetchedSome) whole = attempts.place(fetched);
  } else {
    FileReplacement retried(target);
    attempts.retry(address, retried);
    if (check.came(retried))
      whole = attempts.place(retried);
    else if (fetchedSome)
      whole = attempts.place(fetched);
  }
  if (whole) return {Placement::State::Whole};
  if (attempts.writeError() != 0) return {Placement::State::NotWritten, attempts.writeError()};
  return {};
}

}  // namespace qm
