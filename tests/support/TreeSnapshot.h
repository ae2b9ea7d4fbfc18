#pragma once
// A folder tree exactly as it stands: every entry (links not followed) with
// its type, permission bits, and the bytes of a file or the target of a
// link. Two snapshots that compare equal mean the same names, contents and
// modes; Differences() names what differs, for a failure message.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace cq::test {

class TreeSnapshot
{
public:
    static TreeSnapshot Of(const QString &folder)
    {
        TreeSnapshot snapshot;
        QDirIterator it(folder,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st;
            if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
                continue;
            QString entry = QString::number(st.st_mode, 8);
            if (S_ISLNK(st.st_mode)) {
                entry += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
            } else if (S_ISREG(st.st_mode)) {
                QFile f(path);
                entry += QLatin1Char(' ')
                    + (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(
                           QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex())
                                                   : QStringLiteral("<unreadable>"));
            }
            snapshot.m_entries.insert(QDir(folder).relativeFilePath(path), entry);
        }
        return snapshot;
    }

    bool operator==(const TreeSnapshot &other) const { return m_entries == other.m_entries; }

    // "-name" only here, "+name" only in other, "~name" different.
    QStringList Differences(const TreeSnapshot &other) const
    {
        QStringList out;
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (!other.m_entries.contains(it.key()))
                out << QLatin1Char('-') + it.key();
            else if (other.m_entries.value(it.key()) != it.value())
                out << QLatin1Char('~') + it.key();
        }
        for (auto it = other.m_entries.begin(); it != other.m_entries.end(); ++it)
            if (!m_entries.contains(it.key()))
                out << QLatin1Char('+') + it.key();
        return out;
    }

    const QMap<QString, QString> &Entries() const { return m_entries; }

private:
    QMap<QString, QString> m_entries; // relative path -> type and mode, digest or link target
};

} // namespace cq::test
