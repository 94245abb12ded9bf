#pragma once
// The engine's own view behind the window's WebView.
#include <QWebEngineView>

#include "ui/common/web_engine.h"

namespace qm {

class EngineWebView : public QWebEngineView, public WebView {
  Q_OBJECT
  Q_INTERFACES(qm::WebView)
 public:
  // Hidden until shown; its pages use `profile` (the engine's default one when null).
  EngineWebView(QWebEngineProfile* profile, QWidget* parent);

  QWidget* widget() override { return this; }
  void load(const QUrl& address) override { setUrl(address); }
  QUrl url() const override { return QWebEngineView::url(); }
  bool isLoading() const override;
  void onLoadFinished(std::function<void()> finished) override;
  void readDocumentLocation(std::function<void(const QString&)> answer) override;
};

}  // namespace qm
