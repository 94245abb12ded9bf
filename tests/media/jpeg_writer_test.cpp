// The one JPEG encoder: what it makes decodes to the asked size, and a refusal is an empty result
// rather than libjpeg ending the process.
#include "media/jpeg_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/picture_fixtures.h"

namespace qm {
namespace {

TEST(JpegFromRgb, DecodesToTheGivenSizeInColour) {
  for (const auto& [width, height] : {std::pair{1u, 1u}, {17u, 5u}, {300u, 200u}}) {
    const std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3, 0x80);
    const test::JpegInfo info = test::readJpeg(jpegFromRgb(rgb.data(), width, height, 75));
    EXPECT_TRUE(info.valid) << width << "x" << height;
    EXPECT_EQ(info.width, static_cast<int>(width));
    EXPECT_EQ(info.height, static_cast<int>(height));
    EXPECT_EQ(info.components, 3);
  }
}

TEST(JpegFromRgb, ASizeLibjpegRefusesGivesNothing) {
  const unsigned char pixel[3] = {1, 2, 3};
  EXPECT_EQ(jpegFromRgb(pixel, 0, 1, 75), "");
  EXPECT_EQ(jpegFromRgb(pixel, 1, 0, 75), "");
  EXPECT_EQ(jpegFromRgb(pixel, 70000, 1, 75), "");  // beyond the largest side a JPEG can have
}

}  // namespace
}  // namespace qm
