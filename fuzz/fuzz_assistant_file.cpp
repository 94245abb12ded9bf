// The assistant's data file as an import reads it: any bytes must be refused or read line by line
// into products without reading past their end, and line numbers only grow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "package/assistant_file_reading.h"
#include "package/package_product.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem;
  const std::optional<std::string> text =
      qm::assistantFileText(std::string_view(reinterpret_cast<const char*>(data), size), &problem);
  if (!text) return 0;
  qm::AssistantHeader header;
  std::size_t lastLine = 0;
  (void)qm::readAssistantFile(*text, header, [&](qm::AssistantLine&& line) {
    if (line.lineNumber <= lastLine) std::abort();
    lastLine = line.lineNumber;
    const qm::LineProduct product = qm::productFromLine(header, std::move(line));
    if (!product.made && product.problem.empty()) std::abort();  // a refused line always says why
    return true;
  });
  return 0;
}
