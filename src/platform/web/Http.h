// Pages and files fetched over HTTP with Qt Network: one GET at a time, run
// in a local event loop so that the caller's window keeps painting, with a
// size limit, a time-out when no data arrives, and the proxy of the internet
// settings. Nothing is read from or written to a cache.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QUrl;

namespace web {

struct Proxy {
    QString host; // no proxy when empty
    quint16 port = 0;
    QString user;
    QString password;
};

struct GetOptions {
    qint64 maxBytes = -1;       // a longer body fails the fetch; -1: no limit
    int stallTimeoutMs = 60000; // no data for this long fails the fetch; unused with keepWaiting
    Proxy proxy;
    // Receives the bytes received and the total announced (-1 when unknown).
    std::function<void(qint64 received, qint64 total)> progress;
    // When set, the fetch has no time-out: at each waitTickMs while it runs this is asked
    // whether to go on, and false stops it (`stopped`).
    std::function<bool()> keepWaiting;
    int waitTickMs = 60000;
};

struct Download {
    QByteArray body;
    QString error;         // null when the fetch succeeded
    bool tooLarge = false; // the body passed maxBytes
    bool stopped = false;  // keepWaiting said to stop
    int httpStatus = 0;    // the server's status, 0 when none came
    bool ok() const { return error.isNull(); }
};

// GETs `url`, following redirects. Fails (error set, body empty) on a network
// error, an HTTP status of 400 or more, a time-out, a stop or a body past maxBytes:
// a body is never cut short silently.
Download Get(const QUrl& url, const GetOptions& options = {});

// The addresses of the links (<a href=...>) of an HTML page, in document
// order, resolved against `base`.
QStringList PageLinks(const QByteArray& html, const QUrl& base);

} // namespace web
