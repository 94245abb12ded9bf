#include "base/error_handler.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "base/desktop.h"

namespace qm {
namespace {

std::atomic<Desktop*> handlerDesktop{nullptr};

// Number and text of the exception in flight, if any. The library's text is English, so a
// Chinese line saying what failed goes before it.
std::pair<int, std::string> currentError() {
  std::exception_ptr error = std::current_exception();
  if (!error) return {0, "程序异常终止"};
  try {
    std::rethrow_exception(error);
  } catch (const std::system_error& e) {
    return {e.code().value(), std::string("系统调用失败: ") + e.what()};
  } catch (const std::exception& e) {
    return {-1, std::string("程序内部错误: ") + e.what()};
  } catch (...) {
    return {-1, "未知错误"};
  }
}

[[noreturn]] void onTerminate() {
  static std::atomic<bool> entered{false};
  if (!entered.exchange(true)) {
    if (Desktop* desktop = handlerDesktop.load()) {
      auto [number, text] = currentError();
      desktop->showMessage({runtimeErrorMessage(number, text), kDefaultMessageTitle, MessageIcon::Information});
    }
  }
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

std::string runtimeErrorMessage(int number, const std::string& text) {
  return std::to_string(number) + "\r\n" + text;
}

void installErrorHandler(Desktop& desktop) {
  handlerDesktop.store(&desktop);
  std::set_terminate(onTerminate);
}

}  // namespace qm
