// The hidden web browser: pages loaded in the background by QNetworkAccessManager,
// never shown; it gives the loaded page's links and body text. Only http, https and
// file addresses are loaded; what is downloaded is data, never run.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace web {

// The addresses of the links (<a href>, <area href>) of an HTML page, in document
// order, made absolute against `base`.
QStringList HtmlLinks(const QByteArray& html, const QUrl& base = {});
// The text of the page's body as a reader sees it: one line per block.
QString HtmlBodyText(const QByteArray& html);

class WebBrowser : public QObject {
    Q_OBJECT

public:
    // The ready states the callers poll.
    enum ReadyState { Uninitialized = 0, Loading = 1, Complete = 4 };

    explicit WebBrowser(QObject* parent = nullptr);
    ~WebBrowser() override;

    // Loads `address` bypassing every cache; false (and nothing loads) for an
    // address that is not http, https or file.
    bool navigate(const QString& address);
    bool busy() const;
    ReadyState readyState() const;
    // The address of the page loaded last (after redirections); empty before any.
    QString locationUrl() const { return location_.toString(); }
    QStringList links() const;
    QString bodyText() const;
    // Ends a load under way; the page loaded before stays.
    void stop();
    // Ends any load and forgets the page; a later navigate works again.
    void quit();
    // Seconds a load may last before it counts as failed.
    void setTimeout(int seconds) { timeoutSeconds_ = seconds; }

Q_SIGNALS:
    void progressChange(qint64 progress, qint64 maximum);
    // The load failed: no answer, an error status, or a timeout.
    void navigateError();
    void documentComplete();

private:
    void finished(QNetworkReply* reply);

    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QUrl location_;
    QByteArray page_;
    bool loaded_ = false;
    int timeoutSeconds_ = 30;
};

} // namespace web
