// quillmark-demo-service: a local item-data service with a demo catalogue, so that the program
// copies items out of the box. See --help.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "base/app_paths.h"
#include "demo_catalogue.h"
#include "demo_service.h"
#include "quillmark_version.h"

namespace {

constexpr int kDefaultPort = 18790;  // the program's default item-data service

void usage() {
  std::cout << "usage: quillmark-demo-service [--port N] [--catalogue DIR] [--delay-ms N] [--fail ID=cut|empty|notxml]...\n"
               "       quillmark-demo-service --version | --help\n"
               "  --port N        listen on 127.0.0.1:N (default 18790; 0 picks a free port)\n"
               "  --catalogue DIR the folder of item answers (default: catalogue/ beside the program,\n"
               "                  else the installed one, else the source tree's)\n"
               "  --delay-ms N    wait N ms before each item answer\n"
               "  --fail ID=MODE  answer item ID cut short, empty or not as XML (repeatable)\n";
}

// Takes whole decimal texts from 0 to 600000 and writes `value` only on success. The limit is
// shared by the port and the delay, so the port needs its own check: 70000 passes here and is then
// refused by the option's condition.
bool readNumber(const char* text, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  // The first test catches text without a number, the second anything after it, as in "80x". A
  // number too large for long comes back as its limit and fails the range.
  if (end == text || *end != '\0' || number < 0 || number > 600000) return false;
  value = static_cast<int>(number);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qm::demo::ServiceOptions options;
  // Set before the options are read, so that --catalogue replaces it.
  options.catalogueFolder = qm::demo::defaultCatalogueFolder(qm::AppPaths::programDirectory());
  int port = kDefaultPort;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (arg == "--version") {
      std::cout << "quillmark-demo-service " << kQuillmarkVersion << "\n";
      return 0;
    } else if (arg == "--port" && hasValue && readNumber(argv[i + 1], port) && port <= 65535) {
      // The condition has already read the value; this steps over it.
      ++i;
    } else if (arg == "--catalogue" && hasValue) {
      options.catalogueFolder = argv[++i];
    } else if (arg == "--delay-ms" && hasValue && readNumber(argv[i + 1], options.delayMs)) {
      ++i;
    } else if (arg == "--fail" && hasValue) {
      const std::string rule = argv[++i];
      const std::size_t equals = rule.find('=');
      qm::demo::AnswerFault fault;
      // `fault` has no value until parseFault returns true, so it must not be read before this
      // check has passed.
      if (equals == std::string::npos || !qm::demo::parseFault(rule.substr(equals + 1), fault)) {
        std::cerr << "quillmark-demo-service: --fail wants ID=cut, ID=empty or ID=notxml\n";
        return 2;
      }
      // A later rule for the same ID replaces the earlier one. The ID itself is not checked; one
      // that is never requested has no effect.
      options.faults[rule.substr(0, equals)] = fault;
    } else {
      // Bad values end here too: "--port abc" fails its condition and falls through to this
      // message.
      std::cerr << "quillmark-demo-service: unknown or incomplete option " << arg << "\n";
      usage();
      return 2;
    }
  }
  qm::demo::DemoService service(options);
  // Checked before the port is bound. A missing folder ends here as well, since it loads as an
  // empty catalogue.
  if (service.itemCount() == 0) {
    std::cerr << "quillmark-demo-service: no items in " << options.catalogueFolder << "\n";
    return 1;
  }
  if (service.start(port) < 0) {
    std::cerr << "quillmark-demo-service: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  // Prints the port really bound, which with --port 0 is how the user learns it. The line is
  // flushed because the next call blocks.
  std::cout << "quillmark-demo-service: " << service.itemCount() << " items from " << options.catalogueFolder.string() << " at "
            << service.address() << std::endl;
  // Nothing here calls stop, so this lasts until the process is ended.
  service.wait();
  return 0;
}
