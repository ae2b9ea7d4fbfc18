#pragma once
// A small HTTP server on 127.0.0.1 for the CDDB tests: it serves recorded
// answers chosen by a handler from the request target and remembers every
// target it was asked for. It runs in the test's own thread; the client's
// request loop (or a QEventLoop of the test) lets it answer.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>

namespace cq::test {

struct HttpAnswer
{
    int status = 200;
    QByteArray body;
    bool hang = false;      // never answer: the connection stays open and silent
    bool sendLength = true; // without Content-Length the body ends with the connection
};

class CddbTestServer : public QObject
{
public:
    using Handler = std::function<HttpAnswer(const QString &target)>;

    explicit CddbTestServer(Handler handler);
    ~CddbTestServer() override;

    bool Listening() const { return m_server.isListening(); }
    quint16 Port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:PORT"
    QString Url() const;
    // Request targets ("/~cddb/cddb.cgi?...") in the order received.
    QStringList targets;

private:
    void Accept();

    QTcpServer m_server;
    Handler m_handler;
};

// "200 OK" and the like.
QByteArray HttpStatusLine(int status);

} // namespace cq::test
