#include "base/error_handler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "base/desktop.h"

namespace qm {
namespace {

// Shows each message on standard error, where the death test reads it.
class PrintingDesktop : public Desktop {
 public:
  MessageAnswer showMessage(const Message& message) override {
    std::fprintf(stderr, "%s\n", message.text.c_str());
    return MessageAnswer::Ok;
  }
  void openAddress(const std::string&) override {}
  void setClipboardText(const std::string&) override {}
};

// An exception nobody caught ends the program with a message that says in Chinese what failed,
// the library's own text after it.
TEST(ErrorHandlerDeathTest, AnUncaughtErrorIsToldInChineseBeforeTheLibrarysText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        static PrintingDesktop desktop;
        installErrorHandler(desktop);
        // Thrown on a thread of its own, so that it reaches the handler and not the test.
        std::thread([] { throw std::runtime_error("vector::reserve"); }).join();
      },
      "-1\r\n程序内部错误: vector::reserve");
}

}  // namespace
}  // namespace qm
