/*
 * Remembers the address until the first show or the first call of view(), then creates one browser
 * view as a child and loads the address into it.
 */
#include "ui/common/deferred_web_view.h"

#include "ui/common/web_engine_loader.h"

namespace qm {

DeferredWebView::DeferredWebView(QWidget* parent) : QWidget(parent) {}

void DeferredWebView::setUrl(const QUrl& url) {
  url_ = url;
  if (WebView* existing = qobject_cast<WebView*>(view_.data())) existing->load(url_);
}

WebView* DeferredWebView::view() {
  if (view_) return qobject_cast<WebView*>(view_.data());
  WebEngine* engine = webEngine();
  if (!engine) return nullptr;
  WebView* created = engine->createView(this);
  view_ = created->widget();
  // The child has no layout, so it is sized here once and by resizeEvent from then on.
  view_->setGeometry(rect());
  if (!url_.isEmpty()) created->load(url_);
  view_->show();
  return created;
}

void DeferredWebView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  view();
}

void DeferredWebView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (view_) view_->setGeometry(rect());
}

}  // namespace qm
