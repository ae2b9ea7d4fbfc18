/*
 * Checks how CUE sheets in one folder are found to be duplicates and deleted, alone and over a
 * whole tree. IsDuplicateCue compares two sheets' lines ignoring letter case and FILE lines, and
 * needs equal line counts. DeleteDuplicateCues takes the first sheet of a folder by sorted name as
 * the reference and removes every other sheet that duplicates it. DeleteDuplicateCuesInTree does
 * this folder by folder and asks a callback whether to go on.
 */
#include "fileops/CueDuplicates.h"
#include "platform/FileAttributes.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

using namespace cq;
using cq::test::TempTree;

namespace {

// The reference sheet, with one FILE line and CRLF endings.
const QByteArray kSheet
    = "REM DATE 1999\r\nPERFORMER \"Band\"\r\nTITLE \"Album\"\r\n"
      "FILE \"Album.ape\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n";

// The cases show that FILE lines are left out of the comparison, so a changed image still counts
// as a duplicate. A pair with nothing but FILE lines, or nothing at all, is never a duplicate.
TEST(CueDuplicates, WhatCountsAsADuplicate)
{
    const QStringList ref = {QStringLiteral("TITLE \"A\""), QStringLiteral("FILE \"a.ape\" WAVE"),
                             QStringLiteral("TRACK 01 AUDIO")};
    struct Case
    {
        const char *what;
        QStringList reference;
        QStringList sheet;
        bool duplicate;
    } const cases[] = {
        {"same", ref, ref, true},
        {"other image",
         ref,
         {QStringLiteral("TITLE \"A\""), QStringLiteral("file \"b.wav\" wave"),
          QStringLiteral("TRACK 01 AUDIO")},
         true},
        {"letter case",
         ref,
         {QStringLiteral("title \"a\""), QStringLiteral("FILE \"a.ape\" WAVE"),
          QStringLiteral("track 01 audio")},
         true},
        {"other title",
         ref,
         {QStringLiteral("TITLE \"B\""), QStringLiteral("FILE \"a.ape\" WAVE"),
          QStringLiteral("TRACK 01 AUDIO")},
         false},
        {"one line more", ref, ref + QStringList {QString()}, false},
        {"one line less", ref, ref.mid(0, 2), false},
        {"only FILE lines",
         {QStringLiteral("FILE \"a\" WAVE")},
         {QStringLiteral("FILE \"b\" WAVE")},
         false},
        {"both empty", {}, {}, false},
    };
    // The case's name is streamed into the failure message so a failing case can be identified.
    for (const Case &c : cases)
        EXPECT_EQ(IsDuplicateCue(c.reference, c.sheet), c.duplicate) << c.what;
}

TEST(CueDuplicates, TheFirstSheetIsKeptAndOnlyItsDuplicatesGo)
{
    TempTree t;
    // A copy that differs from the reference only in its FILE line.
    QByteArray other = kSheet;
    other.replace("Album.ape", "Album.wav");
    QByteArray longer = kSheet + "REM COMMENT \"x\"\r\n";
    t.File(QStringLiteral("Album_ape.cue"), kSheet);
    t.File(QStringLiteral("album_WAV.cue"), other);                   // differs in the image only
    t.File(QStringLiteral("Copy.cue"), QByteArray(kSheet).toLower()); // letter case only
    t.File(QStringLiteral("Longer.cue"), longer);                     // one line more
    t.File(QStringLiteral("Twin.cue"), longer);      // equals Longer, not the reference
    t.File(QStringLiteral("Sub/Album.cue"), kSheet); // another folder
    const QString readOnly = t.File(QStringLiteral("Zz.cue"), kSheet);
    // Zz.cue is read-only and is still among the three deleted below.
    ASSERT_TRUE(SetReadOnly(readOnly, true));

    // Only the start folder is listed, so the count is 6 and Sub/Album.cue is not included.
    EXPECT_EQ(FolderCueSheets(t.Root()).size(), 6);
    // Album_ape.cue sorts first and is the reference: album_WAV, Copy and Zz go.
    EXPECT_EQ(DeleteDuplicateCues(t.Path(QStringLiteral("Longer.cue"))), 3);
    EXPECT_EQ(t.Names(),
              (QStringList {QStringLiteral("Album_ape.cue"), QStringLiteral("Longer.cue"),
                            QStringLiteral("Twin.cue")}));
    EXPECT_EQ(t.Read(QStringLiteral("Album_ape.cue")), kSheet);
    EXPECT_TRUE(t.Exists(QStringLiteral("Sub/Album.cue")));

    // A missing path deletes nothing. A sheet alone in its folder has no partner, so that also
    // gives 0.
    EXPECT_EQ(DeleteDuplicateCues(t.Path(QStringLiteral("missing.cue"))), 0);
    EXPECT_EQ(DeleteDuplicateCues(t.Path(QStringLiteral("Sub/Album.cue"))), 0);
}

TEST(CueDuplicates, TreePassVisitsEveryFolderAndStopsOnRequest)
{
    TempTree t;
    for (const char *folder : {"A", "B", "B/C"}) {
        t.File(QString::fromLatin1(folder) + QStringLiteral("/1.cue"), kSheet);
        t.File(QString::fromLatin1(folder) + QStringLiteral("/2.cue"), kSheet);
    }
    // In each of the three folders 1.cue sorts first and stays, and 2.cue goes, for 3 in all.
    EXPECT_EQ(DeleteDuplicateCuesInTree(t.Root()), 3);
    for (const char *folder : {"A", "B", "B/C"})
        EXPECT_EQ(t.Names(QString::fromLatin1(folder)), QStringList {QStringLiteral("1.cue")});

    // The pass lets events run at each folder it lists (the start folder, A
    // and B here) and after each sheet; a stop while it lists deletes
    // nothing, a stop later keeps what was not reached.
    const auto stopAfter = [](int allowed) {
        TempTree s;
        for (const char *folder : {"A", "B"}) {
            s.File(QString::fromLatin1(folder) + QStringLiteral("/1.cue"), kSheet);
            s.File(QString::fromLatin1(folder) + QStringLiteral("/2.cue"), kSheet);
        }
        int calls = 0;
        // The callback returns false on call allowed+1. Since the count ends there, the pass stops
        // at the first false and asks no more.
        const int deleted = DeleteDuplicateCuesInTree(
            s.Root(), [&calls, allowed] { return ++calls <= allowed; });
        EXPECT_EQ(calls, allowed + 1);
        EXPECT_EQ(s.Names(QStringLiteral("B")).size(), 2);
        return deleted;
    };
    // With allowed 0 the pass stops while listing the start folder, and with 2 while listing B, so
    // nothing is deleted. With 3, A's duplicate goes before the fourth call stops the run, leaving
    // B's two sheets in place.
    EXPECT_EQ(stopAfter(0), 0);
    EXPECT_EQ(stopAfter(2), 0);
    EXPECT_EQ(stopAfter(3), 1);
    // A start folder that does not exist gives 0.
    EXPECT_EQ(DeleteDuplicateCuesInTree(t.Path(QStringLiteral("none"))), 0);
}

} // namespace
