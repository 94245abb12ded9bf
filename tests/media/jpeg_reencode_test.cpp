// Very large pictures are re-encoded one at a time across the process; smaller ones never wait.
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
