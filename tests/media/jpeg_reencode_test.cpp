// Pictures the re-encode leaves alone although they would decode, and very large pictures
// re-encoded one at a time across the process while smaller ones never wait.
#include "media/jpeg_reencode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "media/jpeg_writer.h"
#include "media/large_picture_turn.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

// Just over the bound, as a PNG and as a JPEG: both kinds are measured before they are decoded.
constexpr int kLargeWidth = 5100;
constexpr int kLargeHeight = 4902;
static_assert(static_cast<unsigned long long>(kLargeWidth) * kLargeHeight > kLargePicturePixels);

// A picture above 100 megapixels is refused from its header, before a row is decoded; a JPEG
// whose data ends inside its last row (only the end marker and the last few bytes missing) is
// refused although every row was asked for, rather than coming back whole with a made-up end.
// The pictures beside them show that each kind decodes and is re-encoded when it may be.
TEST(Reencode, PicturesAboveTheLimitOrCutInTheirLastRowStayUnchanged) {
  // The last row of blocks of a 2,048 x 33 grey JPEG is one pixel row, coded in 64 bytes.
  const std::string lastRowJpeg = test::blankJpeg(2048, 33);
  const struct {
    const char* label;
    std::string bytes;
    bool reencoded;
  } cases[] = {
      {"jpeg of 10,008 x 10,000", test::blankJpeg(10008, 10000), false},
      {"png of 10,001 x 10,000", test::bilevelPng(10001, 10000), false},
      {"jpeg cut in its last row", lastRowJpeg.substr(0, lastRowJpeg.size() - 2 - 32), false},
      {"jpeg whole", lastRowJpeg, true},
      {"jpeg of 2,000 x 2,000", test::blankJpeg(2000, 2000), true},
      {"png of 2,001 x 2,000", test::bilevelPng(2001, 2000), true},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    test::writeFile(dir.file("a.tbi"), c.bytes);
    EXPECT_EQ(reencodeAsJpeg(dir.file("a.tbi")), c.reencoded) << c.label;
    const std::string result = test::readFile(dir.file("a.tbi"));
    if (c.reencoded) {
      EXPECT_EQ(test::readJpeg(result).components, 3) << c.label;
    } else {
      EXPECT_TRUE(result == c.bytes) << c.label;
    }
    EXPECT_EQ(test::entryNames(dir.path()), std::vector<std::string>{"a.tbi"}) << c.label;  // no temporary left
  }
}

// Transparent parts come out white, as a viewer shows them, not black.
TEST(Reencode, TransparentPartsBecomeWhite) {
  test::TempDir dir;
  test::writeFile(dir.file("a.tbi"), test::clearPng(2001, 2000));
  ASSERT_TRUE(reencodeAsJpeg(dir.file("a.tbi")));
  EXPECT_GE(test::readJpeg(test::readFile(dir.file("a.tbi"))).darkest, 250);
}

struct WatcherReset {
  ~WatcherReset() { LargePictureTurn::setWatcher(nullptr); }
};

TEST(LargePictureTurn, TwoLargePicturesAreNeverDecodedAtOnce) {
  test::TempDir dir;
  test::writeFile(dir.file("a.tbi"), test::plainPng(kLargeWidth, kLargeHeight));
  {
    const std::vector<unsigned char> grey(static_cast<std::size_t>(kLargeWidth) * kLargeHeight * 3, 0x80);
    test::writeFile(dir.file("b.tbi"), jpegFromRgb(grey.data(), kLargeWidth, kLargeHeight, 50));
  }
  std::atomic<int> inside{0};
  std::atomic<int> mostInside{0};
  std::atomic<int> turns{0};
  WatcherReset reset;
  LargePictureTurn::setWatcher([&] {
    const int now = ++inside;
    mostInside = std::max(mostInside.load(), now);
    ++turns;
    std::this_thread::sleep_for(300ms);  // long enough for the other worker to reach its turn
    --inside;
  });
  auto first = std::async(std::launch::async, [&] { return reencodeAsJpeg(dir.file("a.tbi")); });
  auto second = std::async(std::launch::async, [&] { return reencodeAsJpeg(dir.file("b.tbi")); });
  ASSERT_EQ(first.wait_for(60s), std::future_status::ready);
  ASSERT_EQ(second.wait_for(60s), std::future_status::ready);
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());
  EXPECT_EQ(turns.load(), 2);
  EXPECT_EQ(mostInside.load(), 1);
}

TEST(LargePictureTurn, ASmallerPictureGoesOnWhileALargeOneHoldsTheTurn) {
  test::TempDir dir;
  test::writeFile(dir.file("large.tbi"), test::plainPng(kLargeWidth, kLargeHeight));
  test::writeFile(dir.file("small.tbi"), test::plainPng(2000, 2000));
  std::future<bool> small;
  bool smallFinishedDuringTurn = false;
  WatcherReset reset;
  LargePictureTurn::setWatcher([&] {
    if (small.valid()) return;  // the small picture's own turn, should it ever take one
    small = std::async(std::launch::async, [&] { return reencodeAsJpeg(dir.file("small.tbi")); });
    smallFinishedDuringTurn = small.wait_for(10s) == std::future_status::ready;
  });
  EXPECT_TRUE(reencodeAsJpeg(dir.file("large.tbi")));
  EXPECT_TRUE(smallFinishedDuringTurn);
  ASSERT_TRUE(small.valid());
  EXPECT_TRUE(small.get());
}

}  // namespace
}  // namespace qm
