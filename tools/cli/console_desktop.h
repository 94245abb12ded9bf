#pragma once
// Messages of the core written to standard error; questions are answered No.
#include <iostream>

#include "base/desktop.h"

namespace qm::cli {

class ConsoleDesktop : public Desktop {
 public:
  MessageAnswer showMessage(const Message& message) override {
    std::cerr << message.text << "\n";
    return message.buttons == MessageButtons::Ok ? MessageAnswer::Ok
           : message.buttons == MessageButtons::YesNo || message.buttons == MessageButtons::YesNoCancel ? MessageAnswer::No
                                                                                                         : MessageAnswer::Cancel;
  }
  void openAddress(const std::string&) override {}
  void setClipboardText(const std::string&) override {}
};

}  // namespace qm::cli
