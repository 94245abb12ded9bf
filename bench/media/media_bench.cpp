// The picture store against plain libcurl, and the re-encoding of a large PNG against cjpeg and
// ImageMagick, each pair in one run; the ratios that count are printed after the table.
//
// - fetchPictures: 200 pictures of 100 KB from a loopback server through fetchPicture on 5
//   threads, into a fresh folder each time; plainCurlToDisk: the same files by 5 threads with one
//   reused libcurl handle each (or a fresh one per picture, as the request layer makes them),
//   writing straight to disk. Ratio: fetchPictures / plainCurlToDisk with fresh handles.
// - reencodePng: one 3,000 x 3,000 PNG re-encoded in place as JPEG of quality 75; convertBaseline:
//   ImageMagick's `convert` doing the same from the PNG file; cjpegBaseline: `cjpeg -quality 75` on
//   the same pixels (this cjpeg reads no PNG, so it gets them as a PPM file); pngDecodeOnly and
//   spngDecodeOnly: libpng and libspng decoding the PNG into memory. Ratios: reencodePng /
//   convertBaseline, and reencodePng / (the faster decode + cjpegBaseline). libspng, measured only
//   where it is installed, decodes this PNG no faster than libpng (both spend their time in zlib),
//   so the re-encode keeps libpng.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <png.h>
#ifdef QM_BENCH_SPNG
#include <spng.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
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
    const qm::PictureStore store(qm::AppPaths::fromRunDirectory(dir.str()), "G", {});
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

#ifdef QM_BENCH_SPNG
std::string spngDecoded(const std::string& png) {
  spng_ctx* context = spng_ctx_new(0);
  spng_set_png_buffer(context, png.data(), png.size());
  std::size_t size = 0;
  spng_decoded_image_size(context, SPNG_FMT_RGB8, &size);
  std::string pixels(size, '\0');
  if (spng_decode_image(context, pixels.data(), size, SPNG_FMT_RGB8, 0) != 0) pixels.clear();
  spng_ctx_free(context);
  return pixels;
}

void spngDecodeOnly(benchmark::State& state) {
  const std::string& png = largePng();
  for (auto _ : state)
    if (spngDecoded(png).empty()) state.SkipWithError("spng did not decode");
}
#endif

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

// Runs `command` once per iteration; skipped with `missing` when `program` is not on the PATH.
void commandBaseline(benchmark::State& state, const std::string& program, const std::string& command,
                     const std::string& missing) {
  if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) != 0) {
    state.SkipWithError(missing.c_str());
    return;
  }
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError((program + " failed").c_str());
}

void cjpegBaseline(benchmark::State& state) {
  qm::test::TempDir dir;
  writeBytes(dir.file("large.ppm"), ppmOf(largePng()));
  commandBaseline(state, "cjpeg",
                  "cjpeg -quality 75 -outfile '" + dir.file("large.jpg") + "' '" + dir.file("large.ppm") + "'",
                  "no cjpeg (package libjpeg-turbo-progs)");
}

void convertBaseline(benchmark::State& state) {
  qm::test::TempDir dir;
  writeBytes(dir.file("large.png"), largePng());
  commandBaseline(state, "convert",
                  "convert '" + dir.file("large.png") + "' -quality 75 '" + dir.file("large.jpg") + "'",
                  "no convert (package imagemagick): no ImageMagick baseline");
}

// The console table, then the ratios of the real times of the benchmarks that ran.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        milliseconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    ratio("fetchPictures / plainCurlToDisk (fresh handles)", time("fetchPictures"), time("plainCurlToDisk/freshHandles"));
    ratio("reencodePng / convert", time("reencodePng"), time("convertBaseline"));
    double decode = time("pngDecodeOnly");
    if (const double spng = time("spngDecodeOnly"); spng > 0 && (decode == 0 || spng < decode)) decode = spng;
    const double cjpeg = time("cjpegBaseline");
    ratio("reencodePng / (fastest decode + cjpeg)", time("reencodePng"), decode > 0 && cjpeg > 0 ? decode + cjpeg : 0);
  }

 private:
  double time(const std::string& name) const {
    const auto found = milliseconds_.find(name);
    return found == milliseconds_.end() ? 0 : found->second;
  }
  static void ratio(const char* label, double measured, double baseline) {
    if (measured > 0 && baseline > 0) std::printf("%-48s %.2f\n", label, measured / baseline);
  }
  std::map<std::string, double> milliseconds_;
};

}  // namespace

BENCHMARK(fetchPictures)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(downloadByModeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(plainCurlToDisk, reusedHandles, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(plainCurlToDisk, freshHandles, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(reencodePng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(convertBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(cjpegBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(pngDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
#ifdef QM_BENCH_SPNG
BENCHMARK(spngDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
#endif

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
