// The picture store against plain libcurl, and the re-encoding of a large PNG against cjpeg, each
// pair in one run so that their ratio is what counts.
//
// - fetchPictures: 200 pictures of 100 KB from a loopback server through fetchPicture on 5
//   threads, into a fresh folder each time; plainCurlToDisk: the same files by 5 threads with one
//   reused libcurl handle each (or a fresh one per picture), writing straight to disk.
// - reencodePng: one 3,000 x 3,000 PNG re-encoded in place as JPEG of quality 75; cjpegBaseline:
//   `cjpeg -quality 75` on the same pixels (this cjpeg reads no PNG, so it gets them as a PPM file;
//   the PNG decoding is therefore part of our time only); pngDecodeOnly: libpng decoding the same
//   PNG into memory, which shows how much of the difference is the PNG decoding itself.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "media/jpeg_reencode.h"
#include "media/picture_store.h"
#include "net/http_library.h"
#include "support/loopback_server.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace {

constexpr int kPictures = 200;
constexpr int kThreads = 5;
constexpr std::size_t kPictureSize = 100 * 1024;
constexpr int kSide = 3000;

std::string picturePath(int i) { return "/bao/T1pic" + std::to_string(i) + ".jpg"; }

qm::test::LoopbackServer& server() {
  static qm::test::LoopbackServer* const instance = [] {
    auto* created = new qm::test::LoopbackServer();
    std::mt19937 random(3);
    for (int i = 0; i < kPictures; ++i) {
      std::string body(kPictureSize, '\0');
      for (char& c : body) c = static_cast<char>(random());
      body[0] = '\xFF', body[1] = '\xD8', body[kPictureSize - 2] = '\xFF', body[kPictureSize - 1] = '\xD9';
      created->serve(picturePath(i), body, "image/jpeg");
    }
    return created;
  }();
  return *instance;
}

// Runs `work(thread, picture)` for every picture, the pictures shared out among the threads.
template <typename Work>
void onThreads(Work work) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &work] {
      for (int i = t; i < kPictures; i += kThreads) work(t, i);
    });
  for (auto& thread : threads) thread.join();
}

void fetchPictures(benchmark::State& state) {
  if (!qm::initHttpLibrary()) state.SkipWithError("libcurl did not start");
  qm::test::LoopbackServer& pictures = server();
  for (auto _ : state) {
    state.PauseTiming();
    qm::test::TempDir dir;
    const qm::PictureStore store(dir.str() + "images/", "G", {});
    state.ResumeTiming();
    onThreads([&](int, int i) { store.fetchPicture(pictures.address(picturePath(i))); });
    state.PauseTiming();
    if (std::filesystem::file_size(store.pictureFile(qm::pictureName(pictures.address(picturePath(0))))) != kPictureSize)
      state.SkipWithError("picture not stored");
    state.ResumeTiming();
  }
}

// The request layer alone on the same files: what the store adds on top of it is the difference.
void downloadByModeOnly(benchmark::State& state) {
  if (!qm::initHttpLibrary()) state.SkipWithError("libcurl did not start");
  qm::test::LoopbackServer& pictures = server();
  const qm::HttpRequest request;
  for (auto _ : state) {
    state.PauseTiming();
    qm::test::TempDir dir;
    state.ResumeTiming();
    onThreads([&](int, int i) { request.downloadByMode(pictures.address(picturePath(i)), dir.file(std::to_string(i) + ".tbi")); });
  }
}

std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

// `freshHandles`: a new handle, so a new connection, per picture, as the request layer makes them.
void plainCurlToDisk(benchmark::State& state, bool freshHandles) {
  if (!qm::initHttpLibrary()) state.SkipWithError("libcurl did not start");
  qm::test::LoopbackServer& pictures = server();
  using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
  for (auto _ : state) {
    state.PauseTiming();
    qm::test::TempDir dir;
    std::vector<Handle> handles;
    for (int t = 0; t < kThreads; ++t) handles.emplace_back(curl_easy_init(), curl_easy_cleanup);
    state.ResumeTiming();
    onThreads([&](int t, int i) {
      std::FILE* file = std::fopen(dir.file(std::to_string(i) + ".tbi").c_str(), "wb");
      if (freshHandles) handles[t].reset(curl_easy_init());
      CURL* curl = handles[t].get();
      const std::string address = pictures.address(picturePath(i));
      curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
      curl_easy_perform(curl);
      std::fclose(file);
    });
    state.PauseTiming();
    if (std::filesystem::file_size(dir.file("0.tbi")) != kPictureSize) state.SkipWithError("picture not stored");
    state.ResumeTiming();
  }
}

const std::string& largePng() {
  static const std::string png = qm::test::photoPng(kSide, kSide);
  return png;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string decodedPng(const std::string& png, png_uint_32& width, png_uint_32& height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_memory(&image, png.data(), png.size());
  image.format = PNG_FORMAT_RGB;
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  width = image.width;
  height = image.height;
  return pixels;
}

// The PNG's pixels as a binary PPM, which cjpeg reads.
std::string ppmOf(const std::string& png) {
  png_uint_32 width = 0, height = 0;
  const std::string pixels = decodedPng(png, width, height);
  return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" + pixels;
}

void pngDecodeOnly(benchmark::State& state) {
  const std::string& png = largePng();
  png_uint_32 width = 0, height = 0;
  for (auto _ : state) benchmark::DoNotOptimize(decodedPng(png, width, height));
}

void reencodePng(benchmark::State& state) {
  qm::test::TempDir dir;
  const std::string path = dir.file("large.tbi");
  for (auto _ : state) {
    state.PauseTiming();
    writeBytes(path, largePng());
    state.ResumeTiming();
    if (!qm::reencodeAsJpeg(path)) state.SkipWithError("not re-encoded");
  }
}

void cjpegBaseline(benchmark::State& state) {
  qm::test::TempDir dir;
  writeBytes(dir.file("large.ppm"), ppmOf(largePng()));
  const std::string command = "cjpeg -quality 75 -outfile '" + dir.file("large.jpg") + "' '" + dir.file("large.ppm") + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cjpeg failed (package libjpeg-turbo-progs)");
}

}  // namespace

BENCHMARK(fetchPictures)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(downloadByModeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(plainCurlToDisk, reusedHandles, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(plainCurlToDisk, freshHandles, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(reencodePng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(cjpegBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(pngDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
