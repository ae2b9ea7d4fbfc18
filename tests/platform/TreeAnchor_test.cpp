// Changes made while a run's anchor is installed stay beneath the start
// folder: no link on the way is followed, no path outside is touched, and a
// content write follows a final link only to a file inside.

#include "PlatformTestSupport.h"

#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/FolderChanges.h"
#include "platform/RenameNoReplace.h"
#include "platform/Trash.h"
#include "platform/TreeAnchor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace cq;
using namespace cq::test;

namespace {

// Every file under a folder with its bytes and permission bits, so that
// "unchanged" means names, contents and modes.
QStringList Snapshot(const QString &folder)
{
    QStringList out;
    const QDir base(folder);
    std::function<void(const QString &)> walk = [&](const QString &dir) {
        const QFileInfoList entries = QDir(dir).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &e : entries) {
            const QString rel = base.relativeFilePath(e.absoluteFilePath());
            const QString mode = QString::number(int(QFile::permissions(e.absoluteFilePath())), 16);
            if (e.isSymLink())
                out << rel + " -> " + e.symLinkTarget();
            else if (e.isDir()) {
                out << rel + "/ " + mode;
                walk(e.absoluteFilePath());
            } else
                out << rel + " " + mode + " "
                        + QString::fromLatin1(FileBytes(e.absoluteFilePath()).toHex());
        }
    };
    walk(folder);
    return out;
}

class TreeAnchorTest : public TempDirTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ResolveWithOpenat2(GetParam());
        ASSERT_TRUE(PutFile(P("outside/secret.txt"), "secret"));
        ASSERT_TRUE(PutFile(P("outside/Album/01.mp3"), "outside audio"));
        ASSERT_TRUE(PutFile(P("start/Album/01.mp3"), "audio"));
        ASSERT_TRUE(PutFile(P("start/Album/notes.txt"), "notes"));
        m_before = Snapshot(P("outside"));
    }
    void TearDown() override { ResolveWithOpenat2(true); }

    // start/Album becomes a link to outside/Album, as a swap between a scan
    // and the change would leave it.
    void SwapAlbumForLink()
    {
        ASSERT_TRUE(QDir().rename(P("start/Album"), P("start/Album.real")));
        ASSERT_TRUE(QFile::link(P("outside/Album"), P("start/Album")));
    }

    QStringList m_before;
};

TEST_P(TreeAnchorTest, ChangesInsideTheAnchorWork)
{
    const AnchorScope scope(P("start"));
    ASSERT_TRUE(scope.IsOpen());
    EXPECT_TRUE(RenameNoReplace(P("start/Album/01.mp3"), P("start/Album/02.mp3")));
    EXPECT_FALSE(RenameNoReplace(P("start/Album/02.mp3"), P("start/Album/notes.txt")));
    EXPECT_TRUE(MakeFolderPath(P("start/New/Deeper")));
    EXPECT_TRUE(RenameNoReplace(P("start/Album"), P("start/New/Deeper/Album")));
    EXPECT_TRUE(WriteFileAtomically(P("start/New/Deeper/Album/notes.txt"), "new notes"));
    EXPECT_EQ(FileBytes(P("start/New/Deeper/Album/notes.txt")), "new notes");
    EXPECT_TRUE(SetReadOnly(P("start/New/Deeper/Album/02.mp3"), true));
    EXPECT_FALSE(QFile::permissions(P("start/New/Deeper/Album/02.mp3")) & QFileDevice::WriteOwner);
    EXPECT_TRUE(RemoveFile(P("start/New/Deeper/Album/notes.txt")));
    EXPECT_TRUE(DeleteForGood(P("start/New")));
    // The start folder itself may go once it is empty.
    EXPECT_TRUE(RemoveFolderIfEmpty(P("start")));
    EXPECT_FALSE(QFileInfo::exists(P("start")));
}

TEST_P(TreeAnchorTest, PathsOutsideTheAnchorAreRefused)
{
    const AnchorScope scope(P("start"));
    EXPECT_FALSE(RenameNoReplace(P("outside/secret.txt"), P("start/secret.txt")));
    EXPECT_FALSE(RenameNoReplace(P("start/Album/notes.txt"), P("outside/notes.txt")));
    EXPECT_FALSE(RenameNoReplace(P("start/Album/notes.txt"), P("start/../outside/notes.txt")));
    EXPECT_FALSE(RemoveFile(P("outside/secret.txt")));
    EXPECT_FALSE(MakeFolderPath(P("outside/New")));
    EXPECT_FALSE(SetReadOnly(P("outside/secret.txt"), true));
    EXPECT_FALSE(WriteFileAtomically(P("outside/secret.txt"), "changed"));
    EXPECT_FALSE(DeleteForGood(P("outside/Album")));
    EXPECT_EQ(Snapshot(P("outside")), m_before);
    EXPECT_TRUE(QFileInfo::exists(P("start/Album/notes.txt")));
}

// Every change through a folder that became a link fails; the folder the
// link leads to stays exactly as it was.
TEST_P(TreeAnchorTest, AFolderSwappedForALinkStopsEveryChange)
{
    const AnchorScope scope(P("start"));
    SwapAlbumForLink();
    const QString in = P("start/Album/01.mp3");
    EXPECT_FALSE(RenameNoReplace(in, P("start/Album/02.mp3")));
    EXPECT_FALSE(RenameNoReplace(in, P("start/01.mp3")));
    EXPECT_FALSE(RemoveFile(in));
    EXPECT_FALSE(SetReadOnly(in, true));
    EXPECT_FALSE(WriteFileAtomically(in, "changed"));
    EXPECT_FALSE(MakeFolder(P("start/Album/Covers")));
    EXPECT_FALSE(MakeFolderPath(P("start/Album/Covers")));
    EXPECT_FALSE(RemoveFolderIfEmpty(P("start/Album")));
    EXPECT_FALSE(DeleteForGood(in));
    EXPECT_FALSE(MoveToTrash(in));
    QFile file;
    EXPECT_FALSE(OpenFileForChange(file, in, true));
    EXPECT_EQ(Snapshot(P("outside")), m_before);
    // The link itself is an entry of the start folder and may go.
    EXPECT_TRUE(RemoveFile(P("start/Album")));
    EXPECT_EQ(Snapshot(P("outside")), m_before);
}

// A content write follows a final link only to a file beneath the anchor;
// renames and deletions act on the link itself.
TEST_P(TreeAnchorTest, ContentFollowsALinkOnlyToAFileInside)
{
    ASSERT_TRUE(QFile::link(P("outside/secret.txt"), P("start/Album/out.cue")));
    ASSERT_TRUE(QFile::link(P("start/Album/notes.txt"), P("start/in.cue")));
    const AnchorScope scope(P("start"));

    QString why;
    EXPECT_TRUE(ResolveChangeTarget(P("start/Album/out.cue"), &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(WriteFileAtomically(P("start/Album/out.cue"), "changed"));
    QFile file;
    EXPECT_FALSE(OpenFileForChange(file, P("start/Album/out.cue"), true));
    EXPECT_TRUE(SetReadOnly(P("start/Album/out.cue"), true)); // a link has no mode: nothing to do
    EXPECT_EQ(Snapshot(P("outside")), m_before);

    EXPECT_TRUE(WriteFileAtomically(P("start/in.cue"), "through an inside link"));
    EXPECT_TRUE(QFileInfo(P("start/in.cue")).isSymLink());
    EXPECT_EQ(FileBytes(P("start/Album/notes.txt")), "through an inside link");

    EXPECT_TRUE(RenameNoReplace(P("start/Album/out.cue"), P("start/Album/moved.cue")));
    EXPECT_TRUE(QFileInfo(P("start/Album/moved.cue")).isSymLink());
    EXPECT_TRUE(RemoveFile(P("start/Album/moved.cue")));
    EXPECT_EQ(Snapshot(P("outside")), m_before);
}

// The trash lies outside the start folder; the item still comes from inside.
TEST_P(TreeAnchorTest, TheTrashTakesItemsFromInsideOnly)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(P("data")));
    const AnchorScope scope(P("start"));
    EXPECT_TRUE(MoveToTrash(P("start/Album/notes.txt")));
    EXPECT_FALSE(QFileInfo::exists(P("start/Album/notes.txt")));
    EXPECT_FALSE(MoveToTrash(P("outside/secret.txt")));
    SwapAlbumForLink();
    EXPECT_FALSE(MoveToTrash(P("start/Album/01.mp3")));
    EXPECT_EQ(Snapshot(P("outside")), m_before);
    qunsetenv("XDG_DATA_HOME");
}

// Without an anchor the helpers act on plain paths, as outside a run.
TEST_P(TreeAnchorTest, WithoutAScopePathsAreTakenAsGiven)
{
    EXPECT_EQ(ActiveAnchor(), nullptr);
    EXPECT_TRUE(RenameNoReplace(P("outside/secret.txt"), P("start/secret.txt")));
    EXPECT_TRUE(RemoveFile(P("start/secret.txt")));
    {
        const AnchorScope outer(P("start"));
        {
            const AnchorScope inner(P("start/Album"));
            EXPECT_EQ(ActiveAnchor(), inner.Anchor());
            EXPECT_FALSE(RemoveFile(P("start/Other.txt")));
        }
        EXPECT_EQ(ActiveAnchor(), outer.Anchor());
        const AnchorScope missing(P("nowhere"));
        EXPECT_FALSE(missing.IsOpen());
        EXPECT_EQ(ActiveAnchor(), outer.Anchor());
    }
    EXPECT_EQ(ActiveAnchor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Resolution, TreeAnchorTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "Openat2" : "ComponentWalk";
                         });

} // namespace
