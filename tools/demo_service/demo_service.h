#pragma once
// A local stand-in for the item-data service: "/TGetCode.aspx" answers from the catalogue, and
// every other address serves the pictures and sound files the answers point at, made from their
// names. It listens on 127.0.0.1 only.
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace qm::demo {

// Ways a chosen answer can go wrong, for tests of the fetch's failure paths.
enum class AnswerFault {
  CutShort,  // the connection closes halfway through the declared length
  Empty,     // a success status with no body
  NotXml,    // a page of plain text
};

struct ServiceOptions {
  std::filesystem::path catalogueFolder;
  int delayMs = 0;                            // wait before each item answer
  std::map<std::string, AnswerFault> faults;  // item id -> how its answer fails
};

// "cut", "empty" or "notxml"; false for anything else.
bool parseFault(const std::string& text, AnswerFault& fault);

// The largest file the service makes, whatever a name asks for.
inline constexpr std::size_t kMaxMediaBytes = 8u << 20;

class DemoService {
 public:
  explicit DemoService(ServiceOptions options);
  ~DemoService();
  DemoService(const DemoService&) = delete;
  DemoService& operator=(const DemoService&) = delete;

  // Starts listening on 127.0.0.1:`port` (0: any free port) and answering on a thread of its
  // own. The port listened on, or -1 when it cannot be bound.
  int start(int port);
  // Blocks until stop is called from another thread (or the process ends).
  void wait();
  void stop();

  std::size_t itemCount() const;
  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string address() const;
  // Item-data requests received so far, well-formed or not.
  int itemRequests() const { return itemRequests_.load(); }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = -1;
  std::atomic<int> itemRequests_{0};
};

}  // namespace qm::demo
