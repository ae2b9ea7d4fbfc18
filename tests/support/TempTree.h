#pragma once
// A folder tree in a temporary folder for walk and CUE sheet tests. Relative
// names use '/' and are turned into native full paths.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cq::test {

class TempTree
{
public:
    TempTree() { EXPECT_TRUE(m_dir.isValid()); }

    QString Root() const { return QDir::toNativeSeparators(m_dir.path()); }
    QString Path(const QString &relative) const
    {
        return QDir::toNativeSeparators(m_dir.path() + QLatin1Char('/') + relative);
    }
    QString File(const QString &relative, const QByteArray &content = QByteArray()) const
    {
        const QString p = Path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(p);
        f.write(content);
        return p;
    }
    QString Folder(const QString &relative) const
    {
        const QString p = Path(relative);
        QDir().mkpath(p);
        return p;
    }
    QByteArray Read(const QString &relative) const
    {
        QFile f(Path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool Exists(const QString &relative) const { return QFileInfo::exists(Path(relative)); }
    // File names directly in a folder, sorted.
    QStringList Names(const QString &relative = QString()) const
    {
        return QDir(Path(relative)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Full native paths -> paths relative to the root, with '/'.
    QStringList Relative(const QStringList &paths) const
    {
        QStringList out;
        const QDir base(m_dir.path());
        for (const QString &p : paths)
            out.append(base.relativeFilePath(QDir::fromNativeSeparators(p)));
        return out;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace cq::test
