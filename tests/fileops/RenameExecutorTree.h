#pragma once
// Support for the rename and CUE tool tests: what a folder tree holds, for
// comparing it before and after an operation that moves and renames (every
// file by its relative path with its content, and every folder), a staging
// folder as a killed rename run leaves it, and a run of the built program in
// batch mode.

#include "fileops/RunJournal.h"
#include "platform/RenameMark.h"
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

// How a killed rename run's staging folder is known for ours.
enum class StagingTrace {
    Mark,    // the mark the run sets right after making it
    Journal, // the run journal's record of making it (a file system without marks)
    Any,     // the mark where the file system keeps it, else the journal
};

// The staging folder at relative as a rename run killed after making it
// leaves it (its contents are the caller's): made and known by trace. The
// journal goes where the built program looks for it, the test's own state
// folder.
inline void LeaveStagingFolder(const TempTree &tree, const QString &relative,
                               StagingTrace trace = StagingTrace::Any)
{
    const QString folder = tree.Folder(relative);
    if (trace != StagingTrace::Journal && cq::SetStagingMark(folder))
        return;
    EXPECT_NE(trace, StagingTrace::Mark) << "no extended attributes here";
    cq::RunJournal journal(QStringLiteral("rename"), tree.Root());
    const int change = journal.FolderMade(folder);
    EXPECT_GE(change, 0);
    journal.Done(change);
}

// The file system of the tree keeps our marks (extended attributes).
inline bool KeepsMarks(const TempTree &tree)
{
    const QString probe = tree.Folder(QStringLiteral("mark probe"));
    const bool marks = cq::SetStagingMark(probe);
    QDir().rmdir(probe);
    return marks;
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
