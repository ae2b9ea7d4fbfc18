/*
 * Gives readers a path to a file whose name holds bytes that are not valid UTF-8. It makes a
 * numbered subfolder inside a private temporary folder, with a symbolic link to the file and links
 * to named files beside it. MakeFolder and MakeLink record each thing they make in m_made, and the
 * destructor removes them in reverse. On Windows nothing is made and the argument comes back
 * unchanged.
 */
#include "app/ArgumentFileLinks.h"

#include "textformat/KeptBytes.h"
#include "textformat/Tsv.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <memory>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cq {

ArgumentFileLinks::~ArgumentFileLinks()
{
#if !defined(_WIN32)
    // Reverse order unlinks each subfolder's links before rmdir tries that subfolder, since rmdir
    // removes only an empty folder; the private folder goes last.
    for (auto it = m_made.crbegin(); it != m_made.crend(); ++it) {
        if (it->folder)
            ::rmdir(it->path.constData());
        else
            ::unlink(it->path.constData());
    }
    if (!m_folder.isEmpty())
        ::rmdir(m_folder.constData());
#endif
}

bool ArgumentFileLinks::MakeFolder(const QByteArray &path)
{
#if defined(_WIN32)
    (void)path;
    return false;
#else
    if (::mkdir(path.constData(), 0700) != 0)
        return false;
    m_made.append({path, true});
    return true;
#endif
}

bool ArgumentFileLinks::MakeLink(const QByteArray &target, const QByteArray &path)
{
#if defined(_WIN32)
    (void)target;
    (void)path;
    return false;
#else
    if (::symlink(target.constData(), path.constData()) != 0)
        return false;
    m_made.append({path, false});
    return true;
#endif
}

QString ArgumentFileLinks::ReadablePath(const QString &argument, const QStringList &besideNames)
{
    // The text after the last slash: with no slash lastIndexOf gives -1, so the whole argument; a
    // trailing slash gives an empty leaf, and the argument is passed through.
    const QString leaf = argument.mid(argument.lastIndexOf(QLatin1Char('/')) + 1);
    if (!tsv::HoldsKeptBytes(argument) || leaf.isEmpty())
        return argument;
#if defined(_WIN32)
    return argument; // names are UTF-16 there and hold no kept bytes
#else
    if (m_folder.isEmpty()) {
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/CQ_Quillon-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return QString();
        m_folder = pattern;
    }
    // The link leads to the file wherever the working folder is.
    QByteArray target = tsv::BytesKeptIn(argument);
    if (!target.startsWith('/')) {
        const std::unique_ptr<char, void (*)(void *)> cwd(::getcwd(nullptr, 0), std::free);
        if (!cwd)
            return QString();
        target = QByteArray(cwd.get()) + '/' + target;
    }
    const QByteArray folder = target.left(target.lastIndexOf('/') + 1);

    QString linkName = leaf;
    for (qsizetype i = 0; i < linkName.size(); ++i) {
        if (tsv::LoneSurrogateByte(linkName, i) >= 0)
            linkName[i] = QLatin1Char('_');
    }
    // A folder of its own for each argument: two names may come out alike.
    const QByteArray own = m_folder + '/' + QByteArray::number(m_made.size());
    const QByteArray link = own + '/' + linkName.toUtf8();
    if (!MakeFolder(own) || !MakeLink(target, link))
        return QString();
    for (const QString &name : besideNames) {
        // A beside name equal to the link's own name is skipped, since symlink fails on an
        // existing path and would fail the whole call.
        if (name != linkName && !MakeLink(folder + name.toUtf8(), own + '/' + name.toUtf8()))
            return QString();
    }
    return QString::fromUtf8(link);
#endif
}

} // namespace cq
