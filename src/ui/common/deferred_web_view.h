#pragma once
// A place for a web view that loads and starts the browser engine only when it is first shown: the
// engine and its helper processes hold far more memory than the rest of the program, and most
// sessions never show a web page.
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace qm {

class WebView;

class DeferredWebView : public QWidget {
  Q_OBJECT
 public:
  explicit DeferredWebView(QWidget* parent = nullptr);

  // The page to load once shown; loads at once when the view already exists.
  void setUrl(const QUrl& url);
  // The web view, created (and the engine started) on first call or first show; null when the
  // engine could not be loaded.
  WebView* view();
  bool started() const { return !view_.isNull(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QUrl url_;
  QPointer<QWidget> view_;
};

}  // namespace qm
