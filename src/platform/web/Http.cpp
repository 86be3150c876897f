/*
 * Fetches a URL in a call that blocks its caller but keeps events running, and extracts link
 * addresses from HTML. Get waits in a local event loop while handlers on the reply gather data,
 * check the size, report progress and ask whether to go on; the reply's finished signal ends the
 * loop. A handler that aborts sets the error first, and the code after the loop then leaves that
 * outcome alone. PageLinks searches bytes already fetched with a regular expression.
 */
#include "platform/web/Http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace web {

namespace {

QNetworkProxy NetworkProxy(const Proxy& proxy)
{
    // An explicit NoProxy also overrides an application-wide proxy, which a default-constructed
    // QNetworkProxy would fall back to.
    if (proxy.host.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host, proxy.port, proxy.user, proxy.password);
}

QString Unescape(QString text)
{
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    return text;
}

} // namespace

Download Get(const QUrl& url, const GetOptions& options)
{
    QNetworkAccessManager manager;
    manager.setProxy(NetworkProxy(options.proxy));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Zero turns Qt's transfer time-out off; with keepWaiting, the timer below decides instead.
    request.setTransferTimeout(options.keepWaiting ? 0 : options.stallTimeoutMs);
    QNetworkReply* reply = manager.get(request);
    Download result;
    // This loop is the context object of the handlers below. It is declared after `result`, so it
    // is destroyed first and its connections end while what they capture still exists.
    QEventLoop loop;
    QTimer waiting;
    if (options.keepWaiting) {
        QObject::connect(&waiting, &QTimer::timeout, &loop, [&] {
            // The question may wait on the user: no second question meanwhile, and a
            // fetch that ended while it was asked stays as it ended.
            waiting.stop();
            const bool goOn = reply->isFinished() || options.keepWaiting();
            if (reply->isFinished())
                return;
            if (goOn)
                return waiting.start();
            // The error must be set before abort, which makes the reply finish with an error of
            // its own; a null error after the loop would let that one replace this text.
            result.error = QStringLiteral("%1 stopped").arg(url.toString());
            result.stopped = true;
            reply->abort();
        });
        waiting.start(options.waitTickMs);
    }
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        result.body += reply->readAll();
        // A body of exactly maxBytes passes; one byte more aborts the fetch.
        if (options.maxBytes >= 0 && result.body.size() > options.maxBytes) {
            result.error = QStringLiteral("%1 > %2").arg(url.toString()).arg(options.maxBytes);
            result.tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (options.progress)
            options.progress(received, total);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, and the loop would then never quit.
    if (!reply->isFinished())
        loop.exec();
    if (result.error.isNull()) {
        result.body += reply->readAll();
        // Without an HTTP response the attribute is missing and reads as 0, so only the reply's
        // own error can fail the fetch.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.httpStatus = status;
        if (reply->error() != QNetworkReply::NoError)
            result.error = reply->errorString();
        else if (status >= 400)
            result.error = QStringLiteral("HTTP %1 %2").arg(status).arg(url.toString());
        else if (options.maxBytes >= 0 && result.body.size() > options.maxBytes) {
            // The bytes read after the loop count towards the limit too.
            result.error = QStringLiteral("%1 > %2").arg(url.toString()).arg(options.maxBytes);
            result.tooLarge = true;
        }
    }
    reply->deleteLater();
    if (!result.error.isNull())
        result.body.clear();
    return result;
}

QStringList PageLinks(const QByteArray& html, const QUrl& base)
{
    // The alternatives take a double-quoted, single-quoted or bare address, in groups 1 to 3. The
    // space required after "<a" keeps out tags such as <abbr>, and [^>] keeps the search inside
    // the tag.
    static const QRegularExpression link(
        QStringLiteral(R"re(<a\s[^>]*?href\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList links;
    const QString text = QString::fromUtf8(html);
    for (const QRegularExpressionMatch& match : link.globalMatch(text)) {
        QString address = match.captured(1);
        // A group that took no part is null, whereas href="" gives an empty match; testing isNull
        // keeps the latter.
        if (address.isNull())
            address = match.captured(2);
        if (address.isNull())
            address = match.captured(3);
        links << base.resolved(QUrl(Unescape(address.trimmed()))).toString();
    }
    return links;
}

} // namespace web
