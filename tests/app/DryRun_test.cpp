// --dry-run: the commands that change files print what they would change and
// leave the tree exactly as it was, down to modes and times.

#include "support/EdgeTree.h"
#include "support/TsvRecords.h"

#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using cq::test::EdgeTree;
using cq::test::QuillonRun;
using cq::test::RunQuillonAs;

const QByteArray kSettings
    = "[Controls]\r\nAndExcluded=0\r\nFindBlankFolders=1\r\nDelToRecycle=0\r\n"
      "SizeInBytes=1\r\nCovers=1\r\nLyrics=0\r\nData=0\r\nCoverFold=Cover\r\n"
      "[FindIncudeExts]\r\nExt0=*.tmp\r\n"
      "[CoverExts]\r\nExt0=*.jpg\r\n";

// Every entry with its type, mode, size, modification time and, for a file,
// its bytes.
QStringList FullSnapshot(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info
        { };
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
        QString entry = QStringLiteral("%1 %2 %3 %4.%5")
                            .arg(path)
                            .arg(info.st_mode, 0, 8)
                            .arg(qlonglong(info.st_size))
                            .arg(qlonglong(info.st_mtim.tv_sec))
                            .arg(qlonglong(info.st_mtim.tv_nsec));
        if (S_ISREG(info.st_mode)) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            entry += QLatin1Char(' ') + QString::fromLatin1(file.readAll().toHex());
        }
        entries << entry;
    }
    entries.sort();
    return entries;
}

QStringList Statuses(const QuillonRun &run, const QString &column)
{
    QStringList statuses;
    for (const cq::test::TsvRecord &record : cq::test::TsvRecords(run.out))
        if (!record.value(column).isEmpty())
            statuses << record.value(column);
    return statuses;
}

} // namespace

TEST(DryRun, PrintsTheStatusesItWouldSetAndChangesNothing)
{
    EdgeTree tree;
    // Two tracks the Renamer renames, untagged tracks, junk, a
    // cover in a sub-folder, a read-only file and an empty folder the
    // Cleaner would remove.
    const QString album = QStringLiteral("Music/band - 2001 - live");
    tree.File(album + QStringLiteral("/01-one.flac"), cq::test::SmallFlac());
    tree.File(album + QStringLiteral("/02_two.flac"), cq::test::SmallFlac());
    tree.File(album + QStringLiteral("/03 - three.flac"), cq::test::SmallFlac());
    tree.File(album + QStringLiteral("/x.tmp"), "junk");
    tree.File(album + QStringLiteral("/Scans/front.jpg"), "jpeg");
    EdgeTree::SetMode(tree.Path(album + QStringLiteral("/02_two.flac")), 0444);
    tree.Folder(QStringLiteral("Music/empty"));
    const QString settings = tree.File(QStringLiteral("Settings.ini"), kSettings);
    const QString start = tree.Path(QStringLiteral("Music"));
    const QStringList before = FullSnapshot(tree.Root());

    const struct
    {
        QString command;
        QString column;
        QStringList statuses; // the statuses the run would set, in table order
        int changes;
    } cases[] = {
        {"rename", "Status", {"Name -> OK", "Renamed", "Renamed", "Name -> OK"}, 2},
        {"tag", "Status", {"Tagged!", "Tagged!", "Tagged!"}, 3},
        {"clean", "Status", {"Deleted"}, 1},
        {"arrange", "Status", {"Moved"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        const QuillonRun run = RunQuillonAs({"--settings", settings, "--dry-run", c.command, start},
                                            false);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(Statuses(run, c.column), c.statuses) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(
            QStringLiteral("dry run: %1 would change; nothing was changed").arg(c.changes)))
            << run.err.toStdString();
        EXPECT_EQ(FullSnapshot(tree.Root()), before);
    }

    // What the dry run of rename showed is what the real run does.
    const QuillonRun real = RunQuillonAs({"--settings", settings, "--yes", "rename", start}, false);
    EXPECT_EQ(real.exitCode, 0) << real.err.toStdString();
    EXPECT_EQ(Statuses(real, "Status"),
              QStringList({"Name -> OK", "Renamed", "Renamed", "Name -> OK"}))
        << real.out.toStdString();

    EXPECT_EQ(RunQuillonAs({"--yes", "--dry-run", "rename", start}, false).exitCode, 2);
    const QuillonRun cue = RunQuillonAs({"--dry-run", "cue-case", start}, false);
    EXPECT_EQ(cue.exitCode, 2);
    EXPECT_TRUE(cue.err.contains("--dry-run is not available for cue-case"))
        << cue.err.toStdString();
}
