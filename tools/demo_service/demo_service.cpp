/*
 * Answers item requests from the loaded catalogue and makes media for other addresses on the fly.
 * The constructor loads the catalogue and registers both handlers, start binds the port and runs
 * the server on its own thread, and stop ends that thread before the state is destroyed. Handlers
 * run on the server's threads: they only read the options and catalogue, and the request counter
 * is atomic.
 */
#include "demo_service.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "demo_catalogue.h"
#include "demo_pictures.h"

namespace qm::demo {
namespace {

constexpr std::size_t kDefaultMediaBytes = 24000;
constexpr std::size_t kMaxIdLength = 20;

// An error answer of the service. Its texts are fixed or a validated id: nothing from the
// request reaches the answer unchecked.
std::string errorAnswer(const std::string& code, const std::string& msg, const std::string& subCode,
                        const std::string& subMsg) {
  // Nothing is escaped here, so callers must pass texts without markup characters.
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>" + code + "</code><msg>" + msg +
         "</msg><sub_code>" + subCode + "</sub_code><sub_msg>" + subMsg + "</sub_msg></error_response><!--demo-->";
}

bool isDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool declaresGb2312(const std::string& answer) {
  const std::size_t end = answer.find("?>");
  return end != std::string::npos && answer.substr(0, end).find("gb2312") != std::string::npos;
}

void sendFault(AnswerFault fault, const std::string& answer, httplib::Response& response) {
  switch (fault) {
    case AnswerFault::Empty:
      response.set_content("", "text/xml");
      return;
    case AnswerFault::NotXml:
      response.set_content("Service Unavailable: too many requests, try again later.", "text/plain");
      return;
    case AnswerFault::CutShort: {
      // The provider runs after the handler has returned, so it shares ownership of a copy of the
      // answer.
      auto body = std::make_shared<std::string>(answer);
      response.set_content_provider(body->size(), "text/xml",
                                    [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      // The full size was declared above, but only half is sent.
                                      // For 1,001 bytes the first call writes 500; the next starts
                                      // at offset 500 and returns false, leaving the client 501
                                      // bytes short.
                                      const std::size_t half = body->size() / 2;
                                      if (offset >= half) return false;  // closes the connection
                                      sink.write(body->data() + offset, half - offset);
                                      return true;
                                    });
      return;
    }
  }
}

}  // namespace

bool parseFault(const std::string& text, AnswerFault& fault) {
  if (text == "cut") fault = AnswerFault::CutShort;
  else if (text == "empty") fault = AnswerFault::Empty;
  else if (text == "notxml") fault = AnswerFault::NotXml;
  else return false;
  return true;
}

struct DemoService::Impl {
  ServiceOptions options;
  Catalogue catalogue;
  httplib::Server server;
  std::thread thread;
};

DemoService::DemoService(ServiceOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->catalogue = Catalogue::load(impl_->options.catalogueFolder);
  // The handlers keep this pointer and `this`, which is why the service can be neither copied nor
  // moved.
  Impl* impl = impl_.get();

  impl->server.Get("/TGetCode.aspx", [this, impl](const httplib::Request& request, httplib::Response& response) {
    ++itemRequests_;
    // The wait comes before the checks, so error answers are delayed too.
    if (impl->options.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(impl->options.delayMs));
    const std::string id = request.get_param_value("Goodsid");
    const std::string key = request.get_param_value("SoftKey");
    std::string answer;
    // The order of the checks decides which error is sent. A missing SoftKey is not an error 41:
    // its value reads as empty and gives error 11. An id such as "12a" gives 41, and only an id of
    // digits reaches the catalogue, where an unknown one gives 530.
    if (!request.has_param("SoftCode") || !request.has_param("Goodsid") || !request.has_param("V"))
      answer = errorAnswer("41", "Missing Required Arguments", "isv.missing-parameter", "缺少必选参数");
    else if (key.empty())
      answer = errorAnswer("11", "Insufficient isv permissions", "isv.permission-api-package-empty", "安装密钥为空");
    else if (!isDigits(id) || id.size() > kMaxIdLength)
      answer = errorAnswer("41", "Invalid Arguments", "isv.invalid-parameter:num_iid", "商品编号不正确");
    else if (auto found = impl->catalogue.answer(id, address()))
      answer = std::move(*found);
    else
      answer = errorAnswer("530", "Remote service error", "isv.item-get-service-error:ITEM_NOT_FOUND",
                           "宝贝不存在:" + id);
    // Looked up by the id as received and after the answer is made, so a fault also replaces an
    // error answer, for example for an id the catalogue does not hold.
    auto fault = impl->options.faults.find(id);
    if (fault != impl->options.faults.end()) return sendFault(fault->second, answer, response);
    response.set_content(answer, declaresGb2312(answer) ? "text/xml; charset=gbk" : "text/xml; charset=utf-8");
  });

  // This pattern matches every path, and the server takes the first handler that matches, so it
  // must be registered after the item address.
  impl->server.Get(".*", [](const httplib::Request& request, httplib::Response& response) {
    const std::string& path = request.path;
    const std::string name = path.substr(path.rfind('/') + 1);
    MediaKind kind = MediaKind::Sound;  // sound files may come without an extension
    // "/voice/abc" has no known extension but passes with the kind still Sound; the same name
    // under another folder gives 404. An extension wins over the folder: "/voice/a.png" is a
    // picture.
    if (!mediaKindOf(name, kind) && path.rfind("/voice/", 0) != 0) {
      response.status = 404;
      return;
    }
    // A name ending in "_99999999.jpg" asks for almost 100 million bytes and gets 8,388,608.
    const std::size_t size = std::min(requestedSize(name, kDefaultMediaBytes), kMaxMediaBytes);
    // Indexed by the enum's value, so the order must match MediaKind.
    static constexpr const char* kTypes[] = {"image/jpeg", "image/png", "image/gif", "audio/mpeg"};
    response.set_content(makeMedia(kind, seedOf(name), size), kTypes[static_cast<int>(kind)]);
  });
}

DemoService::~DemoService() { stop(); }

int DemoService::start(int port) {
  // The port is bound and stored before the thread starts, because handlers put it into answers
  // through address().
  port_ = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                    : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (port_ <= 0) return port_ = -1;
  // The bound socket already accepts connections into its queue; start still returns only once the
  // server reports that it is running.
  impl_->thread = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

void DemoService::wait() {
  if (impl_->thread.joinable()) impl_->thread.join();
}

void DemoService::stop() {
  // The server must be stopped first: its listening call then returns and the thread can be
  // joined. After a finished stop, the destructor's second call finds no thread to join.
  impl_->server.stop();
  wait();
}

std::size_t DemoService::itemCount() const { return impl_->catalogue.size(); }

std::string DemoService::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace qm::demo
