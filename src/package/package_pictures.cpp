/*
 * Copies the pictures named by one product line from the package's folder into the group's folder.
 * takePackagePictures splits the list and passes each piece to LineIntake, which reads and checks
 * the source file and then places its bytes without replacing an existing file. A picture that is
 * missing or unfit is noted in LinePictures and the line goes on, while a failure to write ends
 * the work and is returned. The caller has to remove the files in LinePictures::created if the
 * product is not kept.
 */
#include "package/package_pictures.h"

#include <cerrno>

#include "base/read_file.h"
#include "base/replace_file.h"
#include "media/picture_file.h"
#include "product/picture_names.h"
#include "textutil/md5.h"

namespace qm {
namespace {

// Both texts are appended directly to a picture's name, hence the colon at the start.
constexpr const char* kNoPicture = ": 不是完整的图片 (JPEG、PNG、GIF、WebP 或 BMP), 没有导入";
constexpr const char* kUnsafeName = ": 图片名含有 / \\ 或 .., 没有导入";

std::string joined(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// The bytes stored under `path`; nothing when no regular file of at most `mostBytes` is there.
std::optional<std::string> storedBytes(const std::string& path, const std::string& folder, std::uint64_t mostBytes) {
  OutsideFile file(path, mostBytes, folder);
  return file.readRest();
}

// Placed means this call made the file, Shared that the same bytes were there already, Taken that
// the name cannot be used. Only Placed files are recorded as created, so undoing a line never
// removes a picture it merely shares.
enum class Placement { Placed, Shared, Taken };

// Puts `bytes` at `name` in the folder unless a file stands there: the same bytes are shared,
// other bytes (or anything that is not a readable picture file) leave the name taken.
std::optional<FileFailure> place(const std::string& folder, const std::string& name, std::string_view bytes,
                                 std::uint64_t mostBytes, Placement& placement) {
  const std::string path = joined(folder, name);
  // Creation is tried first and the name examined only after EEXIST, which avoids a gap between
  // looking for the file and writing it.
  std::optional<FileFailure> failure = createNewFile(path, bytes);
  if (!failure) {
    placement = Placement::Placed;
    return std::nullopt;
  }
  if (failure->error != EEXIST) return failure;
  const std::optional<std::string> stored = storedBytes(path, folder, mostBytes);
  // A file that cannot be read, or is larger than the limit, counts as Taken because its bytes
  // cannot be compared.
  placement = stored && *stored == bytes ? Placement::Shared : Placement::Taken;
  return std::nullopt;
}

// Keeps references to the folders and to the line's results, so it must not outlive the call that
// made it.
class LineIntake {
 public:
  LineIntake(const std::string& sourceFolder, const std::string& groupFolder, LinePictures& pictures,
             std::uint64_t mostBytes)
      : source_(sourceFolder), group_(groupFolder), pictures_(pictures), mostBytes_(mostBytes) {}

  // The piece as the stored list names it after its picture came in (or was told).
  std::optional<FileFailure> take(std::string_view piece, std::string& rewritten) {
    bool longer = false;
    // The stem is cut by characters, not bytes, so a multibyte character is never split. What
    // follows it in the piece is kept for the rewritten list.
    const std::string stem(piece.substr(0, characterPrefixBytes(piece, kPictureNameLength, &longer)));
    const std::string name = stem + kPictureFileEnding;
    // Set before any return, so a missing or refused picture keeps its entry in the list
    // unchanged.
    rewritten = piece;
    if (stem.empty()) return std::nullopt;
    // Must come before the name is joined to a folder, since the same stem is used for both the
    // source path and the target path.
    if (!isSafePictureName(stem)) {
      pictures_.refused.push_back(stem + kUnsafeName);
      return std::nullopt;
    }
    OutsideFile file(joined(source_, name), mostBytes_, source_);
    const std::optional<std::string> bytes = file.readRest();
    if (!bytes) {
      // Only an absent file is called missing; any other reason it could not be read is reported
      // as a refusal.
      if (file.failure()->error == ENOENT) pictures_.missing.push_back(name);
      else pictures_.refused.push_back(describeFileFailure(*file.failure()));
      return std::nullopt;
    }
    if (!isWholePictureData(*bytes)) {
      pictures_.refused.push_back(name + kNoPicture);
      return std::nullopt;
    }
    return store(stem, *bytes, piece.substr(stem.size()), rewritten);
  }

 private:
  std::optional<FileFailure> store(const std::string& stem, std::string_view bytes, std::string_view rest,
                                   std::string& rewritten) {
    Placement placement = Placement::Placed;
    if (std::optional<FileFailure> failure = place(group_, stem + kPictureFileEnding, bytes, mostBytes_, placement))
      return failure;
    if (placement == Placement::Placed) pictures_.created.push_back(stem + kPictureFileEnding);
    // Placed or shared, the picture stands under its own name and the piece needs no rewriting.
    if (placement != Placement::Taken) return std::nullopt;
    // Another product's picture holds the name: this one goes under the name of its bytes.
    const std::string renamed = md5HexOfBytes(bytes);
    // A name made from the bytes means the same picture renamed for another line is found again
    // and shared, not stored twice.
    if (std::optional<FileFailure> failure = place(group_, renamed + kPictureFileEnding, bytes, mostBytes_, placement))
      return failure;
    // Even that name holds other content, so there is no further name to try and the line fails.
    if (placement == Placement::Taken)
      return FileFailure{FileFailure::Action::Write, joined(group_, renamed + kPictureFileEnding), EEXIST};
    if (placement == Placement::Placed) pictures_.created.push_back(renamed + kPictureFileEnding);
    pictures_.renamed.push_back(stem + kPictureFileEnding + " → " + renamed + kPictureFileEnding);
    // Only the stem changes: a piece made of stem S and ":1:0:" becomes the digest followed by
    // ":1:0:".
    rewritten = renamed + std::string(rest);
    return std::nullopt;
  }

  const std::string& source_;
  const std::string& group_;
  LinePictures& pictures_;
  std::uint64_t mostBytes_;
};

}  // namespace

bool isSafePictureName(std::string_view name) {
  // The length 3 is given because the set contains a NUL, at which a plain C string would end.
  // ".." is refused anywhere, so "a..b" fails as well.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos && !name.empty() && name != ".";
}

std::optional<FileFailure> takePackagePictures(std::string& picture, const std::string& sourceFolder,
                                               const std::string& groupFolder, LinePictures& pictures,
                                               std::uint64_t mostBytes) {
  LineIntake intake(sourceFolder, groupFolder, pictures, mostBytes);
  std::string list;
  for (std::string_view piece : picturePieces(picture)) {
    std::string rewritten;
    // An early return leaves `picture` as it was, since the new list is assigned only at the end.
    if (std::optional<FileFailure> failure = intake.take(piece, rewritten)) return failure;
    list += rewritten;
    list += '|';
  }
  // Each piece was given a "|", so the last one goes when the original had none: "a|b" is rebuilt
  // as "a|b|" and then cut to "a|b".
  if (!picture.ends_with('|') && !list.empty()) list.pop_back();
  // Without a renamed picture the original text is kept exactly, and the rebuilt list is dropped.
  if (!pictures.renamed.empty()) picture = std::move(list);
  return std::nullopt;
}

}  // namespace qm
