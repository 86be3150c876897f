// A small HTTP server on 127.0.0.1 for the tests of what the program reads on the web:
// each path answers the page set for it, any other path 404. Runs in the test's thread;
// the answers go out while the test lets events run.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

class LocalHttpServer : public QObject {
public:
    LocalHttpServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(*socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // Serves `body` at `path` ("/upgrade/upgradefr.htm") with `status`.
    void setPage(const QString& path, const QByteArray& body, int status = 200) { pages_[path] = {status, body}; }
    // A request for `path` is taken and never answered: a download that keeps waiting.
    void holdPage(const QString& path) { pages_[path] = {HeldStatus, QByteArray()}; }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    QString site() const { return url(QString()); }
    int requests(const QString& path) const { return requests_.value(path); }

private:
    void Answer(QTcpSocket& socket)
    {
        buffers_[&socket] += socket.readAll();
        const QByteArray& request = buffers_[&socket];
        if (!request.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        buffers_.remove(&socket);
        ++requests_[path];
        const auto page = pages_.constFind(path);
        if (page != pages_.constEnd() && page->first == HeldStatus)
            return;
        const int status = page == pages_.constEnd() ? 404 : page->first;
        const QByteArray body = page == pages_.constEnd() ? QByteArray("<html>absent</html>") : page->second;
        socket.write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") +
                     "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body);
        socket.disconnectFromHost();
    }

    static constexpr int HeldStatus = 0;
    QTcpServer server_;
    QHash<QString, std::pair<int, QByteArray>> pages_;
    QHash<QString, int> requests_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

} // namespace testsupport
