/*
 * Tests the folder walk that finds album folders under a start folder, lists each album's files by
 * mask, and assigns each file a role. Mask matching and the cleanup of the typed start folder are
 * checked on plain strings. FindAlbumFolders and ListAlbumFiles run over temporary trees that
 * include links, case twins, locked folders and a yield callback that ends the search. Folders the
 * walk cannot enter are collected in a shared list that TakeUnreadableFolders empties, so the test
 * empties it before walking and reads it afterwards. ClassifyFile is then given each file together
 * with its album's file list and sheets.
 */
#include "scan/FileClass.h"
#include "scan/FolderWalk.h"
#include "platform/UnreadablePaths.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace cq;
using cq::test::TempTree;

namespace {

// A mask must match the whole name: "a.flac.bak" fails "*.flac". "*" also matches an empty run, so
// ".mp3" and "" match. "?" needs exactly one character, so "x.wv" fails "*.wv?". Letter case is
// ignored for Cyrillic too, including Ё against ё. An empty mask matches no name.
TEST(FolderWalk, MasksMatchWholeNamesWithoutRegardToCase)
{
    struct Case
    {
        const char *name;
        const char *mask;
        bool match;
    } const cases[] = {
        {"TRACK.MP3", "*.mp3", true},
        {"01 - Intro.flac", "*.flac", true},
        {"a.flac.bak", "*.flac", false},
        {"a.flac", "*.fla", false},
        {".mp3", "*.mp3", true},
        {"x.wv", "*.wv?", false},
        {"x.wvc", "*.wv?", true},
        {"abc", "a*b*c", true},
        {"aXbYc", "a*b*c", true},
        {"acb", "a*b*c", false},
        {"Диск.FLAC", "диск.*", true},
        {"ЁЛКА.ape", "ёлка.ape", true},
        {"", "*", true},
        {"x", "", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            MatchesAnyMask(QString::fromUtf8(c.name), QStringList {QString::fromUtf8(c.mask)}),
            c.match)
            << c.name << " ~ " << c.mask;
    }
    // Each comma-separated piece is trimmed, and empty pieces are dropped, so the blank piece and
    // the trailing comma leave no mask.
    EXPECT_EQ(SplitMasks(QStringLiteral(" *.ape, ,*.cue,")),
              (QStringList {QStringLiteral("*.ape"), QStringLiteral("*.cue")}));
    EXPECT_EQ(SplitMasks(AudioMasks()).size(), 9);
}

TEST(FolderWalk, StartFolderTextIsTrimmedAndLosesOneTrailingSeparator)
{
    // After trimming, only one trailing separator is removed. A bare root is kept as it is, since
    // removing its separator would leave nothing. Text of blanks only gives an empty string.
    const QString sep = QDir::separator();
    EXPECT_EQ(StartFolderFromText(QStringLiteral("  /music/rock") + sep + QStringLiteral(" \t")),
              QStringLiteral("/music/rock"));
    EXPECT_EQ(StartFolderFromText(QStringLiteral("/music")), QStringLiteral("/music"));
    EXPECT_EQ(StartFolderFromText(sep), sep); // a bare root stays a root
    EXPECT_EQ(StartFolderFromText(QStringLiteral("   ")), QString());
}

TEST(FolderWalk, AlbumFoldersAndTheirFiles)
{
    TempTree t;
    t.File(QStringLiteral("00 start.mp3")); // the start folder is an album itself
    t.File(QStringLiteral("A/01.flac"));
    t.File(QStringLiteral("A/cover.jpg"));
    t.File(QStringLiteral("A/CD1/01.flac")); // A and A/CD1 are both albums
    t.File(QStringLiteral("A/CD1/02.FLAC"));
    t.File(QStringLiteral("A/b.cue"));
    t.File(QStringLiteral("OnlyCue/Disc.cue"));  // a sheet alone makes an album
    t.File(QStringLiteral("Artwork/front.jpg")); // no audio: no album
    t.File(QStringLiteral("Deep/Er/x.ogg"));     // only the folder holding files
    t.File(QStringLiteral("Hidden/.quiet.mp3")); // hidden alone is listed

    // Expected order: "." first, then the relative paths in order. "Artwork" holds no audio file
    // and "Deep" holds no file of its own, so neither appears. "Hidden" counts even though its
    // only file is hidden.
    const QStringList albums = FindAlbumFolders(t.Root(), AudioMasks());
    EXPECT_EQ(t.Relative(albums),
              (QStringList {QStringLiteral("."), QStringLiteral("A"), QStringLiteral("A/CD1"),
                            QStringLiteral("Deep/Er"), QStringLiteral("Hidden"),
                            QStringLiteral("OnlyCue")}));

    // Album A lists the files of A/CD1 as well, everything sorted by full path.
    EXPECT_EQ(t.Relative(ListAlbumFiles(t.Path(QStringLiteral("A")), AudioMasks())),
              (QStringList {QStringLiteral("A/01.flac"), QStringLiteral("A/b.cue"),
                            QStringLiteral("A/CD1/01.flac"), QStringLiteral("A/CD1/02.FLAC")}));
    EXPECT_EQ(t.Relative(ListAlbumFiles(t.Path(QStringLiteral("OnlyCue")), AudioMasks())),
              QStringList {QStringLiteral("OnlyCue/Disc.cue")});
    // A hidden file is listed like any other. The whole tree lists eight files: the start file,
    // four under A, the sheet in OnlyCue, x.ogg and .quiet.mp3; the two .jpg files match no mask.
    EXPECT_EQ(t.Relative(ListAlbumFiles(t.Path(QStringLiteral("Hidden")), AudioMasks())),
              QStringList {QStringLiteral("Hidden/.quiet.mp3")});
    // A start folder given with its trailing separator finds the same folders.
    EXPECT_EQ(FindAlbumFolders(t.Root() + QDir::separator(), AudioMasks()), albums);
    // The start folder's own list holds the whole tree.
    EXPECT_EQ(ListAlbumFiles(t.Root(), AudioMasks()).size(), 8);
}

// A missing folder, an empty mask string, masks of blanks only, and a file path given as a folder
// all give empty lists instead of errors.
TEST(FolderWalk, NothingForAMissingFolderOrNoMasks)
{
    TempTree t;
    t.File(QStringLiteral("A/1.mp3"));
    EXPECT_TRUE(FindAlbumFolders(t.Path(QStringLiteral("missing")), AudioMasks()).isEmpty());
    EXPECT_TRUE(FindAlbumFolders(t.Root(), QString()).isEmpty());
    EXPECT_TRUE(ListAlbumFiles(t.Path(QStringLiteral("missing")), AudioMasks()).isEmpty());
    EXPECT_TRUE(ListAlbumFiles(t.Path(QStringLiteral("A")), QStringLiteral(" , ")).isEmpty());
    EXPECT_TRUE(ListAlbumFiles(t.Path(QStringLiteral("A/1.mp3")), AudioMasks()).isEmpty());
}

TEST(FolderWalk, SortingIgnoresLetterCaseAndCaseTwinsAreTwoAlbums)
{
    TempTree t;
    t.File(QStringLiteral("b.mp3"));
    t.File(QStringLiteral("C.mp3"));
    t.File(QStringLiteral("a.mp3"));
    EXPECT_EQ(
        t.Relative(ListAlbumFiles(t.Root(), AudioMasks())),
        (QStringList {QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("C.mp3")}));

#ifdef Q_OS_WIN
    // GTEST_SKIP returns from the test body, so the twin checks below run only on case-sensitive
    // systems.
    GTEST_SKIP() << "a case-blind file system holds no case twins";
#endif
    // On a case-sensitive file system the twins are two folders, side by
    // side in the order, each with its own files.
    TempTree twins;
    twins.File(QStringLiteral("Album/1.mp3"));
    twins.File(QStringLiteral("ALBUM/2.mp3"));
    twins.File(QStringLiteral("beta/1.mp3"));
    const QStringList albums = twins.Relative(FindAlbumFolders(twins.Root(), AudioMasks()));
    // The case twins sort together, ahead of "beta", because the order ignores case; their folders
    // are still told apart.
    EXPECT_EQ(
        albums,
        (QStringList {QStringLiteral("ALBUM"), QStringLiteral("Album"), QStringLiteral("beta")}));
    // The ALBUM list does not take 1.mp3 from "Album", so a folder's files are matched to it by
    // exact path.
    EXPECT_EQ(twins.Relative(ListAlbumFiles(twins.Path(QStringLiteral("ALBUM")), AudioMasks())),
              QStringList {QStringLiteral("ALBUM/2.mp3")});
}

TEST(FolderWalk, LinkedFoldersAreNotEnteredAndLoopsEnd)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "QFile::link makes shell shortcuts on Windows";
#endif
    TempTree t;
    t.File(QStringLiteral("A/1.mp3"));
    t.File(QStringLiteral("Outside/x.mp3"));
    // A/loop points back at the root, so following links to folders would never end. A/linked
    // points at Outside, and A/2.mp3 is a link to a file.
    ASSERT_TRUE(QFile::link(t.Root(), t.Path(QStringLiteral("A/loop"))));
    ASSERT_TRUE(QFile::link(t.Path(QStringLiteral("Outside")), t.Path(QStringLiteral("A/linked"))));
    ASSERT_TRUE(
        QFile::link(t.Path(QStringLiteral("Outside/x.mp3")), t.Path(QStringLiteral("A/2.mp3"))));

    // Outside is found once, by its real path, and not a second time through A/linked.
    EXPECT_EQ(t.Relative(FindAlbumFolders(t.Root(), AudioMasks())),
              (QStringList {QStringLiteral("A"), QStringLiteral("Outside")}));
    // A link to a file is listed like the file; the linked folder adds nothing.
    EXPECT_EQ(t.Relative(ListAlbumFiles(t.Path(QStringLiteral("A")), AudioMasks())),
              (QStringList {QStringLiteral("A/1.mp3"), QStringLiteral("A/2.mp3")}));
}

// Folders that may not be read, or read but not searched, add nothing to the
// walk and are noted for the operation to name; the rest is walked as ever.
TEST(FolderWalk, UnreadableFoldersArePassedOverAndNoted)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "folder permissions are ACLs on Windows";
#else
    // A process running as root (effective user id 0) could still read the locked folders, so the
    // expectations could not hold.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
#endif
    TempTree t;
    t.File(QStringLiteral("A/1.mp3"));
    t.File(QStringLiteral("A/Locked/2.mp3"));
    t.File(QStringLiteral("Names/3.mp3"));
    const QString locked = QDir::toNativeSeparators(t.Path(QStringLiteral("A/Locked")));
    const QString names = QDir::toNativeSeparators(t.Path(QStringLiteral("Names")));
    // With no permissions the folder cannot be listed. With read but no execute permission, the
    // names in Names can be listed but the folder cannot be entered, so 3.mp3 cannot be reached.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    ASSERT_TRUE(QFile::setPermissions(names, QFileDevice::ReadOwner));
    // Clears notes left by earlier walks, so only this walk's notes are counted.
    TakeUnreadableFolders();
    const QStringList albums = FindAlbumFolders(t.Root(), AudioMasks());
    const QStringList files = ListAlbumFiles(t.Path(QStringLiteral("A")), AudioMasks());
    const QList<UnreadablePath> noted = TakeUnreadableFolders();
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Permissions are restored before any assertion can end the test early, so TempTree can still
    // remove the tree.
    QFile::setPermissions(locked, open);
    QFile::setPermissions(names, open);
    EXPECT_EQ(t.Relative(albums), QStringList {QStringLiteral("A")});
    EXPECT_EQ(t.Relative(files), QStringList {QStringLiteral("A/1.mp3")});
    // Both walks meet A/Locked, yet only two notes come back: A/Locked first, in walk order, then
    // Names. The same folder is therefore noted once, with native separators.
    ASSERT_EQ(noted.size(), 2);
    EXPECT_EQ(noted[0].path, locked);
    EXPECT_EQ(noted[1].path, names);
    EXPECT_FALSE(noted[0].reason.isEmpty());
}

TEST(FolderWalk, SearchStopsWhenTheYieldSaysSo)
{
    TempTree t;
    for (int i = 0; i < 5; ++i)
        t.File(QStringLiteral("Album %1/1.mp3").arg(i));
    int calls = 0;
    // Trace: the first call returns true (1 < 2) and the second returns false (2 < 2). The search
    // stops at that point with two folders found, out of five.
    const QStringList found = FindAlbumFolders(t.Root(), AudioMasks(),
                                               [&calls] { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(found.size(), 2);
}

TEST(FileClass, RolesFollowTheSheetsOfTheAlbum)
{
    struct Case
    {
        QStringList files;
        const char *file;
        FileRole role;
    };
    // The helper puts "/m/" before each name, so the classified file and its list share one
    // folder; the paths are never opened.
    const auto L = [](std::initializer_list<const char *> names) {
        QStringList out;
        for (const char *n : names)
            out.append(QStringLiteral("/m/") + QString::fromUtf8(n));
        return out;
    };
    // Among the cases: an audio file with the same base name as a sheet is an image, compared
    // without regard to case (X.CUE with X.APE). With one sheet of another name, numbered files
    // are tracks. With two sheets, even 01.flac counts as an image. A lone 01.mp3 stays a track.
    const Case cases[] = {
        {L({"Disc.cue", "Disc.flac"}), "Disc.flac", FileRole::Image},
        {L({"Disc.cue", "Disc.flac"}), "Disc.cue", FileRole::CueSheet},
        {L({"01.flac", "02.flac", "Album.cue"}), "01.flac", FileRole::Track},
        {L({"01.flac", "02.flac", "Album.cue"}), "Album.cue", FileRole::CueSheet},
        {L({"01.flac", "Album.cue", "Album2.cue"}), "01.flac", FileRole::Image},
        {L({"CDImage.ape"}), "CDImage.ape", FileRole::Image},
        {L({"cdimage.CUE", "01.mp3", "02.mp3"}), "cdimage.CUE", FileRole::CueSheet},
        {L({"CDImage.ape", "a.cue", "b.mp3", "c.mp3"}), "CDImage.ape", FileRole::Image},
        {L({"01.mp3"}), "01.mp3", FileRole::Track},
        {L({"01.mp3", "02.mp3"}), "02.mp3", FileRole::Track},
        {L({"X.CUE", "X.APE"}), "X.APE", FileRole::Image},
    };
    for (const Case &c : cases) {
        const QString file = QStringLiteral("/m/") + QString::fromUtf8(c.file);
        // ListCueSheets first picks the sheets out of the list, and ClassifyFile receives them as
        // a separate argument.
        EXPECT_EQ(ClassifyFile(file, c.files, ListCueSheets(c.files)), c.role)
            << c.file << " in " << qPrintable(c.files.join(QLatin1Char(',')));
    }
}

} // namespace
