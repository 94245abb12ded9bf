#pragma once
// The product pictures of a download run: one file per picture address in the current group's
// picture folder (AppPaths::groupPictureFolder), named by a digest and stored as "<name>.tbi"
// whatever its format, and the picture field built from the names.
//
// Contract for the item fetch:
// - Build one PictureStore per item (or per run) from the current group key and the settings
//   snapshot: PictureStore(paths, groupKey, pictureOptionsFrom(*settings.record(), settings.speel())).
// - Call buildPictureField with the item's main picture addresses ("item_imgs/item_img/url") and
//   its sales-property pictures ("prop_imgs/prop_img": "url", "properties"), both in the service's
//   order, and the reader of 选择框6 (salesPicturesBox(settings)). It fetches every picture it
//   names and returns the field `宝贝图片` with the pictures that are not on disk and why.
// - For a product already stored, namesNotOnDisk tells which of its field's pictures are not on
//   disk, and repairPictureField fetches those again from the item's addresses.
// - Every call is synchronous, silent and safe on several download workers at once; no lock of
//   the caller is needed. A picture that cannot be fetched still gives its name.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_paths.h"
#include "base/stop_check.h"
#include "media/download_into_place.h"
#include "net/http_request.h"
#include "product/picture_names.h"

namespace qm {

struct Settings;
class SettingsState;

inline constexpr std::size_t kReencodeThreshold = 512000;  // bytes; at least this many are re-encoded

struct PictureOptions {
  HttpOptions http;        // transports and limits of the downloads
  bool cpImages = true;    // CPImages: re-encode pictures of kReencodeThreshold bytes or more
  bool downAllPic = true;  // DownAllPic: every main picture, else one
  bool downTwoPic = false; // DownTwoPic: skip the first main picture when there are several
};

// The options from a settings snapshot and the Speel value kept beside it.
PictureOptions pictureOptionsFrom(const Settings& settings, int speelMs);

// The picture's name: 32 lower-case hex digits, the MD5 of the GBK bytes of the address's tail
// (what follows its last "/", without the first character, extension included), or of the whole
// address when it has no "/".
std::string pictureName(const std::string& address);

// The names of the pictures a picture field names, in its order: each entry's first 32
// characters when they are a picture name (lower-case hex digits).
std::vector<std::string> pictureNamesIn(std::string_view field);

// The reason a picture is missing when the network brought nothing (or no picture) for it; a
// picture the disk refused gives the system's reason instead (systemErrorText).
inline constexpr const char* kPictureNotDownloaded = "图片下载失败";

// A sales-property picture of an item.
struct PropertyPicture {
  std::string url;
  std::string properties;  // e.g. "1627207:28341"
};

// One picture of fetchPicture: its name and what its file holds.
struct StoredPicture {
  std::string name;
  Placement placement;
};

class PictureStore {
 public:
  // The pictures go into the picture folder `paths` names for `groupKey` (a "/" or ".." in the key
  // cannot lead elsewhere).
  PictureStore(const AppPaths& paths, const std::string& groupKey, PictureOptions options);

  // Makes sure the picture of `address` is stored whole and returns its name. The folders are
  // created when missing; a stored whole picture is not fetched again. Otherwise downloadByMode,
  // downloadBySwitch and downloadPlain in turn, then, while the picture is not whole, the address
  // + "?99" by downloadBySwitch and downloadPlain. An address without scheme ("//host/...") is
  // fetched over http. Only a picture counts as come (an error status or other bytes count as
  // nothing). With CPImages a picture of 512,000 bytes or more is then re-encoded as a JPEG of
  // quality 75. The name comes back even when every attempt failed (the file is then missing or
  // cut short), with the placement telling whether the network or the disk failed.
  StoredPicture fetchPicture(const std::string& address) const;

  // The names of `field` whose files are not on disk as whole pictures, each once, in order.
  std::vector<std::string> namesNotOnDisk(std::string_view field) const;

  const std::string& folder() const { return folder_; }  // ends in "/"
  std::string pictureFile(const std::string& name) const { return folder_ + name + kPictureFileEnding; }
  const PictureOptions& options() const { return options_; }

 private:
  std::string imagesDirectory_;
  std::string folder_;
  PictureOptions options_;
};

// A picture field and the pictures it names that are not on disk.
struct PictureField {
  std::string field;
  std::vector<std::string> missing;  // names, each once, in the field's order
  std::string reason;                // why they are missing, in words; empty when none is
};

// The field `宝贝图片` of an item, fetching each picture it names:
// - main pictures, DownAllPic on: every address (the first dropped when DownTwoPic is on and there
//   are several), each name followed by "|";
// - DownAllPic off: the second address when DownTwoPic is on and there are several, else the
//   first; its name alone, without "|";
// - then, when `salesPicturesChecked()` (read once, after the main pictures) says so: a "|" after a
//   field that is exactly one name, and for every sales-property picture its name, ":1:0:", its
//   properties and "|".
// `stop` is asked before each picture: once it says stop, the field comes back as far as it got.
PictureField buildPictureField(const PictureStore& store, const std::vector<std::string>& mainAddresses,
                               const std::vector<PropertyPicture>& propertyPictures,
                               const std::function<bool()>& salesPicturesChecked, const StopCheck& stop = {});

// The stored `field` of a product, kept as it is, with its pictures that were not on disk fetched
// again from those of the item's addresses (main and sales-property) that they are named after.
// A picture no address names stays missing.
PictureField repairPictureField(const PictureStore& store, const std::string& field,
                                const std::vector<std::string>& mainAddresses,
                                const std::vector<PropertyPicture>& propertyPictures, const StopCheck& stop = {});

// The state of 选择框6 ("下载销售属性图片") as the window last set it, read at each call.
std::function<bool()> salesPicturesBox(const SettingsState& settings);

}  // namespace qm
