/*
 * Forwards each request of the item fetch to the picture store or the description media held by
 * this object, adding the run's stop check to the calls that build, repair or localise. Looking up
 * missing files, relinking text and keeping the shortfall note take no stop check.
 */
#include "acquisition/media_item_media.h"

namespace qm {

PictureField MediaItemMedia::pictureField(const std::vector<std::string>& mainPictures,
                                          const std::vector<PropertyPicture>& propertyPictures, bool withPropertyPictures) {
  // The builder takes the choice as a function, so the value already read is wrapped in one that
  // returns it unchanged, however often it is asked.
  return buildPictureField(pictures_, mainPictures, propertyPictures, [withPropertyPictures] { return withPropertyPictures; },
                           stop_);
}

std::vector<std::string> MediaItemMedia::picturesNotOnDisk(const std::string& field) {
  return pictures_.namesNotOnDisk(field);
}

PictureField MediaItemMedia::repairPictures(const std::string& field, const std::vector<std::string>& mainPictures,
                                            const std::vector<PropertyPicture>& propertyPictures) {
  // The same stop check as in the first build applies, so a repair can be cut short too.
  return repairPictureField(pictures_, field, mainPictures, propertyPictures, stop_);
}

std::string MediaItemMedia::relinkDescription(const std::string& description) {
  return descriptions_.relinkDescription(description);
}

std::string MediaItemMedia::localiseDescription(const std::string& description, int row, const std::string& productFolder,
                                                MediaShortfall& shortfall) {
  // The shortfall is handed on by address and comes from a reference, so the media layer gets a
  // real object to fill.
  return descriptions_.localiseDescription(description, row, productFolder, stop_, &shortfall);
}

std::string MediaItemMedia::localiseMobileDescription(const std::string& description, int row,
                                                      const std::string& productFolder, MediaShortfall& shortfall) {
  return descriptions_.localiseMobileDescription(description, row, productFolder, stop_, &shortfall);
}

void MediaItemMedia::noteMediaShortfall(const std::string& itemId, const MediaShortfall& shortfall) {
  descriptions_.noteShortfall(itemId, shortfall);
}

std::size_t MediaItemMedia::notedMediaShortfall(const std::string& itemId) { return descriptions_.notedShortfall(itemId); }

}  // namespace qm
