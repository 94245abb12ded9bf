/*
 * Turns the picture addresses of an item into files in the group's folder and into the text field
 * that names them. A name is computed from its address alone, so building a field, checking it
 * against the disk and repairing it later all agree without any index. PictureStore does the work
 * for one picture: it makes the folders, downloads and shrinks. The free functions below loop over
 * an item's addresses and let MissingPictures gather the failures. A failed picture keeps its name
 * in the field, which is what lets repairPictureField find and fetch it afterwards.
 */
#include "media/picture_store.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "base/file_failure.h"
#include "media/jpeg_reencode.h"
#include "media/picture_file.h"
#include "settings/http_options.h"
#include "settings/settings_state.h"
#include "textutil/md5.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr std::size_t kNameLength = 32;
constexpr const char* kReasonSeparator = "; ";

// 0 when the folder is there (made now or before), else why not.
int ensureFolder(const std::string& folder) {
  // The creation error has its own variable because the directory check resets the code it is
  // given; the caller would otherwise lose the system's reason. A failed creation still counts as
  // success when the folder exists by then, for instance made by another worker.
  std::error_code error;
  std::filesystem::create_directory(folder, error);
  std::error_code ignored;
  if (std::filesystem::is_directory(folder, ignored)) return 0;
  // ENOTDIR covers a creation that reported no error although no directory is there, so a failure
  // can never come back as 0.
  return error ? error.value() : ENOTDIR;
}

// The same for the picture folder and the group's below it. Most pictures of a run find the
// group's folder there: one look instead of making both again.
int ensureFolders(const std::string& pictures, const std::string& group) {
  std::error_code ignored;
  if (std::filesystem::is_directory(group, ignored)) return 0;
  // The outer folder goes first: create_directory makes a single level and fails when the parent
  // is absent.
  const int error = ensureFolder(pictures);
  return error != 0 ? error : ensureFolder(group);
}

bool largeEnoughToShrink(const std::string& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  // The error has to be tested too: on failure file_size returns the largest possible value, which
  // would pass the threshold.
  return !error && size >= kReencodeThreshold;
}

// Upper-case digits are refused, so a 32-character text with an "A" in it is no picture name.
bool isPictureName(std::string_view text) {
  return text.size() == kNameLength && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void addOnce(std::vector<std::string>& list, const std::string& text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

std::string reasonOf(const Placement& placement) {
  // Only a disk failure carries a system error number worth showing; the other states share the
  // one download text.
  return placement.state == Placement::State::NotWritten ? systemErrorText(placement.error) : kPictureNotDownloaded;
}

// The pictures of one field that did not reach the disk, and the distinct reasons why.
class MissingPictures {
 public:
  void note(const StoredPicture& picture) {
    if (picture.placement.whole()) return;
    addOnce(names_, picture.name);
    addOnce(reasons_, reasonOf(picture.placement));
  }
  // `missing` as found on disk afterwards; a picture missing for no noted reason was not fetched.
  PictureField result(std::string field, std::vector<std::string> missing) const {
    PictureField picked{std::move(field), std::move(missing), {}};
    if (picked.missing.empty()) return picked;
    // The separator goes between reasons only: two of them give "first; second", and a single one
    // stands alone.
    for (const std::string& text : reasons_) picked.reason += (picked.reason.empty() ? "" : kReasonSeparator) + text;
    if (picked.reason.empty()) picked.reason = kPictureNotDownloaded;
    return picked;
  }
  PictureField result(std::string field) const { return result(std::move(field), names_); }

 private:
  std::vector<std::string> names_;
  std::vector<std::string> reasons_;
};

}  // namespace

// The values are matched to the fields of PictureOptions by position, and three of them are bools:
// reordering the struct would swap switches without a compile error.
PictureOptions pictureOptionsFrom(const Settings& settings, int speelMs) {
  return {httpOptionsFrom(settings, speelMs), settings.cpImages, settings.downAllPic, settings.downTwoPic};
}

// For a tail of "TB1x.jpg" the digest is taken of "B1x.jpg". Addresses that differ only before
// that point get the same name and therefore share one file.
std::string pictureName(const std::string& address) {
  const std::size_t slash = address.rfind('/');
  if (slash == std::string::npos) return md5Hex(address);
  const std::string_view tail = std::string_view(address).substr(slash + 1);
  // An address ending in "/" has an empty tail, and substr(1) on an empty view would throw; it is
  // hashed as it is.
  return md5Hex(tail.empty() ? tail : tail.substr(1));
}

std::vector<std::string> pictureNamesIn(std::string_view field) {
  std::vector<std::string> names;
  for (const std::string_view entry : splitParts(field, '|')) {
    // Cuts ":1:0:" and the properties off a sales entry. A shorter entry comes through whole and
    // then fails the length test, and a name that occurs twice is listed twice.
    const std::string_view name = entry.substr(0, kNameLength);
    if (isPictureName(name)) names.emplace_back(name);
  }
  return names;
}

PictureStore::PictureStore(const AppPaths& paths, const std::string& groupKey, PictureOptions options)
    : imagesDirectory_(paths.imagesDirectory), folder_(paths.groupPictureFolder(groupKey)), options_(std::move(options)) {}

StoredPicture PictureStore::fetchPicture(const std::string& address) const {
  StoredPicture picture{pictureName(address), {}};
  // Without the folders nothing could be written; asking the network would change nothing.
  if (const int folderError = ensureFolders(imagesDirectory_, folder_); folderError != 0) {
    // The folder's error travels in the placement, so the missing picture is later explained by
    // the system's text and not as a failed download.
    picture.placement = {Placement::State::NotWritten, folderError};
    return picture;
  }
  const std::string target = pictureFile(picture.name);
  picture.placement =
      downloadIntoPlace(HttpRequest(options_.http), fetchableAddress(address), target, 1, Expected::Picture);
  // The size is read from the file on disk, after the download has finished. Re-encoding does not
  // change the placement, which goes on describing the download.
  if (options_.cpImages && largeEnoughToShrink(target)) reencodeAsJpeg(target);
  return picture;
}

std::vector<std::string> PictureStore::namesNotOnDisk(std::string_view field) const {
  std::vector<std::string> missing;
  for (const std::string& name : pictureNamesIn(field))
    if (!holdsWholePicture(pictureFile(name))) addOnce(missing, name);
  return missing;
}

PictureField buildPictureField(const PictureStore& store, const std::vector<std::string>& mainAddresses,
                               const std::vector<PropertyPicture>& propertyPictures,
                               const std::function<bool()>& salesPicturesChecked, const StopCheck& stop) {
  std::string field;
  MissingPictures missing;
  // Fetching and noting are tied together here, so a name cannot enter the field without its
  // failure being recorded. The name is returned whether or not the picture came.
  const auto fetch = [&](const std::string& address) {
    const StoredPicture picture = store.fetchPicture(address);
    missing.note(picture);
    return picture.name;
  };
  const PictureOptions& options = store.options();
  // An item with a single main picture keeps it even with downTwoPic on. For addresses A, B, C the
  // switch gives "B|C|" with downAllPic and just "B" without.
  const bool skipFirst = options.downTwoPic && mainAddresses.size() > 1;
  if (!mainAddresses.empty() && options.downAllPic) {
    for (std::size_t i = skipFirst ? 1 : 0; i < mainAddresses.size(); ++i) {
      if (isStopped(stop)) return missing.result(field);
      field += fetch(mainAddresses[i]) + "|";
    }
  } else if (!mainAddresses.empty()) {
    if (isStopped(stop)) return missing.result(field);
    field = fetch(mainAddresses[skipFirst ? 1 : 0]);
  }
  if (!salesPicturesChecked()) return missing.result(field);
  // Only the single-picture branch leaves a bare name of 32 characters. A list with one entry is
  // already 33 long with its "|", and an empty field stays empty.
  if (field.size() == kNameLength) field += "|";
  for (const PropertyPicture& picture : propertyPictures) {
    if (isStopped(stop)) return missing.result(field);
    field += fetch(picture.url) + ":1:0:" + picture.properties + "|";
  }
  return missing.result(field);
}

PictureField repairPictureField(const PictureStore& store, const std::string& field,
                                const std::vector<std::string>& mainAddresses,
                                const std::vector<PropertyPicture>& propertyPictures, const StopCheck& stop) {
  std::vector<std::string> wanted = store.namesNotOnDisk(field);
  std::vector<std::string> addresses = mainAddresses;
  for (const PropertyPicture& picture : propertyPictures) addresses.push_back(picture.url);
  MissingPictures missing;
  for (const std::string& address : addresses) {
    if (isStopped(stop)) break;
    // The stored field holds no addresses, so each address is hashed again and matched by name;
    // addresses whose picture is on disk are passed over.
    const auto wantedName = std::find(wanted.begin(), wanted.end(), pictureName(address));
    if (wantedName == wanted.end()) continue;
    wanted.erase(wantedName);  // one fetch per picture, however often the item names it
    missing.note(store.fetchPicture(address));
  }
  // The disk is asked again after the loop, also after a stop, so pictures that no address matched
  // or that were not reached are reported as well.
  return missing.result(field, store.namesNotOnDisk(field));
}

// The settings are held by reference and must outlive the returned function.
std::function<bool()> salesPicturesBox(const SettingsState& settings) {
  return [&settings] { return settings.panelOptions().sellPic; };
}

}  // namespace qm
