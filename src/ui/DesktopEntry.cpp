#include "ui/DesktopEntry.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace cq {

namespace {

// A program path inside the Exec key: double-quoted, with the characters the
// key reserves inside quotes escaped by a backslash, and "%" doubled.
QString QuotedExecArgument(const QString &path)
{
    QString out;
    out.reserve(path.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace

QString FolderEntryPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    return QDir::toNativeSeparators(folder + QStringLiteral("/cq_quillon-open-folder.desktop"));
}

QString FolderEntryText(const QString &programPath)
{
    // The key file format escapes a backslash once more on top of the Exec
    // quoting.
    QString exec = QuotedExecArgument(programPath);
    exec.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Open with CQ_Quillon\n"
                          "Exec=%1 %f\n"
                          "MimeType=inode/directory;\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n")
        .arg(exec);
}

bool AddFolderEntry(const QString &programPath)
{
    const QString path = FolderEntryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    AtomicFileWriter writer(path);
    return writer.Write(FolderEntryText(programPath).toUtf8()) && writer.Commit();
}

bool RemoveFolderEntry()
{
    const QString path = FolderEntryPath();
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace cq
