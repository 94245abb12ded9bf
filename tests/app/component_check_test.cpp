/*
 * Runs the startup check of the program's components with the real libraries and then with probes
 * that all fail, comparing the returned flags with the messages a recording desktop collected. The
 * text of a runtime error is tested beside it.
 */
#include "app/component_check.h"

#include <gtest/gtest.h>

#include "base/error_handler.h"
#include "support/recording_desktop.h"

namespace qm {
namespace {

TEST(ComponentCheck, RealLibrariesAnswerWithoutMessages) {
  test::RecordingDesktop desktop;
  const ComponentCheckResult result = runComponentCheck(libraryProbes(), desktop);
  EXPECT_TRUE(result.httpAvailable);
  EXPECT_FALSE(result.useBuiltInPatternEngine);
  EXPECT_TRUE(desktop.messages().empty());
}

TEST(ComponentCheck, FailingComponentsGiveTheirMessagesAndTheRunGoesOn) {
  test::RecordingDesktop desktop;
  int httpTries = 0;
  // The comma operator counts the call and then returns false. Three failing probes give only two
  // messages: the pattern engine's failure shows in the result flag alone.
  ComponentProbes probes{[&] { return ++httpTries, false; }, [] { return false; }, [] { return false; }};
  const ComponentCheckResult result = runComponentCheck(probes, desktop);
  EXPECT_EQ(httpTries, 2);  // tried again before giving up
  EXPECT_TRUE(result.useBuiltInPatternEngine);
  const auto messages = desktop.messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "注册WInHttp组件失败.");
  EXPECT_EQ(messages[1].text, "注册MSXML2失败.");
  for (const Message& m : messages) {
    EXPECT_EQ(m.icon, MessageIcon::Information);
    EXPECT_EQ(m.title, "信息：");
  }
}

TEST(ErrorHandler, MessageIsNumberLineBreakText) {
  EXPECT_EQ(runtimeErrorMessage(9, "下标越界"), "9\r\n下标越界");
}

}  // namespace
}  // namespace qm
