#pragma once
// A small HTTP server on 127.0.0.1 for the update check: every request gets the same canned
// reply, or none at all (the connection stays open and silent).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class ReplyServer : public QObject {
public:
    ReplyServer() {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                open << socket;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }

    // A reply with this status line, body and extra header lines.
    void reply(int status, const QByteArray& reason, const QByteArray& body, const QByteArray& headers = {}) {
        response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n" + headers +
                   "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        answering = true;
    }
    void neverAnswer() { answering = false; }

    QString url(const QString& path = "/ver/tarvolen.txt") const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    int requests() const { return served; }

private:
    void serve(QTcpSocket* socket) {
        QByteArray& seen = pending[socket];
        seen += socket->readAll();
        if (!seen.contains("\r\n\r\n")) return;
        ++served;
        if (!answering) return;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QList<QPointer<QTcpSocket>> open;
    QHash<QTcpSocket*, QByteArray> pending;
    QByteArray response;
    bool answering = true;
    int served = 0;
};
