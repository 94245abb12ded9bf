#include "ui/common/deferred_web_view.h"

#include <QWebEngineView>

namespace qm {

DeferredWebView::DeferredWebView(QWidget* parent) : QWidget(parent) {}

void DeferredWebView::setUrl(const QUrl& url) {
  url_ = url;
  if (view_) view_->setUrl(url_);
}

QWebEngineView* DeferredWebView::view() {
  if (!view_) {
    view_ = new QWebEngineView(this);
    view_->setGeometry(rect());
    if (!url_.isEmpty()) view_->setUrl(url_);
    view_->show();
    emit viewCreated(view_);
  }
  return view_;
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
