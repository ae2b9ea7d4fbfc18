// Undo as users and hostile trees put it to the test, run as the built
// program: the folder of a run swapped for a link to a copy, a start folder
// given through a link or renamed by the run itself, an undo killed half
// way and finished later, and a journal that cannot be written.

#include "app/UndoFixture.h"

#include <QFile>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using cq::test::Rows;
using cq::test::Show;
using cq::test::TreeSnapshot;

class UndoHolds : public cq::test::Undo
{
protected:
    void Album(const QString &folder) const
    {
        m_tree.File(folder + "/01_one.mp3", "one");
        m_tree.File(folder + "/02_two.mp3", "two");
    }

    bool Link(const QString &target, const QString &link) const
    {
        return QFile::link(m_tree.Path(target), m_tree.Path(link));
    }

    TreeSnapshot Of(const QString &relative) const
    {
        return TreeSnapshot::Of(m_tree.Path(relative));
    }
};

TEST_F(UndoHolds, AFolderSwappedForALinkToACopyIsRefusedAndTheCopyUntouched)
{
    Album("lib/music/Band - 2001 - Live");
    ASSERT_EQ(Quillon({"--yes", "rename", m_tree.Path("lib/music")}).exitCode, 0);
    ASSERT_TRUE(m_tree.Exists("lib/music/Band - 2001 - Live/01 - one.mp3"));
    // The user's tree moves away; a link to a copy of it takes its place.
    ASSERT_TRUE(QDir(m_tree.Root()).rename("lib", "lib.moved"));
    ASSERT_EQ(QProcess::execute("cp", {"-a", m_tree.Path("lib.moved"), m_tree.Path("copy")}), 0);
    ASSERT_TRUE(Link("copy", "lib"));
    const TreeSnapshot copy = Of("copy");
    const TreeSnapshot moved = Of("lib.moved");

    const cq::test::QuillonRun undo = Quillon({"--yes", "undo"});
    EXPECT_EQ(undo.exitCode, 2) << qPrintable(Show(undo));
    EXPECT_TRUE(undo.err.contains("Папка операции теперь другая, ничего не изменено"))
        << qPrintable(undo.err);
    EXPECT_FALSE(undo.err.contains("Отменить операцию")) << "asked before it found the folder";
    EXPECT_TRUE(copy == Of("copy")) << qPrintable(Show(copy.Differences(Of("copy"))));
    EXPECT_TRUE(moved == Of("lib.moved"));

    // Back in its place, the very folder is taken back.
    ASSERT_TRUE(QFile::remove(m_tree.Path("lib")));
    ASSERT_TRUE(QDir(m_tree.Root()).rename("lib.moved", "lib"));
    UndoAll();
    EXPECT_TRUE(m_tree.Exists("lib/music/Band - 2001 - Live/01_one.mp3"));
}

TEST_F(UndoHolds, AStartFolderGivenThroughALinkIsTakenBack)
{
    Album("disk/Music/Band - 2001 - Live");
    ASSERT_TRUE(Link("disk/Music", "Music"));
    const TreeSnapshot before = Of("disk");
    ASSERT_EQ(Quillon({"--yes", "rename", m_tree.Path("Music")}).exitCode, 0);
    ASSERT_FALSE(before == Of("disk"));
    UndoAll();
    EXPECT_TRUE(before == Of("disk")) << qPrintable(Show(before.Differences(Of("disk"))));
}

TEST_F(UndoHolds, AStartFolderTheRunRenamedAsAnAlbumIsTakenBack)
{
    Settings("[IDXs]\r\nNewAlbMAskIDX=1\r\n"); // "Band\2001 - Live": a level is made beside it
    Album("lib/Band - 2001 - Live");
    m_tree.File("lib/other.txt", "beside the album");
    const TreeSnapshot before = Of("lib");
    ASSERT_EQ(Quillon({"--yes", "rename", m_tree.Path("lib/Band - 2001 - Live")}).exitCode, 0);
    ASSERT_TRUE(m_tree.Exists("lib/Band/2001 - Live/01 - one.mp3"))
        << qPrintable(Show(before.Differences(Of("lib"))));
    ASSERT_FALSE(m_tree.Exists("lib/Band - 2001 - Live"));

    UndoAll();
    EXPECT_TRUE(before == Of("lib")) << qPrintable(Show(before.Differences(Of("lib"))));
    // And again, as it was done.
    UndoAll("Отменено", "redo");
    EXPECT_TRUE(m_tree.Exists("lib/Band/2001 - Live/01 - one.mp3"));
}

TEST_F(UndoHolds, AnUndoKilledAtRandomMomentsIsFinishedByUndoN)
{
    const quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    QRandomGenerator random(seed);
    const auto make = [&] {
        QDir(m_tree.Path("Music")).removeRecursively();
        QDir(m_tree.Path("state")).removeRecursively();
        for (int a = 0; a < 30; ++a) {
            const QString n = QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'));
            const QString album = "Music/Artist " + n + "/1999 - Album " + n + "/";
            for (int t = 1; t <= 4; ++t)
                m_tree.File(album + QStringLiteral("0%1_track %1.mp3").arg(t), n.toUtf8());
        }
    };
    make();
    const TreeSnapshot before = Music();
    ASSERT_EQ(Quillon({"--yes", "rename", m_tree.Path("Music")}).exitCode, 0);
    const qint64 full = std::max<qint64>(RunKilled({"undo", "1"}, -1), 2);
    ASSERT_TRUE(before == Music());

    for (int round = 0; round < 8; ++round) {
        const int killAfter = int(random.bounded(quint32(full)));
        SCOPED_TRACE(cq::test::KillTrace(seed, round, killAfter, full));
        make();
        ASSERT_EQ(Quillon({"--yes", "rename", m_tree.Path("Music")}).exitCode, 0);
        RunKilled({"undo", "1"}, killAfter);
        const QList<QStringList> history = Rows(Quillon({"history"}).out);
        ASSERT_FALSE(history.isEmpty());
        const QString state = history.front().value(5);
        if (state != "yes") {
            // Stopped half way it stands partly undone; what is left goes back now.
            const cq::test::QuillonRun rest = Quillon({"--yes", "undo", "1"});
            EXPECT_EQ(rest.exitCode, 0) << qPrintable(Show(rest));
            for (const QStringList &row : Rows(rest.out))
                EXPECT_TRUE(row.value(3) == "Отменено" || row.value(3) == "Не было сделано")
                    << qPrintable(row.join(' '));
        }
        EXPECT_TRUE(before == Music()) << qPrintable(Show(before.Differences(Music())));
        EXPECT_EQ(Rows(Quillon({"history"}).out).front().value(5), "yes");
        EXPECT_FALSE(m_tree.Exists("Music/RENAMED ALBUMS"));
    }
}

TEST_F(UndoHolds, AJournalThatCannotBeWrittenChangesNothingAndSaysWhyOnce)
{
    Settings("[Controls]\r\nDelToRecycle=1\r\n[FindIncudeExts]\r\nExt0=*.tmp\r\n");
    Album("Music/Band - 2001 - Live");
    m_tree.File("Music/Band - 2001 - Live/junk.tmp", "junk");
    m_tree.File("state/CQ_Quillon", "a file where the journal folder would be");
    const TreeSnapshot before = Music();
    for (const char *command : {"rename", "clean", "arrange", "cue-case"}) {
        SCOPED_TRACE(command);
        const cq::test::QuillonRun run = Quillon({"--yes", command, m_tree.Path("Music")});
        EXPECT_EQ(run.exitCode, 1) << qPrintable(Show(run));
        EXPECT_EQ(run.err.count("Нельзя вести журнал операций, ничего не изменено."), 1)
            << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains("Папка журнала " + m_tree.Path("state/CQ_Quillon/journal")))
            << qPrintable(run.err);
        EXPECT_FALSE(run.err.contains("Чистка завершена!")) << qPrintable(run.err);
        EXPECT_TRUE(before == Music()) << qPrintable(Show(before.Differences(Music())));
    }
}

// A deletion takes only the name: a read-only file with a name outside the
// start folder goes to the trash as it is, and the other name keeps its bytes
// and mode, also after the undo brings it back.
TEST_F(UndoHolds, AHardLinkedFileIsTrashedWithoutTouchingItsOtherName)
{
    Settings("[Controls]\r\nDelToRecycle=1\r\n[FindIncudeExts]\r\nExt0=*.tmp\r\n");
    Album("Music/Band - 2001 - Live");
    m_tree.File("outside/junk.tmp", "shared bytes");
    ASSERT_EQ(::chmod(QFile::encodeName(m_tree.Path("outside/junk.tmp")).constData(), 0444), 0);
    ASSERT_EQ(
        ::link(QFile::encodeName(m_tree.Path("outside/junk.tmp")).constData(),
               QFile::encodeName(m_tree.Path("Music/Band - 2001 - Live/junk.tmp")).constData()),
        0);
    const TreeSnapshot outside = Of("outside");
    const TreeSnapshot before = Music();

    ASSERT_EQ(Quillon({"--yes", "clean", m_tree.Path("Music")}).exitCode, 0);
    EXPECT_FALSE(m_tree.Exists("Music/Band - 2001 - Live/junk.tmp"));
    EXPECT_TRUE(outside == Of("outside")) << qPrintable(Show(outside.Differences(Of("outside"))));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(m_tree.Path("outside/junk.tmp")).constData(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u) << "the trash holds the very file, not a copy";

    UndoAll();
    EXPECT_TRUE(before == Music()) << qPrintable(Show(before.Differences(Music())));
    EXPECT_TRUE(outside == Of("outside"));
}

} // namespace
