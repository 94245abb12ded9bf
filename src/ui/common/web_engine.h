#pragma once
// The browser engine as the window sees it. The engine's libraries, and the shared OpenGL contexts
// it asks for, hold far more memory than the rest of the program, and most sessions show no web
// page; so the engine lives in a module of its own, loaded when a web view is first wanted
// (web_engine_loader.h). Nothing here names an engine type: the program does not link the engine.
//
// The module implements these interfaces; they are pure, so nothing of the program's own code is
// needed inside the module, and the module's objects are reached through Qt's interface casts.
#include <QUrl>
#include <QtPlugin>
#include <functional>
#include <memory>

class QNetworkCookie;
class QObject;
class QString;
class QWidget;

namespace qm {

// A browser view. Its widget is owned by its Qt parent; qobject_cast<WebView*> finds the view of a
// widget that is one.
class WebView {
 public:
  virtual QWidget* widget() = 0;
  virtual void load(const QUrl& address) = 0;
  virtual QUrl url() const = 0;
  virtual bool isLoading() const = 0;
  // `finished` runs after each finished load for as long as the view lives.
  virtual void onLoadFinished(std::function<void()> finished) = 0;
  // Asks the shown document for its address; `answer` gets it later on the interface thread,
  // unless the view is gone by then.
  virtual void readDocumentLocation(std::function<void(const QString&)> answer) = 0;

 protected:
  ~WebView() = default;
};

// The cookie store of a browser profile; lives as long as its profile.
class BrowserCookieStore {
 public:
  virtual void setCookie(const QNetworkCookie& cookie, const QUrl& origin) = 0;
  // From now on, every cookie the browser adds or removes reaches `added` or `removed`, on the
  // interface thread, until `receiver` is destroyed.
  virtual void watch(QObject* receiver, std::function<void(const QNetworkCookie&)> added,
                     std::function<void(const QNetworkCookie&)> removed) = 0;

 protected:
  ~BrowserCookieStore() = default;
};

// A profile whose data (lasting cookies among them) stays on disk. Its views must go before it.
class BrowserProfile {
 public:
  virtual ~BrowserProfile() = default;
  virtual BrowserCookieStore& cookieStore() = 0;
  // A hidden view, owned by `parent`, whose pages use this profile.
  virtual WebView* createView(QWidget* parent) = 0;
};

// The module's entry: one object for the process, alive until it ends.
class WebEngine {
 public:
  virtual ~WebEngine() = default;
  // A view, owned by `parent`, with the engine's default profile, which keeps nothing on disk.
  virtual WebView* createView(QWidget* parent) = 0;
  // A profile called `name` that keeps its data under `directory`.
  virtual std::unique_ptr<BrowserProfile> createLastingProfile(const QString& name, const QString& directory) = 0;
};

}  // namespace qm

// The version changes whenever an interface above does, so a stale module is refused, not called.
#define QUILLMARK_WEB_ENGINE_IID "quillmark.WebEngine/1"
Q_DECLARE_INTERFACE(qm::WebEngine, QUILLMARK_WEB_ENGINE_IID)
Q_DECLARE_INTERFACE(qm::WebView, "quillmark.WebView/1")
