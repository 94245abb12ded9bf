#include "ui/webengine/web_engine_module.h"

#include <unistd.h>

#include "ui/webengine/engine_browser_profile.h"
#include "ui/webengine/engine_web_view.h"

namespace qm {

// Made once, before the engine's first view: the engine reads its settings when it starts.
WebEngineModule::WebEngineModule() {
  // The engine refuses to start its sandbox as root; the program then runs without it.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

WebView* WebEngineModule::createView(QWidget* parent) { return new EngineWebView(nullptr, parent); }

std::unique_ptr<BrowserProfile> WebEngineModule::createLastingProfile(const QString& name, const QString& directory) {
  return std::make_unique<EngineBrowserProfile>(name, directory);
}

}  // namespace qm
