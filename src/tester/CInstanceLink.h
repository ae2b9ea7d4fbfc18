#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tonvik {

// Lets a second copy of Tonvik hand its path to the copy already running,
// over a local socket in a folder only the user may enter. A message is
// the tag 1974 and the byte count (both 32-bit little-endian), then the path
// as UTF-16LE with its terminating NUL: (length + 1) x 2 bytes.
//
// Paths are what a user checks, so neither end talks to another user: the
// socket lives in the user's runtime folder ($XDG_RUNTIME_DIR) or else in
// a folder of the user's own in the temporary folder, and a copy hands its
// path over only to a socket the user owns, whose listener runs as the user;
// the running copy takes paths only from copies that run as the user.
class CInstanceLink : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 kTag = 1974;

    // "<folder>/Tonvik" in the first private folder of these (Unix): the
    // user's runtime folder, when XDG_RUNTIME_DIR names one; else
    // "Tonvik-<uid>" in the temporary folder (TMPDIR or /tmp), made with
    // mode 0700 when it is not there. A private folder is a folder, not a
    // link, that the user owns and nobody else may enter. Empty when neither
    // is private (a folder of that name planted by another user, say); then
    // problem (if given) tells why, and the copy runs on its own. On Windows
    // a pipe name of the user's.
    static QString DefaultName(QString *problem = nullptr);

    // name: a socket path, or a name that Qt places in the temporary folder;
    // empty: no link (nothing is sent, nothing heard).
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
