/*
 * Serves canned HTTP answers on a loopback port for tests of the CDDB lookup. Each accepted socket
 * gathers bytes until the blank line that ends the headers, records the request target, asks the
 * handler for an answer, writes it once and disconnects. The handler may also choose never to
 * answer.
 */
#include "support/freedb/CddbTestServer.h"

#include <QTcpSocket>

namespace cq::test {

QByteArray HttpStatusLine(int status)
{
    switch (status) {
    case 200: return "200 OK";
    case 404: return "404 Not Found";
    case 500: return "500 Internal Server Error";
    case 503: return "503 Service Unavailable";
    default: return QByteArray::number(status) + " Status";
    }
}

CddbTestServer::CddbTestServer(Handler handler) : m_handler(std::move(handler))
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { Accept(); });
    // Port 0 lets the system pick a free port.
    m_server.listen(QHostAddress::LocalHost, 0);
}

CddbTestServer::~CddbTestServer()
{
    m_server.close();
}

QString CddbTestServer::Url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(Port());
}

void CddbTestServer::Accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Parenting ties each socket's lifetime to the server, and the heap request buffer is
        // deleted when its socket is destroyed.
        socket->setParent(this);
        auto *request = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [request] { delete request; });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n") || request->isEmpty())
                return;
            // Only the request line is used, e.g. "GET /cddb?cmd=x HTTP/1.1" gives the target
            // "/cddb?cmd=x". The other headers are dropped with the buffer.
            const QByteArray first = request->left(request->indexOf("\r\n"));
            request->clear();
            const QList<QByteArray> parts = first.split(' ');
            const QString target = QString::fromLatin1(parts.value(1));
            targets << target;
            const HttpAnswer answer = m_handler(target);
            // A hanging answer leaves the socket open and silent, so the client meets its own
            // timeout.
            if (answer.hang)
                return;
            QByteArray head = "HTTP/1.1 " + HttpStatusLine(answer.status)
                + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
            // Without Content-Length the client must read until the connection closes.
            if (answer.sendLength)
                head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            socket->write(head + "\r\n" + answer.body);
            socket->disconnectFromHost();
        });
    }
}

} // namespace cq::test
