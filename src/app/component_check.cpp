/*
 * Runs the probes one after another and reports what answered; a failure never ends the check
 * early. A missing request object brings a message, while a failed pattern engine only sets the
 * flag for the built-in one.
 */
#include "app/component_check.h"

#include "base/desktop.h"
#include "net/http_library.h"
#include "textutil/pattern_helper.h"

namespace qm {

ComponentProbes libraryProbes() {
  ComponentProbes probes;
  // Both request probes share one function, so a library that does not answer brings both
  // messages.
  probes.httpRequestObject = httpLibraryAnswers;
  probes.xmlHttpObject = httpLibraryAnswers;
  probes.patternEngine = [] { return PatternHelper().create("111"); };
  return probes;
}

ComponentCheckResult runComponentCheck(const ComponentProbes& probes, Desktop& desktop) {
  ComponentCheckResult result;
  // A second try stands where the other platform re-registers the component.
  result.httpAvailable = probes.httpRequestObject() || probes.httpRequestObject();
  if (!result.httpAvailable) desktop.showMessage({"注册WInHttp组件失败.", kDefaultMessageTitle, MessageIcon::Information});
  result.useBuiltInPatternEngine = !probes.patternEngine();
  result.xmlHttpAvailable = probes.xmlHttpObject();
  if (!result.xmlHttpAvailable) desktop.showMessage({"注册MSXML2失败.", kDefaultMessageTitle, MessageIcon::Information});
  return result;
}

}  // namespace qm
