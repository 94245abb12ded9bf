// Page fetches through the request layer against the same requests on one reused libcurl handle
// per thread, both from a loopback server: the layer's own cost (a fresh handle and connection
// per call, its fallbacks unused) shows as the ratio of the two.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "net/http_library.h"
#include "net/http_request.h"
#include "support/loopback_server.h"

namespace {

constexpr int kCalls = 1000;

qm::test::LoopbackServer& server() {
  static qm::test::LoopbackServer* const instance = [] {
    auto* created = new qm::test::LoopbackServer();
    created->serve("/page.htm", std::string(50 * 1024, 'x'));
    return created;
  }();
  return *instance;
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

void fetchPageText(benchmark::State& state) {
  const std::string address = server().address("/page.htm");
  const qm::HttpRequest request;
  for (auto _ : state) {
    const std::string page = request.fetchPageText(address);
    if (page.size() != 50 * 1024) state.SkipWithError("short page");
  }
}

using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

Handle plainHandle(const std::string& address, std::string& page) {
  Handle curl(curl_easy_init(), curl_easy_cleanup);
  curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &page);
  return curl;
}

void fetchWith(benchmark::State& state, CURL* curl, std::string& page) {
  page.clear();
  if (curl_easy_perform(curl) != CURLE_OK || page.size() != 50 * 1024) state.SkipWithError("short page");
}

void plainReusedHandle(benchmark::State& state) {
  if (!qm::initHttpLibrary()) state.SkipWithError("libcurl did not start");
  std::string page;
  const Handle curl = plainHandle(server().address("/page.htm"), page);
  for (auto _ : state) fetchWith(state, curl.get(), page);
}

// A new plain handle, so a new connection, per call: what the layer would cost without its own work.
void plainFreshHandle(benchmark::State& state) {
  if (!qm::initHttpLibrary()) state.SkipWithError("libcurl did not start");
  std::string page;
  for (auto _ : state) fetchWith(state, plainHandle(server().address("/page.htm"), page).get(), page);
}

}  // namespace

BENCHMARK(fetchPageText)->Threads(1)->Iterations(kCalls)->UseRealTime();
BENCHMARK(fetchPageText)->Threads(5)->Iterations(kCalls / 5)->UseRealTime();
BENCHMARK(plainReusedHandle)->Threads(1)->Iterations(kCalls)->UseRealTime();
BENCHMARK(plainReusedHandle)->Threads(5)->Iterations(kCalls / 5)->UseRealTime();
BENCHMARK(plainFreshHandle)->Threads(1)->Iterations(kCalls)->UseRealTime();
BENCHMARK(plainFreshHandle)->Threads(5)->Iterations(kCalls / 5)->UseRealTime();
