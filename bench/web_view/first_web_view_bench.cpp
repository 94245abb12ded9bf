// The first web page of a process, from the click to the finished load: through the browser
// module the window loads on demand, against a program that links the engine (the window before
// the module). Each sample starts a fresh probe process; run under a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The probe's figure in milliseconds, or a negative number when it failed.
double firstPageMs(const char* probe, const char* argument) {
  const std::string command = std::string("'") + probe + "' " + argument + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> output(popen(command.c_str(), "r"), pclose);
  if (!output) return -1;
  long long ms = -1;
  if (std::fscanf(output.get(), "%lld", &ms) != 1) return -1;
  return static_cast<double>(ms);
}

void firstPage(benchmark::State& state, const char* probe, const char* argument) {
  for (auto _ : state) {
    const double ms = firstPageMs(probe, argument);
    if (ms < 0) {
      state.SkipWithError("the probe opened no page (is a display set?)");
      return;
    }
    state.SetIterationTime(ms / 1000.0);
  }
}

// A click out of nowhere: the whole module load is waited for.
BENCHMARK_CAPTURE(firstPage, through_module, QUILLMARK_PROBE_MODULE, "")
    ->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
// The pointer rests on the button 400 ms before the click, as a hand on its way does.
BENCHMARK_CAPTURE(firstPage, through_module_pointed_400ms, QUILLMARK_PROBE_MODULE, "400")
    ->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstPage, engine_linked, QUILLMARK_PROBE_LINKED, "")
    ->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
