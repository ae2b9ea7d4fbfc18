// history and undo, run as the built program: a run that changed a
// collection, taken back, gives the tree back exactly (names, contents,
// modes), also when the run was killed half way; what the user changed since
// is skipped and reported, never forced.

#include "app/UndoFixture.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using cq::test::Rows;
using cq::test::Show;
using cq::test::TempTree;
using cq::test::TreeSnapshot;
using Undo = cq::test::Undo;

TEST_F(Undo, RenameOfACollectionIsTakenBackExactly)
{
    // settings holds the raw INI text written before the run: empty for the flat template,
    // NewAlbMAskIDX=1 for the two-level one.
    struct Case
    {
        const char *name;
        QByteArray settings;
        const char *renamed; // a path only the rename makes
        const char *sheet;   // the corrected CUE sheet
    };
    const Case cases[] = {
        {"flat template", "", "Music/Artist - 1999 - Album/Копия cover.jpg",
         "Music/Singer - 2005 - Live/CDImage.cue"},
        {"two-level template", "[IDXs]\r\nNewAlbMAskIDX=1\r\n",
         "Music/Band/2001 - Live/01 - one.mp3", "Music/Singer/2005 - Live/CDImage.cue"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Music and state are wiped so each case starts from the same collection and history.
        QDir(m_tree.Path("Music")).removeRecursively();
        QDir(m_tree.Path("state")).removeRecursively();
        Settings(c.settings);
        MakeCollection();
        const TreeSnapshot before = Music();

        // --yes answers the confirmation; without it a command stops at its question, as the bare
        // undo below shows.
        const cq::test::QuillonRun rename = Quillon({"--yes", "rename", m_tree.Path("Music")});
        ASSERT_EQ(rename.exitCode, 0) << qPrintable(Show(rename));
        // On failure the message lists what the rename did change, which shows where the files
        // went instead.
        ASSERT_TRUE(m_tree.Exists(c.renamed)) << qPrintable(Show(before.Differences(Music())));
        // The corrected sheet must still name the image file after the rename.
        ASSERT_TRUE(m_tree.Read(c.sheet).contains("CDImage.ape")) << m_tree.Read(c.sheet).data();

        // Undo asks first; a dry run lists every step as the undo would
        // take it, and changes nothing.
        const TreeSnapshot renamed = Music();
        // Without --yes the undo only asks: exit code 2, the question naming operation 1 on
        // stderr, and the tree left alone.
        const cq::test::QuillonRun asked = Quillon({"undo"});
        EXPECT_EQ(asked.exitCode, 2) << qPrintable(Show(asked));
        EXPECT_TRUE(asked.err.contains("Отменить операцию 1 «Переименование» ("))
            << qPrintable(asked.err);
        // --dry-run prints one row per step. Column 3 is the status, and every step must show the
        // undone status.
        const cq::test::QuillonRun planned = Quillon({"--dry-run", "undo"});
        EXPECT_EQ(planned.exitCode, 0) << qPrintable(Show(planned));
        // Guards the loop below, which would pass on empty output.
        EXPECT_FALSE(Rows(planned.out).isEmpty());
        for (const QStringList &row : Rows(planned.out))
            EXPECT_EQ(row.value(3), "Отменено") << qPrintable(row.join(QLatin1Char(' ')));
        EXPECT_TRUE(renamed == Music()) << qPrintable(Show(renamed.Differences(Music())));

        UndoAll();
        EXPECT_TRUE(before == Music()) << qPrintable(Show(before.Differences(Music())));
    }
}

// The two sheets differ in keyword case and in whether their FILE line names an image in the same
// folder, so each tool has a sheet to rewrite; the assert in the loop checks that it did.
TEST_F(Undo, CueSheetsRewrittenByTheCueToolsGetTheirBytesBack)
{
    m_tree.File("Music/A - 2000 - B/Image.ape", "image");
    m_tree.File("Music/A - 2000 - B/a.cue", "file \"Image.ape\" wave\r\n  track 01 audio\r\n");
    m_tree.File("Music/C - 2001 - D/c.ape", "image");
    m_tree.File("Music/C - 2001 - D/c.cue", "FILE \"other.ape\" WAVE\r\n  TRACK 01 AUDIO\r\n");
    const TreeSnapshot before = Music();
    // Each round starts from the same tree, because the undo at the end of the round must restore
    // before exactly.
    for (const char *tool : {"cue-case", "cue-images"}) {
        SCOPED_TRACE(tool);
        const cq::test::QuillonRun run = Quillon({"--yes", tool, m_tree.Path("Music")});
        ASSERT_EQ(run.exitCode, 0) << qPrintable(Show(run));
        // If a tool changed nothing, the equality check after the undo would pass trivially.
        ASSERT_FALSE(before == Music());
        UndoAll();
        EXPECT_TRUE(before == Music()) << qPrintable(Show(before.Differences(Music())));
    }
}

TEST_F(Undo, ArrangementIsTakenBack)
{
    // Covers and lyrics are sorted into the Cover and Text subfolders by the *.jpg and *.txt
    // masks.
    Settings(
        "[Controls]\r\nCovers=1\r\nLyrics=1\r\nData=0\r\nCoverFold=Cover\r\nLyricsFold=Text\r\n"
        "[CoverExts]\r\nExt0=*.jpg\r\n[LyricsExts]\r\nExt0=*.txt\r\n");
    m_tree.File("Music/Artist - 1999 - Album/01 - first.mp3", "first");
    m_tree.File("Music/Artist - 1999 - Album/front.jpg", "front");
    m_tree.File("Music/Artist - 1999 - Album/back.jpg", "back");
    m_tree.File("Music/Artist - 1999 - Album/words.txt", "words");
    m_tree.File("Music/Other - 2000 - Two/01 - x.mp3", "x");
    // The second album already has a Cover/front.jpg, so moving its own front.jpg meets a name
    // that is taken.
    m_tree.File("Music/Other - 2000 - Two/Cover/front.jpg", "there already");
    m_tree.File("Music/Other - 2000 - Two/front.jpg", "clashes");
    // A non-default mode on one moved file makes the final comparison check that the mode comes
    // back too.
    Mode("Music/Artist - 1999 - Album/back.jpg", 0640);
    const TreeSnapshot before = Music();

    const cq::test::QuillonRun arrange = Quillon({"--yes", "arrange", m_tree.Path("Music")});
    ASSERT_EQ(arrange.exitCode, 0) << qPrintable(Show(arrange));
    ASSERT_TRUE(m_tree.Exists("Music/Artist - 1999 - Album/Cover/back.jpg"))
        << qPrintable(Show(before.Differences(Music())));

    UndoAll();
    EXPECT_TRUE(before == Music()) << qPrintable(Show(before.Differences(Music())));
}

TEST_F(Undo, CleanerToTheTrashIsTakenBackAndTheTrashEmptied)
{
    // *.tmp and *.log are cleaned unless they match keep*, blank folders are removed, and deleted
    // files go to the trash.
    Settings("[Controls]\r\nAndExcluded=1\r\nFindBlankFolders=1\r\nDelToRecycle=1\r\n"
             "[FindIncudeExts]\r\nExt0=*.tmp\r\nExt1=*.log\r\n[FindExcudeExts]\r\nExt0=keep*\r\n");
    m_tree.File("Music/A/01.mp3", "audio");
    m_tree.File("Music/A/x.tmp", "1234");
    m_tree.File("Music/A/Sub/y.tmp", "5678");
    m_tree.File("Music/B/c.log", "log");
    // keep.log matches the exclude mask and must survive the clean.
    m_tree.File("Music/B/keep.log", "mine");
    Mode("Music/B/c.log", 0604);
    // The snapshot records 0444, so the undo must give the file its read-only mode back after the
    // write bit was added.
    Mode("Music/A/Sub/y.tmp", 0444); // made writable to go
    const TreeSnapshot before = Music();

    const cq::test::QuillonRun clean = Quillon({"--yes", "clean", m_tree.Path("Music")});
    ASSERT_EQ(clean.exitCode, 0) << qPrintable(Show(clean));
    ASSERT_FALSE(m_tree.Exists("Music/A/x.tmp"));
    ASSERT_FALSE(m_tree.Exists("Music/A/Sub")) << "the emptied folder went too";
    // QDir::count includes "." and "..", hence the minus 2; three entries are left in the trash.
    ASSERT_EQ(QDir(m_tree.Path("data/Trash/files")).count() - 2, 3);
    const TreeSnapshot cleaned = Music();

    UndoAll();
    EXPECT_TRUE(before == Music()) << qPrintable(Show(before.Differences(Music())));
    // The undo takes the files back out of the trash and leaves both its files and info folders
    // empty.
    EXPECT_TRUE(QDir(m_tree.Path("data/Trash/files")).isEmpty());
    EXPECT_TRUE(QDir(m_tree.Path("data/Trash/info")).isEmpty());

    // Redone, the files go back into the trash.
    UndoAll("Отменено", "redo");
    EXPECT_TRUE(cleaned == Music()) << qPrintable(Show(cleaned.Differences(Music())));
    // One info record per file trashed again.
    EXPECT_EQ(QDir(m_tree.Path("data/Trash/info")).count() - 2, 3);
}

TEST_F(Undo, FilesDeletedForGoodAreToldBeforeAndReportedByTheUndo)
{
    // DelToRecycle=0 makes deletion permanent.
    Settings("[Controls]\r\nDelToRecycle=0\r\n[FindIncudeExts]\r\nExt0=*.tmp\r\n");
    m_tree.File("Music/A/01.mp3", "audio");
    m_tree.File("Music/A/x.tmp", "1234");

    const cq::test::QuillonRun clean = Quillon({"--yes", "clean", m_tree.Path("Music")});
    ASSERT_EQ(clean.exitCode, 0) << qPrintable(Show(clean));
    // The warning is given before the run deletes anything.
    EXPECT_TRUE(clean.err.contains("Удалённые безвозвратно файлы нельзя будет вернуть отменой."))
        << qPrintable(clean.err);
    ASSERT_FALSE(m_tree.Exists("Music/A/x.tmp"));

    const cq::test::QuillonRun undo = Quillon({"--yes", "undo"});
    // Exit code 1 means a step was skipped. The one row reports kind "deleted", the path, an empty
    // third column and the skipped status.
    EXPECT_EQ(undo.exitCode, 1) << qPrintable(Show(undo));
    EXPECT_EQ(Rows(undo.out),
              (QList<QStringList> {{"deleted", m_tree.Path("Music/A/x.tmp"), "",
                                    "Пропущено: удалено безвозвратно"}}));
}

TEST_F(Undo, ARunKilledAtRandomMomentsIsTakenBackToTheTreeBeforeIt)
{
    // The seed goes into every round's trace through KillTrace, so the random kill times of a
    // failed run can be reproduced.
    const quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    QRandomGenerator random(seed);
    // Enough albums that a kill falls in the middle of the run.
    const auto make = [&] {
        QDir(m_tree.Path("Music")).removeRecursively();
        // Thirty albums, each with four tracks and Scans/front.jpg. Every third album (a = 0, 3,
        // …, 27, ten in all) also has a sibling folder "Artist NN - 1999 - Album NN" that already
        // holds a cover.jpg. For a = 5, the tracks are "Music/Artist 05/1999 - Album 05/01_track
        // 1.mp3" and so on.
        for (int a = 0; a < 30; ++a) {
            const QString n = QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'));
            const QString album = "Music/Artist " + n + "/1999 - Album " + n + "/";
            for (int t = 1; t <= 4; ++t)
                m_tree.File(album + QStringLiteral("0%1_track %1.mp3").arg(t),
                            (album + n).toUtf8());
            m_tree.File(album + "Scans/front.jpg", "front " + n.toUtf8());
            if (a % 3 == 0)
                m_tree.File("Music/Artist " + n + " - 1999 - Album " + n + "/cover.jpg",
                            "existing");
        }
    };
    const auto runFor = [&](int killAfterMs) {
        return RunKilled({"rename", m_tree.Path("Music")}, killAfterMs);
    };
    make();
    // The full run's result bounds the random kill times. It is clamped to at least 2 so bounded()
    // always gets a range with more than one value.
    const qint64 full = std::max<qint64>(runFor(-1), 2);

    for (int round = 0; round < 8; ++round) {
        const int killAfter = int(random.bounded(quint32(full)));
        SCOPED_TRACE(cq::test::KillTrace(seed, round, killAfter, full));
        make();
        const TreeSnapshot before = Music();
        // History rows counted before the run; an unchanged count afterwards means the killed run
        // recorded nothing.
        const qsizetype runs = Rows(Quillon({"history"}).out).size();
        runFor(killAfter);
        const QList<QStringList> history = Rows(Quillon({"history"}).out);
        // Killed before its first change, the run left no journal.
        if (history.size() == runs) {
            EXPECT_TRUE(before == Music()) << qPrintable(Show(before.Differences(Music())));
            continue;
        }
        // The killed run is undone by the number in column 0 of the newest history row.
        const cq::test::QuillonRun undo = Quillon({"--yes", "undo", history.last().value(0)});
        EXPECT_EQ(undo.exitCode, 0) << qPrintable(Show(undo));
        EXPECT_TRUE(before == Music()) << qPrintable(Show(before.Differences(Music())));
        // A step the killed run had recorded but not carried out reports the other status instead
        // of the undone one; any other status fails the round.
        for (const QStringList &row : Rows(undo.out))
            EXPECT_TRUE(row.value(3) == "Отменено" || row.value(3) == "Не было сделано")
                << qPrintable(row.join(' '));
    }
}

TEST_F(Undo, AFileChangedAfterARenameGoesBackWithItsAlbum)
{
    // One pass per template, starting from a fresh collection each time.
    for (const QByteArray &settings :
         {QByteArray(""), QByteArray("[IDXs]\r\nNewAlbMAskIDX=1\r\n")}) {
        SCOPED_TRACE(settings.isEmpty() ? "flat template" : "two-level template");
        QDir(m_tree.Path("Music")).removeRecursively();
        QDir(m_tree.Path("state")).removeRecursively();
        Settings(settings);
        MakeCollection();
        const TreeSnapshot before = Music();
        ASSERT_EQ(Quillon({"--yes", "rename", m_tree.Path("Music")}).exitCode, 0);
        const QString renamed = settings.isEmpty() ? "Music/Band - 2001 - Live/01 - one.mp3"
                                                   : "Music/Band/2001 - Live/01 - one.mp3";
        // Appending a byte after the rename stands for the user changing the file since.
        QFile edited(m_tree.Path(renamed));
        ASSERT_TRUE(edited.open(QIODevice::Append));
        edited.write("+");
        edited.close();

        UndoAll();
        // Every file back at its old path, the edited one with its new bytes.
        EXPECT_EQ(before.Differences(Music()), QStringList {"~Band - 2001 - Live/01_one.mp3"});
        EXPECT_EQ(m_tree.Read("Music/Band - 2001 - Live/01_one.mp3"), "one+");
        // The undo leaves no RENAMED ALBUMS folder in Music.
        EXPECT_FALSE(m_tree.Exists("Music/RENAMED ALBUMS"));
    }
}

TEST_F(Undo, AFileInTheWayKeepsTheWholeRunAsItWasAndIsToldWhy)
{
    MakeCollection();
    ASSERT_EQ(Quillon({"--yes", "rename", m_tree.Path("Music")}).exitCode, 0);
    // A file created under one of the old names blocks that step of the undo.
    m_tree.File("Music/Band - 2001 - Live/01_one.mp3", "came since under the old name");
    const TreeSnapshot renamed = Music();

    const cq::test::QuillonRun undo = Quillon({"--yes", "undo"});
    // The whole run is refused: exit code 1, the reason on stderr, a single row with the
    // name-taken status, and the tree as it was after the rename.
    EXPECT_EQ(undo.exitCode, 1) << qPrintable(Show(undo));
    EXPECT_TRUE(undo.err.contains("ни один не оказался разделён")) << qPrintable(undo.err);
    ASSERT_EQ(Rows(undo.out).size(), 1);
    EXPECT_EQ(Rows(undo.out).front().value(3), "Пропущено: прежнее имя занято");
    EXPECT_TRUE(renamed == Music()) << qPrintable(Show(renamed.Differences(Music())));

    // Once the name is free again, the run is taken back whole.
    QFile::remove(m_tree.Path("Music/Band - 2001 - Live/01_one.mp3"));
    // Once the name is free, an ordinary undo succeeds.
    UndoAll();
}

TEST_F(Undo, UndoAndRedoWorkAsAStackAndHistoryTellsWhatTheyTakeNext)
{
    MakeCollection();
    // junk.tmp gives the second run, the clean, something to delete.
    m_tree.File("Music/Band - 2001 - Live/junk.tmp", "junk");
    const TreeSnapshot before = Music();
    ASSERT_EQ(Quillon({"--yes", "rename", m_tree.Path("Music")}).exitCode, 0);
    const TreeSnapshot renamed = Music();
    Settings("[Controls]\r\nDelToRecycle=1\r\n[FindIncudeExts]\r\nExt0=*.tmp\r\n");
    ASSERT_EQ(Quillon({"--yes", "clean", m_tree.Path("Music")}).exitCode, 0);
    const TreeSnapshot cleaned = Music();
    ASSERT_FALSE(cleaned == renamed);

    // Checks the header line and that each row's Folder and Time columns hold the Music path and a
    // parseable date. It then reduces each row to "number command undone next", trimmed so an
    // empty Next column leaves no trailing space.
    const auto summary = [this] {
        const cq::test::QuillonRun history = Quillon({"history"});
        EXPECT_TRUE(
            history.out.startsWith("Number\tTime\tCommand\tFolder\tChanges\tUndone\tNext\n"));
        QStringList rows;
        for (const QStringList &row : Rows(history.out)) {
            EXPECT_EQ(row.value(3), m_tree.Path("Music"));
            EXPECT_TRUE(QDateTime::fromString(row.value(1), "yyyy-MM-dd HH:mm:ss").isValid());
            rows << QStringList {row.value(0), row.value(2), row.value(5), row.value(6)}
                        .join(' ')
                        .trimmed();
        }
        return rows;
    };
    // Neither run is undone yet, and Next marks the clean as what an undo takes first.
    EXPECT_EQ(summary(), (QStringList {"1 rename no", "2 clean no undo"}));

    // Two undos take back both runs, newest first.
    UndoAll();
    EXPECT_TRUE(renamed == Music()) << qPrintable(Show(renamed.Differences(Music())));
    UndoAll();
    EXPECT_TRUE(before == Music()) << qPrintable(Show(before.Differences(Music())));
    // The undos are history entries of their own, 3 and 4, each naming the run it took back. Next
    // now points at 4 as what a redo takes.
    EXPECT_EQ(summary(),
              (QStringList {"1 rename yes", "2 clean yes", "3 undo 2 no", "4 undo 1 no redo"}));
    const cq::test::QuillonRun none = Quillon({"--yes", "undo"});
    // With nothing left to undo, the command ends with exit code 1 and its message.
    EXPECT_EQ(none.exitCode, 1) << qPrintable(Show(none));
    EXPECT_TRUE(none.err.contains("Нет операций, которые можно отменить.")) << qPrintable(none.err);

    // Two redos bring them back, oldest first.
    UndoAll("Отменено", "redo");
    EXPECT_TRUE(renamed == Music()) << qPrintable(Show(renamed.Differences(Music())));
    UndoAll("Отменено", "redo");
    EXPECT_TRUE(cleaned == Music()) << qPrintable(Show(cleaned.Differences(Music())));
    // Each redo is recorded as an undo of an undo run, 4 first and then 3, which turns the undone
    // flags of runs 1 and 2 back to "no".
    EXPECT_EQ(summary(),
              (QStringList {"1 rename no", "2 clean no undo", "3 undo 2 yes", "4 undo 1 yes",
                            "5 undo 4 no", "6 undo 3 no"}));

    // A run is taken back by number once; a second time is refused.
    const cq::test::QuillonRun again = Quillon({"--yes", "undo", "2"});
    // Run 2 counts as not undone again after its undo was itself undone, so taking it back by
    // number succeeds and restores the renamed tree.
    EXPECT_EQ(again.exitCode, 0) << qPrintable(Show(again));
    EXPECT_TRUE(renamed == Music()) << qPrintable(Show(renamed.Differences(Music())));
    const cq::test::QuillonRun twice = Quillon({"--yes", "undo", "2"});
    // A second undo of the same run is refused with exit code 2 and its message.
    EXPECT_EQ(twice.exitCode, 2) << qPrintable(Show(twice));
    EXPECT_TRUE(twice.err.contains("Операция 2 уже отменена.")) << qPrintable(twice.err);
}

// An album of every format the Tagger writes, made at test time: MP3 with
// ID3v2 and ID3v1, MP3 without a tag, FLAC with padding (read-only) and
// without (rewritten whole), Ogg Vorbis, WavPack and Monkey's Audio.
class UndoTags : public Undo
{
protected:
    // The whole suite is skipped unless every encoder and python3 can be found, on PATH or as an
    // executable path, and mutagen imports.
    void SetUp() override
    {
        Undo::SetUp();
        if (IsSkipped())
            return;
        for (const char *tool : {"ffmpeg", "lame", "flac", "oggenc", "wavpack", "/usr/bin/python3"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()
                && !QFileInfo(QString::fromLatin1(tool)).isExecutable())
                GTEST_SKIP() << tool << " is not installed";
        if (Tool("/usr/bin/python3", {"-c", "import mutagen"}) != 0)
            GTEST_SKIP() << "mutagen is not installed";
    }

    // Returns the program's exit code, or -1 if it did not finish within 60 seconds or did not
    // exit normally.
    static int Tool(const QString &program, const QStringList &args)
    {
        QProcess process;
        process.start(program, args);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    // With no name, this gives the album folder itself, which TagValues lists.
    QString Album(const QString &name = QString()) const
    {
        return m_tree.Path("Music/Artist - 2001 - Album/" + name);
    }

    // A second of sine as WAV, the source the audio files are made of.
    QString Sine() const { return m_tree.Path("sine.wav"); }
    // bitexact keeps ffmpeg's version-dependent metadata out of the WAV.
    void MakeSine() const
    {
        ASSERT_EQ(Tool("ffmpeg",
                       {"-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                        "-ac", "2", "-ar", "44100", "-fflags", "+bitexact", Sine()}),
                  0);
    }

    // Makes the seven files, each from the same second of sine, then removes the WAV.
    void MakeAlbum() const
    {
        const QString wav = Sine();
        MakeSine();
        QDir().mkpath(Album());
        ASSERT_EQ(Tool("lame",
                       {"--quiet", "--add-id3v2", "--tt", "Old title", "--ta", "Old artist", "--ty",
                        "1980", wav, Album("01 - One.mp3")}),
                  0);
        ASSERT_EQ(Tool("lame", {"--quiet", "-t", wav, Album("02 - Two.mp3")}), 0);
        ASSERT_EQ(Tool("flac",
                       {"-s", "-f", "-T", "TITLE=Old title", "-T", "ARTIST=Old artist", "-o",
                        Album("03 - Three.flac"), wav}),
                  0);
        ASSERT_EQ(Tool("flac",
                       {"-s", "-f", "--no-padding", "-T", "TITLE=Old title", "-o",
                        Album("04 - Four.flac"), wav}),
                  0);
        ASSERT_EQ(Tool("oggenc", {"-Q", "-t", "Old title", "-o", Album("05 - Five.ogg"), wav}), 0);
        ASSERT_EQ(Tool("wavpack", {"-q", wav, "-o", Album("06 - Six.wv")}), 0);
        m_tree.File("Music/Artist - 2001 - Album/07 - Seven.ape",
                    QByteArray("MAC \x96\x0f", 6) + QByteArray(4096, '\0'));
        // The padded FLAC is made read-only. The tag test later asserts the write left it
        // writable.
        Mode("Music/Artist - 2001 - Album/03 - Three.flac", 0444);
        QFile::remove(wav);
        // The last 128 bytes begin with "TAG", the ID3v1 trailer, so the first MP3 carries both
        // tag versions.
        ASSERT_EQ(m_tree.Read("Music/Artist - 2001 - Album/01 - One.mp3").right(128).left(3),
                  "TAG");
    }

    // The tags of every file as mutagen reads them, one line a file.
    QString TagValues() const
    {
        // Prints one line per file in sorted order with its sorted tag items. .ape files are read
        // as APEv2, and a file mutagen cannot read counts as having no tags, so the output
        // compares whole.
        QProcess process;
        process.start("/usr/bin/python3",
                      {"-c",
                       "import sys, glob, mutagen, mutagen.apev2\n"
                       "for f in sorted(glob.glob(sys.argv[1] + '/*')):\n"
                       "    try:\n"
                       "        t = mutagen.File(f)\n"
                       "    except Exception:\n"
                       "        t = None\n"
                       "    if f.endswith('.ape'):\n"
                       "        try:\n"
                       "            t = mutagen.apev2.APEv2(f)\n"
                       "        except Exception:\n"
                       "            t = {}\n"
                       "    items = sorted((k, str(v)) for k, v in (t.tags if hasattr(t, 'tags') "
                       "and t.tags is not None else (t or {})).items())\n"
                       "    print(f.rsplit('/', 1)[1], items)\n",
                       Album()});
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    cq::test::QuillonRun Tag() const
    {
        // --mode full rewrites every tag field.
        return Quillon({"--yes", "tag", m_tree.Path("Music"), "--mode", "full"});
    }
};

TEST_F(UndoTags, AFullTagUpdateOfEveryFormatIsTakenBackByteForByteAndAgain)
{
    MakeAlbum();
    const TreeSnapshot before = Music();
    const QString valuesBefore = TagValues();
    ASSERT_TRUE(valuesBefore.contains("Old title")) << qPrintable(valuesBefore);

    const cq::test::QuillonRun tag = Tag();
    ASSERT_EQ(tag.exitCode, 0) << qPrintable(Show(tag));
    const TreeSnapshot tagged = Music();
    // All seven files differ after tagging.
    EXPECT_EQ(before.Differences(tagged).size(), 7) << qPrintable(Show(before.Differences(tagged)));
    const QString valuesTagged = TagValues();
    ASSERT_NE(valuesTagged, valuesBefore);
    ASSERT_TRUE(QFileInfo(Album("03 - Three.flac")).isWritable()) << "the write needed the bit";

    UndoAll();
    EXPECT_TRUE(before == Music()) << qPrintable(Show(before.Differences(Music())));
    // Besides the bytes, the tags mutagen reads must match the ones before.
    EXPECT_EQ(TagValues(), valuesBefore);

    // The undo taken back writes the Tagger's bytes once more.
    UndoAll("Отменено", "redo");
    EXPECT_TRUE(tagged == Music()) << qPrintable(Show(tagged.Differences(Music())));
    EXPECT_EQ(TagValues(), valuesTagged);
}

TEST_F(UndoTags, AFileRetaggedSinceIsSkippedAndReportedTheRestUndone)
{
    MakeAlbum();
    const TreeSnapshot before = Music();
    ASSERT_EQ(Tag().exitCode, 0);
    // The user's own player writes another title into one file.
    ASSERT_EQ(Tool("/usr/bin/python3",
                   {"-c",
                    "import sys, mutagen\n"
                    "f = mutagen.File(sys.argv[1])\n"
                    "f['title'] = 'Mine'\n"
                    "f.save()\n",
                    Album("05 - Five.ogg")}),
              0);
    const QByteArray mine = m_tree.Read("Music/Artist - 2001 - Album/05 - Five.ogg");

    const cq::test::QuillonRun undo = Quillon({"--yes", "undo"});
    EXPECT_EQ(undo.exitCode, 1) << qPrintable(Show(undo));
    QStringList notUndone;
    // Each row that is not undone becomes "kind filename: status"; exactly one such row is
    // expected.
    for (const QStringList &row : Rows(undo.out))
        if (row.value(3) != "Отменено")
            notUndone << row.value(0) + ' ' + QFileInfo(row.value(1)).fileName() + ": "
                    + row.value(3);
    EXPECT_EQ(notUndone,
              (QStringList {"content 05 - Five.ogg: Пропущено: изменён после операции"}));
    // Only the retagged file stays different, and it keeps the user's bytes.
    EXPECT_EQ(before.Differences(Music()), (QStringList {"~Artist - 2001 - Album/05 - Five.ogg"}));
    EXPECT_EQ(m_tree.Read("Music/Artist - 2001 - Album/05 - Five.ogg"), mine);
}

// Files with a second name (a hard link) outside the start folder, as a
// player's library or a download folder keeps them: a FLAC whose comment
// fits its padding (the same size, once read-only), an MP3 whose tag grows
// and one whose tag fits the padding lame left (read-only). The write gives
// each name inside a file of its own and says so; the names outside keep
// their bytes and their mode, through the write and through its undo.
TEST_F(UndoTags, HardLinkedFilesAreSplitAndTheOtherNamesKeepBytesAndMode)
{
    struct Linked
    {
        const char *name;
        mode_t mode;
    };
    // Two FLACs and two MP3s, each with a writable and a read-only variant; the padded MP3's tag
    // fits its padding while the other grows.
    const Linked files[] = {{"01 - One.flac", 0644},
                            {"02 - Two.flac", 0444},
                            {"03 - Three.mp3", 0644},
                            {"04 - Four.mp3", 0444}};
    const QString wav = Sine();
    MakeSine();
    QDir().mkpath(Album());
    QDir().mkpath(m_tree.Path("outside"));
    for (const char *flac : {"01 - One.flac", "02 - Two.flac"})
        ASSERT_EQ(Tool("flac", {"-s", "-f", "-T", "TITLE=Old title", "-o", Album(flac), wav}), 0);
    ASSERT_EQ(
        Tool("lame", {"--quiet", "--add-id3v2", "--tt", "Old title", wav, Album("03 - Three.mp3")}),
        0);
    ASSERT_EQ(Tool("lame",
                   {"--quiet", "--add-id3v2", "--pad-id3v2-size", "4096", "--tt", "Old title", wav,
                    Album("04 - Four.mp3")}),
              0);
    QFile::remove(wav);
    // ::link gives each file a second name under outside. The mode is set afterwards on the inside
    // name, and since both names share one inode, the outside name gets the same mode.
    for (const Linked &f : files) {
        ASSERT_EQ(
            ::link(QFile::encodeName(Album(f.name)).constData(),
                   QFile::encodeName(m_tree.Path(QStringLiteral("outside/") + f.name)).constData()),
            0);
        Mode("Music/Artist - 2001 - Album/" + QString::fromLatin1(f.name), f.mode);
    }
    // Taken after the links, so it records the bytes and modes the outside names must keep through
    // the tag run and its undo.
    const TreeSnapshot outside = TreeSnapshot::Of(m_tree.Path("outside"));
    const TreeSnapshot before = Music();
    const QString valuesBefore = TagValues();

    const cq::test::QuillonRun tag = Tag();
    ASSERT_EQ(tag.exitCode, 0) << qPrintable(Show(tag));
    EXPECT_TRUE(outside == TreeSnapshot::Of(m_tree.Path("outside")))
        << qPrintable(Show(outside.Differences(TreeSnapshot::Of(m_tree.Path("outside")))));
    const QStringList tagged = TagValues().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(tagged.size(), 4) << qPrintable(TagValues());
    for (const Linked &f : files) {
        SCOPED_TRACE(f.name);
        // The tag run's stderr must report the split for each file.
        EXPECT_TRUE(
            tag.err.contains(QStringLiteral("CQ_Quillon: tag: %1: hard link split: the other names "
                                            "keep the old content\n")
                                 .arg(Album(f.name))))
            << qPrintable(tag.err);
        const QString values = tagged.filter(QString::fromLatin1(f.name)).value(0);
        EXPECT_TRUE(values.contains("2001") && !values.contains("Old title")) << qPrintable(values);
        // After the split the inside name has a link count of 1, so it no longer shares the
        // outside file's data.
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(Album(f.name)).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << "the scan gave the file inside the write bit";
        if (QString::fromLatin1(f.name).endsWith(".flac")) {
            // flac -t decodes the rewritten FLAC to check that it is intact.
            EXPECT_EQ(Tool("flac", {"-t", "-s", Album(f.name)}), 0);
        }
    }

    UndoAll();
    EXPECT_TRUE(before == Music()) << qPrintable(Show(before.Differences(Music())));
    EXPECT_EQ(TagValues(), valuesBefore);
    // The undo must leave the outside names as the snapshot recorded them.
    EXPECT_TRUE(outside == TreeSnapshot::Of(m_tree.Path("outside")));
}

} // namespace
