#pragma once
// The lasting cookies the login browser kept on disk in an earlier run, read straight from its
// cookie file before the browser opens it, so that the shared store holds them from the start.
#include <QList>
#include <QNetworkCookie>
#include <string>

namespace qm {

// The unexpired lasting cookies of the browser's cookie file under `storageDirectory`; none when
// the file is missing or unreadable. Values the browser stored encrypted are skipped.
QList<QNetworkCookie> readStoredBrowserCookies(const std::string& storageDirectory);

}  // namespace qm
