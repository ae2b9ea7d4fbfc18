#pragma once
// Support for the rename and CUE tool tests: what a folder tree holds, for
// comparing it before and after an operation that moves and renames (every
// file by its relative path with its content, and every folder), and a run
// of the built program in batch mode.

#include "support/TempTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace cq::test {

// Every file under the tree's root (links not followed): relative path -> content.
inline QMap<QString, QByteArray> FilesOf(const TempTree &tree)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(tree.Root(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(tree.Root());
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        out.insert(base.relativeFilePath(path), f.readAll());
    }
    return out;
}

// Every folder under the tree's root, relative, sorted.
inline QStringList FoldersOf(const TempTree &tree)
{
    QStringList out;
    QDirIterator it(tree.Root(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(tree.Root());
    while (it.hasNext())
        out << base.relativeFilePath(it.next());
    out.sort();
    return out;
}

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// CQ_Quillon --batch args..., to its end.
inline ProgramRun Quillon(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(CQ_BIN_DIR "/CQ_Quillon"), QStringList {"--batch"} + args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return ProgramRun {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                       QString::fromUtf8(process.readAllStandardError())};
}

} // namespace cq::test
