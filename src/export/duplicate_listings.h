#pragma once
// Possible duplicate listings in one selection: the marketplace demotes the same goods listed
// twice, judged among others by the item, the title and the main picture.
#include <string>
#include <vector>

#include "export/listing_check.h"

namespace qm {

// What tells one listing from another.
struct ListingIdentity {
  std::string number;
  std::string itemId;
  std::string title;          // after the title rules
  std::string pictureDigest;  // of the first main picture's bytes; empty when it has none
};

// A picture's file is read up to this size for its digest.
inline constexpr std::size_t kPictureDigestMostBytes = std::size_t{64} << 20;

// The digest of the first main picture of `picture` (the stored picture list) in `folder`; empty
// when the product has no picture or its file is missing or no regular file.
std::string firstPictureDigest(const std::string& picture, const std::string& folder);

// A warning for each listing that shares its item id, title or first picture with an earlier one
// of the selection, naming that one.
std::vector<ListingFinding> duplicateListings(const std::vector<ListingIdentity>& listings);

}  // namespace qm
