/*
 * Tests the main window and the link that lets a second copy of the program hand a path to a
 * running one. The window checks fix the text, state and pixel geometry of the report box, stop
 * button and progress bars. They then pass a folder drop straight to the window's own drop handler
 * and wait on the tester's BatchFinished signal. The link checks cover encoding and decoding a
 * message, a hand-over between two link objects in one process across threads, and a real second
 * run of the program that finds a test link already listening.
 */
#include "CInstanceLink.h"
#include "CMainWindow.h"
#include "CTester.h"
#include "Fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <thread>

using namespace tonvik;

namespace {

using fixtures::WaitFor;

TEST(CMainWindowTest, ControlsAreLaidOutFromTheClientSize)
{
    // The number given here comes back as the count of progress bars.
    CMainWindow window(2);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tonvik"));
    EXPECT_EQ(window.ReportBox()->toPlainText(), QStringLiteral("Drop files/folders here"));
    EXPECT_TRUE(window.ReportBox()->isReadOnly());
    EXPECT_EQ(window.StopButton()->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(window.StopButton()->isEnabled());
    ASSERT_EQ(window.ProgressBars().size(), 2u);

    window.resize(800, 600);
    window.show();
    // With a 12-pixel margin, the 80 by 24 stop button sits in the bottom-right corner: 800 - 12 -
    // 80 = 708 and 600 - 12 - 24 = 564.
    EXPECT_EQ(window.StopButton()->geometry(), QRect(708, 564, 80, 24));
    // The report box takes the width less both margins, 776, and the height above the button row:
    // 600 - 12 - 12 - 24 - 12 = 540.
    EXPECT_EQ(window.ReportBox()->geometry(), QRect(12, 12, 776, 540));
    // (800 - 2 x 12 - 104) / 2 = 336 wide each
    EXPECT_EQ(window.ProgressBars()[0]->geometry(), QRect(12, 564, 336, 24));
    // The second bar starts one 12-pixel gap after the first: 12 + 336 + 12 = 360.
    EXPECT_EQ(window.ProgressBars()[1]->geometry(), QRect(360, 564, 336, 24));

    // Resizing after show must lay the controls out again from the new client size.
    window.resize(500, 300);
    EXPECT_EQ(window.StopButton()->geometry(), QRect(408, 264, 80, 24));
    // At width 500 each bar is (500 - 24 - 104) / 2 = 186 wide, so the second one starts at 210.
    EXPECT_EQ(window.ProgressBars()[1]->geometry().left(), 12 + 186 + 12);
}

// Hands a drop to the window's own handler.
struct DropTarget : CMainWindow
{
    using CMainWindow::CMainWindow;
    using CMainWindow::dropEvent;
};

TEST(CMainWindowTest, DroppedFolderIsCheckedAndSummarised)
{
    const QString dir = fixtures::ScratchDir("drop");
    const QString flac = fixtures::Flac(1);
    fixtures::CopyTo(flac, dir, "a.flac");
    fixtures::CopyTo(flac, dir, "b.flac");
    fixtures::WriteAll(dir + "/readme.txt", "text");

    // DropTarget makes the protected dropEvent callable, so the event is delivered directly with
    // no drag session.
    DropTarget window(2);
    window.resize(640, 400);
    window.show();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dir)});
    // The event keeps only a pointer to mime, which must outlive the call below.
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    int finished = 0;
    // Connected before the drop, so a batch that ends quickly is still counted.
    QObject::connect(&window.Tester(), &CTester::BatchFinished, [&] { ++finished; });
    window.dropEvent(&drop);
    // On timeout the report text is printed to show how far the batch got.
    ASSERT_TRUE(WaitFor([&] { return finished == 1; }))
        << window.ReportBox()->toPlainText().toStdString();
    const QString report = window.ReportBox()->toPlainText();
    EXPECT_TRUE(report.startsWith("2 files scanned in ")) << report.toStdString();
    // Only the two FLAC files are scanned; readme.txt is not counted at all.
    EXPECT_TRUE(report.contains("\n---\n0 files failed\n---\n2 files passed\n"))
        << report.toStdString();
    // When the batch ends, the stop button is disabled again and the title loses its percentage.
    EXPECT_FALSE(window.StopButton()->isEnabled());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tonvik"));
}

TEST(CInstanceLinkTest, MessageCarriesTagCountAndUtf16Path)
{
    const QString path = QStringLiteral("/музыка/Ä");
    // The path has 9 UTF-16 units, so count = (9 + 1) * 2 = 20 bytes including one zero unit, and
    // the message is 8 + 20 = 28 bytes.
    const QByteArray message = CInstanceLink::Encode(path);
    const int count = (path.size() + 1) * 2;
    ASSERT_EQ(message.size(), 8 + count);
    // The header is a fixed four-byte tag followed by the byte count as a four-byte little-endian
    // number; 20 fits in the low byte and the other three are zero.
    EXPECT_EQ(message.left(8),
              QByteArray("\xb6\x07\x00\x00", 4) + char(count) + QByteArray(3, '\0'));
    EXPECT_EQ(message.mid(8, 4), QByteArray("/\x00\x3c\x04", 4)); // "/м" in UTF-16LE
    // The path ends with one zero UTF-16 unit, the +1 counted above.
    EXPECT_EQ(message.right(2), QByteArray(2, '\0'));

    QString decoded;
    EXPECT_EQ(CInstanceLink::Decode(message, decoded), CInstanceLink::Message::Complete);
    EXPECT_EQ(decoded, path);
    // One byte short of the declared count means more data must still arrive, not that the message
    // is bad.
    EXPECT_EQ(CInstanceLink::Decode(message.left(message.size() - 1), decoded),
              CInstanceLink::Message::Incomplete);
    QByteArray wrongTag = message;
    wrongTag[0] = 0x01;
    EXPECT_EQ(CInstanceLink::Decode(wrongTag, decoded), CInstanceLink::Message::Malformed);
    QByteArray oddCount = message;
    // A declared count of 19 while 20 path bytes follow makes the message malformed, not
    // incomplete.
    oddCount[4] = char(count - 1);
    EXPECT_EQ(CInstanceLink::Decode(oddCount, decoded), CInstanceLink::Message::Malformed);
}

TEST(CInstanceLinkTest, SecondCopyHandsItsPathToTheRunningOne)
{
    // The process id in the name keeps test runs in parallel from sharing one link.
    const QString name = QStringLiteral("TonvikTest-%1").arg(QCoreApplication::applicationPid());
    CInstanceLink running(name);
    // With nothing listening on the name, sending fails within its 1000 ms limit instead of
    // blocking.
    EXPECT_FALSE(CInstanceLink(name).SendToRunning("/x", 1000)); // nobody listens yet
    ASSERT_TRUE(running.Listen());
    QStringList received;
    QObject::connect(&running, &CInstanceLink::PathReceived,
                     [&](const QString &p) { received << p; });

    bool sent = false;
    // SendToRunning is called on another thread, so this thread stays free to wait for
    // PathReceived.
    std::thread second(
        [&] { sent = CInstanceLink(name).SendToRunning(QStringLiteral("/music/Альбом")); });
    ASSERT_TRUE(WaitFor([&] { return received.count() == 1; }, 10000));
    // The thread is joined before sent is read, so its write is complete.
    second.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(received.at(0), QStringLiteral("/music/Альбом"));
}

TEST(CInstanceLinkTest, ProgramStartedWhileAnotherRunsEndsAfterHandingOver)
{
    const QString program = QStringLiteral(TONVIK_BIN_DIR_PATH "/Tonvik");
    ASSERT_TRUE(QFile::exists(program)) << "build the Tonvik target first";
    // The link lives in the user's runtime folder: one of this test's own,
    // so that a Tonvik running meanwhile (another test program's, or the
    // developer's) neither takes the path nor hands one over here.
    // (A temporary folder is private, and short enough for a socket's path.)
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.path();
    CInstanceLink running(runtime + "/Tonvik"); // stands in for the first copy
    // Listening before the program starts makes it find a running copy at once.
    ASSERT_TRUE(running.Listen());
    QStringList received;
    QObject::connect(&running, &CInstanceLink::PathReceived,
                     [&](const QString &p) { received << p; });

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime);
    second.setProcessEnvironment(env);
    // Only the first argument is expected to arrive; the second must not be handed over.
    second.start(program, {"/some/album", "ignored"});
    // The program has to end by itself after handing over, within 20 seconds and with status 0.
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0), QStringLiteral("/some/album"));
}

} // namespace
