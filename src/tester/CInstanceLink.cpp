#include "CInstanceLink.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

#include <cstring>

#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tonvik {

namespace {

constexpr int kHeaderBytes = 8;
// A path of 32767 units is the longest any platform hands out.
constexpr quint32 kMaxPayload = (32767 + 1) * 2;

void PutLe32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

quint32 GetLe32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

#if !defined(_WIN32)
// A folder, not a link, of the user's that nobody else may enter.
bool IsPrivateFolder(const QByteArray &path)
{
    struct stat st
    { };
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
}

// The socket at the path is the user's own: a socket (not a link to one)
// that the user owns.
bool IsOwnSocket(const QString &name)
{
    const QString path = name.startsWith(QLatin1Char('/'))
        ? name
        : QDir::tempPath() + QLatin1Char('/') + name; // where Qt puts a bare name
    struct stat st
    { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode)
        && st.st_uid == ::getuid();
}
#endif

// The process at the other end of a connected socket runs as the user.
bool PeerIsUser(const QLocalSocket &socket)
{
#if defined(__linux__)
    struct ucred peer
    { };
    socklen_t length = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length)
        == 0
        && peer.uid == ::getuid();
#elif !defined(_WIN32)
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(int(socket.socketDescriptor()), &uid, &gid) == 0 && uid == ::getuid();
#else
    (void)socket;
    return true; // a pipe name of the user's own
#endif
}

} // namespace

QString CInstanceLink::DefaultName(QString *problem)
{
#if defined(_WIN32)
    (void)problem;
    QString user = qEnvironmentVariable("USERNAME");
    user.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QStringLiteral("Tonvik-") + user;
#else
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && IsPrivateFolder(runtime))
        return QFile::decodeName(runtime) + QStringLiteral("/Tonvik");
    const QString folder = QDir::tempPath() + QStringLiteral("/Tonvik-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    // Made here, or there already: either way it must be private now.
    ::mkdir(path.constData(), 0700);
    if (IsPrivateFolder(path))
        return folder + QStringLiteral("/Tonvik");
    if (problem)
        *problem = QStringLiteral("%1 is not a folder of this user's alone, so a second copy "
                                  "opens a window of its own")
                       .arg(folder);
    return QString();
#endif
}

CInstanceLink::CInstanceLink(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{ }

CInstanceLink::~CInstanceLink() = default;

QByteArray CInstanceLink::Encode(const QString &path)
{
    QByteArray message;
    const quint32 bytes = quint32(path.size() + 1) * 2;
    PutLe32(message, kTag);
    PutLe32(message, bytes);
    for (QChar c : path) {
        message.append(char(c.unicode() & 0xff));
        message.append(char(c.unicode() >> 8));
    }
    message.append(2, '\0');
    return message;
}

CInstanceLink::Message CInstanceLink::Decode(const QByteArray &bytes, QString &path)
{
    if (bytes.size() < kHeaderBytes)
        return Message::Incomplete;
    const quint32 tag = GetLe32(bytes.constData());
    const quint32 count = GetLe32(bytes.constData() + 4);
    if (tag != kTag || count < 2 || count % 2 || count > kMaxPayload)
        return Message::Malformed;
    if (quint32(bytes.size()) < kHeaderBytes + count)
        return Message::Incomplete;
    path = QStringLiteral("");
    const char *p = bytes.constData() + kHeaderBytes;
    for (quint32 i = 0; i + 2 <= count; i += 2) {
        const char16_t unit = char16_t(uchar(p[i]) | uchar(p[i + 1]) << 8);
        if (unit == 0)
            break;
        path.append(QChar(unit));
    }
    return Message::Complete;
}

bool CInstanceLink::SendToRunning(const QString &path, int timeoutMs) const
{
    if (m_name.isEmpty())
        return false;
#if !defined(_WIN32)
    if (!IsOwnSocket(m_name))
        return false;
#endif
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The socket may have been swapped since it was looked at.
    if (!PeerIsUser(socket))
        return false;
    socket.write(Encode(path));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running copy answers once it has taken the path.
    return socket.waitForReadyRead(timeoutMs) && socket.read(1) == "1";
}

bool CInstanceLink::Listen()
{
    if (m_name.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A copy that crashed leaves its socket behind; nobody answered on
        // it, so it can be taken over.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &CInstanceLink::OnConnection);
    return true;
}

void CInstanceLink::OnConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!PeerIsUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            const QByteArray bytes = socket->property("received").toByteArray() + socket->readAll();
            QString path;
            switch (Decode(bytes, path)) {
            case Message::Malformed: socket->abort(); return;
            case Message::Incomplete: socket->setProperty("received", bytes); return;
            case Message::Complete:
                socket->write("1");
                socket->flush();
                emit PathReceived(path);
                return;
            }
        });
    }
}

} // namespace tonvik
