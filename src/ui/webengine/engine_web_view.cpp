/*
 * Shows pages of a given or the default profile and reports finished loads and the document's
 * address through callbacks.
 */
#include "ui/webengine/engine_web_view.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace qm {

EngineWebView::EngineWebView(QWebEngineProfile* profile, QWidget* parent) : QWebEngineView(parent) {
  if (profile) setPage(new QWebEnginePage(profile, this));
  hide();
}

bool EngineWebView::isLoading() const { return page()->isLoading(); }

void EngineWebView::onLoadFinished(std::function<void()> finished) {
  // The success flag is dropped, so `finished` runs after a failed load too.
  connect(this, &QWebEngineView::loadFinished, this, [finished = std::move(finished)](bool) { finished(); });
}

void EngineWebView::readDocumentLocation(std::function<void(const QString&)> answer) {
  // The script answers later, when the view may already be deleted; the guarded pointer then skips
  // the answer.
  QPointer<EngineWebView> self(this);
  page()->runJavaScript(QStringLiteral("document.location.href"), QWebEngineScript::ApplicationWorld,
                        [self, answer = std::move(answer)](const QVariant& location) {
                          if (self) answer(location.toString());
                        });
}

}  // namespace qm
