#pragma once
// The entry of the browser engine's module, which the window loads on first use.
#include <QObject>

#include "ui/common/web_engine.h"

namespace qm {

class WebEngineModule : public QObject, public WebEngine {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QUILLMARK_WEB_ENGINE_IID)
  Q_INTERFACES(qm::WebEngine)
 public:
  WebEngineModule();

  WebView* createView(QWidget* parent) override;
  std::unique_ptr<BrowserProfile> createLastingProfile(const QString& name, const QString& directory) override;
};

}  // namespace qm
