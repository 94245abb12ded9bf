// What one worker holds at most while it fetches and maps one large answer, as a multiple of the
// answer's size: the answer, its tree and the record, for the XML form (UTF-8 and GBK) and the
// JSON form. Counters: peak_bytes (the most held above what was held before the fetch) and
// per_answer (peak_bytes / answer bytes). Pictures and media are left out.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "acquisition/item_fetcher.h"
#include "bench_item_seams.h"
#include "support/counting_allocator.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {
namespace {


enum Form { kXmlUtf8, kXmlGbk, kJson };

// An answer of about `bytes`, most of it one description of HTML (escaped, as the service sends
// it) with Chinese text, and a few hundred SKUs.
std::string largeAnswer(std::size_t bytes, Form form) {
  const std::string piece = "<p>春装连衣裙 &amp; <img src=\"http://img.example.com/a.jpg\"></p>";
  std::string desc;
  while (desc.size() < bytes) desc += piece;
  std::string escaped;
  for (char c : desc) escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  if (form == kJson) {
    std::string quoted;
    for (char c : desc) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return R"({"item_get_response":{"item":{"title":"春装连衣裙","price":"168.00","desc":")" + quoted + R"("}}})";
  }
  std::string skus;
  for (int i = 0; i < 300; ++i)
    skus += "<sku><price>" + std::to_string(10 + i) + ".00</price><quantity>5</quantity><properties>1:" +
            std::to_string(i) + "</properties><properties_name>1:" + std::to_string(i) + ":颜色:黑</properties_name></sku>";
  const std::string body = "<item_get_response><item><title>春装连衣裙</title><price>168.00</price><desc>" + escaped +
                           "</desc><skus>" + skus + "</skus></item></item_get_response>";
  if (form == kXmlGbk) return "<?xml version=\"1.0\" encoding=\"gbk\"?>" + utf8ToGbk(body);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body;
}

void BM_OneWorkerHoldsAtMost(benchmark::State& state) {
  const Form form = static_cast<Form>(state.range(1));
  const std::string answer = largeAnswer(static_cast<std::size_t>(state.range(0)) << 20, form);
  bench::FetchSurroundings around;
  const ItemFetcher fetcher(around.context([&answer](const std::string&) { return PageAnswer(answer); }, false));
  long long peak = 0;
  for (auto _ : state) {
    const long long before = test::allocated.load();
    test::mostAllocated = before;
    FetchedItem item = fetcher.fetch("https://item.taobao.com/item.htm?id=520000000001", 0);
    if (item.outcome.fate != ItemFate::Fetched) state.SkipWithError("not fetched");
    benchmark::DoNotOptimize(item);
    peak = std::max(peak, test::mostAllocated.load() - before);
  }
  state.counters["answer_bytes"] = static_cast<double>(answer.size());
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["per_answer"] = static_cast<double>(peak) / static_cast<double>(answer.size());
}
BENCHMARK(BM_OneWorkerHoldsAtMost)
    ->ArgsProduct({{8, 48}, {kXmlUtf8, kXmlGbk, kJson}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm
