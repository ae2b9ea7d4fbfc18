// File operations of the string utilities on a real temporary tree: free
// copy names, copy and move without clobbering, deleting, and removing empty
// folders without ever going through a symbolic link.

#include "support/NamingTestPrint.h"
#include "naming/StringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;

namespace {

// Creates the parent folders first, then writes data; ASSERT_TRUE only returns from this helper,
// so the test goes on after a failed open.
void Put(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

// Gives the marker "<missing>" when the file cannot be opened, so a comparison fails visibly
// instead of matching empty content.
QByteArray Get(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test gets a fresh temporary directory, removed with the fixture, and P builds absolute
// paths inside it.
class FileNameOps : public ::testing::Test
{
protected:
    QTemporaryDir m_tmp;
    QString P(const QString &rel) const { return m_tmp.path() + QLatin1Char('/') + rel; }
};

// The candidates run from the name itself to "Копия name", then "Копия (2) name", "Копия (3) name"
// and on, and the first one that is not taken is returned.
TEST_F(FileNameOps, CopyNameTakesTheFirstFreeCandidate)
{
    const QString cover = P(QStringLiteral("A/cover.jpg"));
    EXPECT_EQ(CopyName(cover), cover); // free: the name itself
    Put(cover);
    EXPECT_EQ(CopyName(cover), P(QStringLiteral("A/Копия cover.jpg")));
    Put(P(QStringLiteral("A/Копия cover.jpg")));
    EXPECT_EQ(CopyName(cover), P(QStringLiteral("A/Копия (2) cover.jpg")));
    Put(P(QStringLiteral("A/Копия (2) cover.jpg")));
    EXPECT_EQ(CopyName(cover), P(QStringLiteral("A/Копия (3) cover.jpg")));
    // A dangling link occupies its name as well.
    ASSERT_TRUE(
        QFile::link(P(QStringLiteral("nowhere")), P(QStringLiteral("A/Копия (3) cover.jpg"))));
    // QFileInfo::exists follows links and is false for a dangling one, so getting (4) here shows
    // the link's own name counts as taken.
    EXPECT_EQ(CopyName(cover), P(QStringLiteral("A/Копия (4) cover.jpg")));
}

// Unlike CopyName, the counter goes before the extension and starts at (2); a name without an
// extension just gets " (2)" at the end.
TEST_F(FileNameOps, NumberedNamePutsTheNumberBeforeTheExtension)
{
    const QString xmcd = P(QStringLiteral("FreeDB.xmcd"));
    EXPECT_EQ(NumberedName(xmcd), xmcd);
    Put(xmcd);
    EXPECT_EQ(NumberedName(xmcd), P(QStringLiteral("FreeDB (2).xmcd")));
    Put(P(QStringLiteral("FreeDB (2).xmcd")));
    EXPECT_EQ(NumberedName(xmcd), P(QStringLiteral("FreeDB (3).xmcd")));
    Put(P(QStringLiteral("notes")));
    EXPECT_EQ(NumberedName(P(QStringLiteral("notes"))), P(QStringLiteral("notes (2)")));
}

TEST_F(FileNameOps, MoveCreatesFoldersAndNeverReplaces)
{
    const QString src = P(QStringLiteral("album/lyrics.txt"));
    const QString dst = P(QStringLiteral("album/Lyrics/deep/lyrics.txt"));
    // With no source the call fails before any folder is made.
    EXPECT_FALSE(CopyOrMoveFile(src, dst, true)); // no source
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("album/Lyrics"))));

    Put(src, "words");
    // The missing Lyrics/deep folders are created on the way.
    ASSERT_TRUE(CopyOrMoveFile(src, dst, true));
    EXPECT_FALSE(QFileInfo::exists(src));
    EXPECT_EQ(Get(dst), QByteArray("words"));

    Put(src, "other");
    // A second move onto an existing target fails and leaves both files as they were.
    EXPECT_FALSE(CopyOrMoveFile(src, dst, true));
    EXPECT_EQ(Get(src), QByteArray("other"));
    EXPECT_EQ(Get(dst), QByteArray("words"));
}

TEST_F(FileNameOps, CopyReplacesTheTargetAndKeepsTheSource)
{
    const QString src = P(QStringLiteral("a.txt"));
    const QString dst = P(QStringLiteral("sub/a.txt"));
    Put(src, "new");
    Put(dst, "old");
    // Without the move flag the call copies, and an existing target is overwritten.
    ASSERT_TRUE(CopyOrMoveFile(src, dst, false));
    EXPECT_EQ(Get(dst), QByteArray("new"));
    EXPECT_EQ(Get(src), QByteArray("new"));
    // No backup with a trailing tilde is left after the target is replaced.
    EXPECT_FALSE(QFileInfo::exists(dst + QLatin1Char('~')));
}

TEST_F(FileNameOps, MoveAcrossFileSystemsCopiesThenRemoves)
{
    // /dev/shm is commonly a tmpfs; when it is missing or on the same device as the temp folder,
    // the test is skipped.
    QTemporaryDir other(QStringLiteral("/dev/shm/cq-move-XXXXXX"));
    if (!other.isValid()
        || QStorageInfo(other.path()).device() == QStorageInfo(m_tmp.path()).device())
        GTEST_SKIP() << "no second file system for the test";
    const QString src = P(QStringLiteral("cover.jpg"));
    const QString dst = other.path() + QStringLiteral("/Covers/cover.jpg");
    const QByteArray data(300000, 'c');
    Put(src, data);
    // Permissions narrowed to owner read and write must come through the copy-then-remove path
    // unchanged.
    QFile::setPermissions(src, QFile::ReadOwner | QFile::WriteOwner);
    const QFile::Permissions mode = QFile::permissions(src);
    ASSERT_TRUE(CopyOrMoveFile(src, dst, true));
    EXPECT_FALSE(QFileInfo::exists(src));
    EXPECT_EQ(Get(dst), data);
    EXPECT_EQ(QFile::permissions(dst), mode);

    Put(src, "second");
    EXPECT_FALSE(CopyOrMoveFile(src, dst, true)); // an existing target stays
    EXPECT_EQ(Get(dst), data);
    EXPECT_EQ(Get(src), QByteArray("second"));
}

// Folders that hold only empty folders go from the bottom up; a hidden file counts as content and
// keeps its folder.
TEST_F(FileNameOps, RemoveEmptyFoldersBottomUpKeepingFiles)
{
    QDir().mkpath(P(QStringLiteral("top/a/b/c")));
    QDir().mkpath(P(QStringLiteral("top/d")));
    Put(P(QStringLiteral("top/e/keep.mp3")));
    Put(P(QStringLiteral("top/f/.hidden")));
    RemoveEmptyFolders(P(QStringLiteral("top")));
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("top/a"))));
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("top/d"))));
    EXPECT_TRUE(QFileInfo::exists(P(QStringLiteral("top/e/keep.mp3"))));
    EXPECT_TRUE(QFileInfo::exists(P(QStringLiteral("top/f/.hidden"))));

    QDir().mkpath(P(QStringLiteral("empty/x/y")));
    RemoveEmptyFolders(P(QStringLiteral("empty")));
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("empty")))); // the folder itself goes too

    // A missing path and a path to a file are both ignored, and nothing is touched.
    RemoveEmptyFolders(P(QStringLiteral("missing"))); // nothing happens
    RemoveEmptyFolders(P(QStringLiteral("top/e/keep.mp3")));
    EXPECT_TRUE(QFileInfo::exists(P(QStringLiteral("top/e/keep.mp3"))));
}

TEST_F(FileNameOps, RemoveEmptyFoldersNeverFollowsALinkToAFolder)
{
    // Empty folders outside the collection, reachable only through a link
    // inside it, must survive; the link itself is left alone.
    QDir().mkpath(P(QStringLiteral("elsewhere/empty1/empty2")));
    QDir().mkpath(P(QStringLiteral("collection/album/sub")));
    const QString link = P(QStringLiteral("collection/album/sub/link"));
    ASSERT_TRUE(QFile::link(P(QStringLiteral("elsewhere")), link));
    QDir().mkpath(P(QStringLiteral("collection/gone")));

    RemoveEmptyFolders(P(QStringLiteral("collection")));
    EXPECT_TRUE(QFileInfo::exists(P(QStringLiteral("elsewhere/empty1/empty2"))));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The ordinary empty folder still goes, so the walk did run while it left the link and its
    // target alone.
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("collection/gone"))));
}

TEST_F(FileNameOps, DeleteForGoodRemovesTheTreeButNotWhatLinksLeadTo)
{
    Put(P(QStringLiteral("outside/precious.flac")), "audio");
    Put(P(QStringLiteral("junk/a/b.txt")));
    Put(P(QStringLiteral("junk/.hidden")));
    QFile ro(P(QStringLiteral("junk/ro.txt")));
    Put(ro.fileName());
    ro.setPermissions(QFile::ReadOwner);
    ASSERT_TRUE(QFile::link(P(QStringLiteral("outside")), P(QStringLiteral("junk/a/link"))));
    ASSERT_TRUE(
        QFile::link(P(QStringLiteral("outside/precious.flac")), P(QStringLiteral("junk/flink"))));

    // False means delete outright rather than to the trash; the tree holds a read-only file, a
    // hidden file, a link to a folder and a link to a file.
    EXPECT_TRUE(DeleteToRecycleBin(P(QStringLiteral("junk")), false));
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("junk"))));
    // The links go as links, and the file they lead to outside the tree keeps its content.
    EXPECT_EQ(Get(P(QStringLiteral("outside/precious.flac"))), QByteArray("audio"));

    EXPECT_FALSE(DeleteToRecycleBin(P(QStringLiteral("junk")), false)); // nothing there
}

TEST_F(FileNameOps, DeleteToRecycleBinUsesTheTrash)
{
    // XDG_DATA_HOME points the trash into the temp tree, and the old value is restored before any
    // ASSERT can leave the test early.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", P(QStringLiteral("data")).toLocal8Bit());
    Put(P(QStringLiteral("music/old.m3u")), "list");
    const bool ok = DeleteToRecycleBin(P(QStringLiteral("music/old.m3u")), true);
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("music/old.m3u"))));
    // The file lands in Trash/files and a matching .trashinfo in Trash/info, the freedesktop trash
    // layout.
    EXPECT_EQ(Get(P(QStringLiteral("data/Trash/files/old.m3u"))), QByteArray("list"));
    EXPECT_TRUE(QFileInfo::exists(P(QStringLiteral("data/Trash/info/old.m3u.trashinfo"))));
}

TEST_F(FileNameOps, OrdinaryFoldersAreNoCdVolume)
{
    // A real temp folder, a path that does not exist and an empty string all give false.
    EXPECT_FALSE(IsCdFileSystem(m_tmp.path()));
    EXPECT_FALSE(IsCdFileSystem(P(QStringLiteral("not/there/yet"))));
    EXPECT_FALSE(IsCdFileSystem(QString()));
}

} // namespace
