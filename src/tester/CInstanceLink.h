#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tonvik {

// Lets a second copy of Tonvik hand its path to the copy already running,
// over a local socket named after the program and the user. A message is
// the tag 1974 and the byte count (both 32-bit little-endian), then the path
// as UTF-16LE with its terminating NUL: (length + 1) x 2 bytes.
class CInstanceLink : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 kTag = 1974;

    // "Tonvik-<user>".
    static QString DefaultName();

    explicit CInstanceLink(const QString &name = DefaultName(), QObject *parent = nullptr);
    ~CInstanceLink() override;

    // Sends the path to a running copy; true when one took it. An empty path
    // only brings that copy to the front.
    bool SendToRunning(const QString &path, int timeoutMs = 10000) const;
    // Becomes the running copy; false when the name cannot be taken.
    bool Listen();

    static QByteArray Encode(const QString &path);
    enum class Message { Malformed, Incomplete, Complete };
    // Reads one message from the start of the bytes; the path is set when complete.
    static Message Decode(const QByteArray &bytes, QString &path);

signals:
    // A second copy was started with this path (empty: raise the window only).
    void PathReceived(const QString &path);

private:
    void OnConnection();

    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace tonvik
