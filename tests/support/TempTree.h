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
    TempTree() { EXPECT_TRUE(dir_.isValid()); }

    QString root() const { return QDir::toNativeSeparators(dir_.path()); }
    QString path(const QString &relative) const
    {
        return QDir::toNativeSeparators(dir_.path() + QLatin1Char('/') + relative);
    }
    QString file(const QString &relative, const QByteArray &content = QByteArray()) const
    {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(p);
        f.write(content);
        return p;
    }
    QString folder(const QString &relative) const
    {
        const QString p = path(relative);
        QDir().mkpath(p);
        return p;
    }
    QByteArray read(const QString &relative) const
    {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString &relative) const { return QFileInfo::exists(path(relative)); }
    // File names directly in a folder, sorted.
    QStringList names(const QString &relative = QString()) const
    {
        return QDir(path(relative)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Full native paths -> paths relative to the root, with '/'.
    QStringList relative(const QStringList &paths) const
    {
        QStringList out;
        const QDir base(dir_.path());
        for (const QString &p : paths)
            out.append(base.relativeFilePath(QDir::fromNativeSeparators(p)));
        return out;
    }

private:
    QTemporaryDir dir_;
};

} // namespace cq::test
