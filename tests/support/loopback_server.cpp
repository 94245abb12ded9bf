/*
 * Runs an httplib server on its own thread, recording each request before routing and answering
 * GETs from a table of pages. Tests fill the table and read the records from their thread while
 * the handlers run on the server's, so one mutex guards both. The port is set before the thread
 * starts and is read without it.
 */
#include "support/loopback_server.h"

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace qm::test {

struct LoopbackServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  std::map<std::string, std::pair<std::string, std::string>> pages;  // path -> body, type
  std::vector<ReceivedRequest> received;
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
  Impl* impl = impl_.get();
  impl->server.set_pre_routing_handler([impl](const httplib::Request& request, httplib::Response&) {
    ReceivedRequest recorded{{}, request.method + " " + request.target + " " + request.version, {}};
    for (const auto& [name, value] : request.headers)
      if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
        recorded.headerLines.push_back(name + ": " + value);
    std::lock_guard lock(impl->mutex);
    impl->received.push_back(std::move(recorded));
    // Unhandled lets routing go on after the recording, so a request that ends in a 404 is
    // recorded too.
    return httplib::Server::HandlerResponse::Unhandled;
  });
  impl->server.Get(".*", [impl](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(impl->mutex);
    // The path comes without the query, so "/a?x=1" finds the page "/a" while the recorded request
    // line keeps the whole target. The lookup happens per request, so pages can be added while the
    // server runs.
    auto page = impl->pages.find(request.path);
    if (page == impl->pages.end()) {
      response.status = 404;
      return;
    }
    response.set_content(page->second.first, page->second.second);
  });
  impl->port = impl->server.bind_to_any_port("127.0.0.1");  // listening from here on
  if (impl->port <= 0) throw std::runtime_error("no loopback port");
  impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
  while (!impl->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
  // listen_after_bind returns only once the server is stopped, so stopping has to come before the
  // join.
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void LoopbackServer::serve(const std::string& path, const std::string& body, const std::string& contentType) {
  std::lock_guard lock(impl_->mutex);
  impl_->pages[path] = {body, contentType};
}

std::vector<ReceivedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  // Returns a copy made under the lock, so the caller can walk it while more requests arrive.
  return impl_->received;
}

int LoopbackServer::port() const { return impl_->port; }

std::string LoopbackServer::address(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

}  // namespace qm::test
