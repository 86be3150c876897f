// A small HTTP server on 127.0.0.1 for tests: answers GET requests from a
// table of paths (anything else gets 404) and counts the requests per path.
// Tests that use it link Qt Network.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace testsupport {

class LocalHttpServer {
public:
    LocalHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    // The address of `path` ("/list.html") on this server.
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    void setPage(const QString& path, const QByteArray& body, int status = 200) { pages_.insert(path, {status, body}); }
    int requests(const QString& path) const { return requests_.value(path); }

private:
    struct Page {
        int status = 200;
        QByteArray body;
    };

    void serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> words = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
            ++requests_[path];
            const Page page = pages_.value(path, Page{404, QByteArray("not found")});
            socket->write("HTTP/1.1 " + QByteArray::number(page.status) + " X\r\nContent-Length: " +
                          QByteArray::number(page.body.size()) + "\r\nConnection: close\r\n\r\n" + page.body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    QHash<QString, Page> pages_;
    QHash<QString, int> requests_;
};

} // namespace testsupport
