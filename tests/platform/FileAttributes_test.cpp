// Attributes as shown and reset, the backslash notation, the program folder
// and starting other programs.

#include "PlatformTestSupport.h"
#include "platform/DesktopServices.h"
#include "platform/FileAttributes.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace cq;
using namespace cq::test;

namespace {

TEST(FileAttributes, ReadOnlyHiddenAndTheResetToArchiveAlone)
{
    QTemporaryDir tmp;
    // The leading dot is what makes this name hidden.
    const QString hidden = tmp.path() + QStringLiteral("/.folder.jpg");
    ASSERT_TRUE(PutFile(hidden));
    ASSERT_TRUE(SetReadOnly(hidden, true));

    FileAttributes a;
    ASSERT_TRUE(ReadFileAttributes(hidden, &a));
    EXPECT_TRUE(a.readOnly);
    EXPECT_TRUE(a.hidden);
    EXPECT_FALSE(a.system);
    // A plain file reports the archive flag and, further down, a folder does not.
    EXPECT_TRUE(a.archive);
    EXPECT_FALSE(a.folder);

    // Resetting clears read-only, which shows as owner write permission returning.
    ASSERT_TRUE(ResetToArchiveOnly(hidden));
    ASSERT_TRUE(ReadFileAttributes(hidden, &a));
    EXPECT_FALSE(a.readOnly);
    EXPECT_TRUE(a.hidden); // the name is never changed
    EXPECT_TRUE(QFileInfo::exists(hidden));
    EXPECT_TRUE(QFile::permissions(hidden) & QFile::WriteOwner);

    ASSERT_TRUE(ReadFileAttributes(tmp.path(), &a));
    EXPECT_TRUE(a.folder);
    EXPECT_FALSE(a.archive);
    EXPECT_FALSE(ReadFileAttributes(tmp.path() + QStringLiteral("/missing"), &a));
    EXPECT_FALSE(ResetToArchiveOnly(tmp.path() + QStringLiteral("/missing")));
}

TEST(FolderListing, LinksAreReportedAsLinksAndNeverEntered)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(PutFile(tmp.path() + QStringLiteral("/outside/x.mp3")));
    ASSERT_TRUE(PutFile(tmp.path() + QStringLiteral("/tree/a/.hidden.mp3")));
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/outside"),
                            tmp.path() + QStringLiteral("/tree/a/link")));
    QStringList seen;
    // The callback sees entries at every depth with their bare names, hidden ones included, and
    // returns true for each.
    WalkTree(tmp.path() + QStringLiteral("/tree"), [&](const FolderEntry &e) {
        seen << e.name
                + (e.isLink         ? QStringLiteral("@")
                       : e.isFolder ? QStringLiteral("/")
                                    : QString());
        return true;
    });
    seen.sort();
    // The link is reported as a link and not entered, so x.mp3 under outside is not seen.
    EXPECT_EQ(seen,
              QStringList(
                  {QStringLiteral(".hidden.mp3"), QStringLiteral("a/"), QStringLiteral("link@")}));
}

TEST(NativePath, BackslashNotationAndNativePaths)
{
#ifndef Q_OS_WIN
    // Outside Windows the backslash notation maps onto '/', trailing separator included.
    EXPECT_EQ(ToNativePath(QStringLiteral("\\music\\Artist\\1999 - Album")),
              QStringLiteral("/music/Artist/1999 - Album"));
    EXPECT_EQ(FromNativePath(QStringLiteral("/music/Artist/")),
              QStringLiteral("\\music\\Artist\\"));
    EXPECT_EQ(NativeSeparator(), QLatin1Char('/'));
#endif
    // A relative path in backslash notation survives the trip to native form and back on every
    // platform.
    const QString p = QStringLiteral("Artist\\1999 - Album");
    EXPECT_EQ(FromNativePath(ToNativePath(p)), p);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable)
{
    EXPECT_EQ(ProgramFolder(), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    EXPECT_TRUE(QFileInfo(ProgramFolder()).isDir());
}

TEST(StartDetached, ArgumentsArePassedAsTheyAreWithoutAShell)
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/args.txt");
    // The argument holds shell syntax that must reach the program untouched.
    const QString tricky = QStringLiteral("a b; touch %1/pwned \"$HOME\"").arg(tmp.path());
    // sh -c runs a fixed script that writes $1 into the file named by $2; "sh" fills $0, so tricky
    // and out arrive as separate arguments.
    ASSERT_TRUE(StartDetached(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$2\""),
                               QStringLiteral("sh"), tricky, out}));
    QElapsedTimer t;
    t.start();
    // The program runs detached, so the test polls every 20 ms for up to 10 seconds until the file
    // holds the expected bytes.
    while (FileBytes(out) != tricky.toUtf8() && t.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(FileBytes(out), tricky.toUtf8());
    // No pwned file shows that the ; and $HOME in the argument were not read by a shell.
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/pwned")));
    // An empty program name or a missing program makes StartDetached return false.
    EXPECT_FALSE(StartDetached(QString(), {}));
    EXPECT_FALSE(StartDetached(tmp.path() + QStringLiteral("/no-such-program"), {}));
}

} // namespace
