// The one rename of the program never replaces what is already there.

#include "PlatformTestSupport.h"
#include "platform/FileCopy.h"
#include "platform/RenameNoReplace.h"

#include <QDateTime>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace cq;
using namespace cq::test;

namespace {

using Rename = TempDirTest;

// Both ways: the atomic flag, and the fallback used where a file system lacks it.
class RenameBothWays : public TempDirTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool Ren(const QString &from, const QString &to, QString *error = nullptr)
    {
        return GetParam() ? RenameNoReplace(from, to, error)
                          : RenameNoReplaceWithoutFlag(from, to, error);
    }
};

INSTANTIATE_TEST_SUITE_P(Ways, RenameBothWays, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Flag" : "Fallback"; });

TEST_P(RenameBothWays, FilesAndFoldersMoveWhenTheTargetIsFree)
{
    ASSERT_TRUE(PutFile(P(QStringLiteral("a.mp3")), "a"));
    QString error;
    ASSERT_TRUE(Ren(P(QStringLiteral("a.mp3")), P(QStringLiteral("~a.mp3")), &error))
        << error.toStdString();
    EXPECT_EQ(FileBytes(P(QStringLiteral("~a.mp3"))), QByteArray("a"));
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("a.mp3"))));

    ASSERT_TRUE(PutFile(P(QStringLiteral("album/01.flac"))));
    ASSERT_TRUE(Ren(P(QStringLiteral("album")), P(QStringLiteral("Album (1999)"))));
    EXPECT_TRUE(QFileInfo::exists(P(QStringLiteral("Album (1999)/01.flac"))));
}

TEST_P(RenameBothWays, AnExistingTargetIsNeverReplaced)
{
    ASSERT_TRUE(PutFile(P(QStringLiteral("src.txt")), "src"));
    ASSERT_TRUE(PutFile(P(QStringLiteral("dst.txt")), "dst"));
    QDir().mkpath(P(QStringLiteral("emptyA")));
    QDir().mkpath(P(QStringLiteral("emptyB")));
    ASSERT_TRUE(QFile::link(P(QStringLiteral("nowhere")), P(QStringLiteral("dangling"))));

    struct Case
    {
        const char *from, *to;
    };
    const Case cases[] = {
        {"src.txt", "dst.txt"},  {"emptyA", "emptyB"}, // rename(2) would replace an empty folder
        {"src.txt", "dangling"}, // a link that leads nowhere still occupies the name
        {"src.txt", "src.txt"},  {"missing", "new"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(Ren(P(QString::fromUtf8(c.from)), P(QString::fromUtf8(c.to)), &error))
            << c.from << " -> " << c.to;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(FileBytes(P(QStringLiteral("src.txt"))), QByteArray("src"));
    EXPECT_EQ(FileBytes(P(QStringLiteral("dst.txt"))), QByteArray("dst"));
    EXPECT_TRUE(QFileInfo(P(QStringLiteral("emptyA"))).isDir());
    EXPECT_TRUE(QFileInfo(P(QStringLiteral("emptyB"))).isDir());
    EXPECT_TRUE(QFileInfo(P(QStringLiteral("dangling"))).isSymLink());
}

TEST_P(RenameBothWays, CaseOnlyRenameOnACaseSensitiveSystem)
{
    ASSERT_TRUE(PutFile(P(QStringLiteral("track.MP3")), "t"));
    ASSERT_TRUE(Ren(P(QStringLiteral("track.MP3")), P(QStringLiteral("track.mp3"))));
    EXPECT_EQ(FileBytes(P(QStringLiteral("track.mp3"))), QByteArray("t"));
    // A second file that differs in case only is a different file here and stays.
    ASSERT_TRUE(PutFile(P(QStringLiteral("Track.mp3")), "other"));
    EXPECT_FALSE(Ren(P(QStringLiteral("Track.mp3")), P(QStringLiteral("track.mp3"))));
    EXPECT_EQ(FileBytes(P(QStringLiteral("track.mp3"))), QByteArray("t"));
}

TEST_P(RenameBothWays, HardLinkedNamesAreNotMistakenForACaseOnlyRename)
{
    ASSERT_TRUE(PutFile(P(QStringLiteral("one.txt")), "1"));
    ASSERT_TRUE(::link(QFile::encodeName(P(QStringLiteral("one.txt"))).constData(),
                       QFile::encodeName(P(QStringLiteral("ONE.TXT"))).constData())
                == 0);
    // Renaming one onto the other would "succeed" without doing anything.
    EXPECT_FALSE(Ren(P(QStringLiteral("one.txt")), P(QStringLiteral("ONE.TXT"))));
    EXPECT_TRUE(QFileInfo::exists(P(QStringLiteral("one.txt"))));
    EXPECT_TRUE(QFileInfo::exists(P(QStringLiteral("ONE.TXT"))));
}

TEST_F(Rename, CrossDeviceMoveCopiesWithTimeAndNeverReplaces)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/cq-rename-XXXXXX"));
    if (!other.isValid()
        || QStorageInfo(other.path()).device() == QStorageInfo(m_tmp.path()).device())
        GTEST_SKIP() << "no second file system for the test";
    const QString src = P(QStringLiteral("big.wav"));
    const QByteArray data(3 * 1024 * 1024 + 17, 'w');
    ASSERT_TRUE(PutFile(src, data));
    const QDateTime old = QDateTime::currentDateTime().addDays(-400);
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QString dst = other.path() + QStringLiteral("/big.wav");
    EXPECT_FALSE(RenameNoReplace(src, dst));
    EXPECT_TRUE(LastRenameCrossedDevices());

    ASSERT_TRUE(MoveFileNoReplace(src, dst));
    EXPECT_FALSE(QFileInfo::exists(src));
    EXPECT_EQ(FileBytes(dst), data);
    EXPECT_EQ(QFileInfo(dst).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    ASSERT_TRUE(PutFile(src, "new"));
    EXPECT_FALSE(MoveFileNoReplace(src, dst));
    EXPECT_EQ(FileBytes(dst), data);
    EXPECT_EQ(FileBytes(src), QByteArray("new"));
}

} // namespace
