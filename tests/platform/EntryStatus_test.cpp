// An entry's kind, size, time and permission bits as the journal records
// them, and the time and bits an undo gives back.

#include "PlatformTestSupport.h"
#include "platform/FileAttributes.h"
#include "platform/TreeAnchor.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace cq;
using namespace cq::test;

namespace {

using EntryStatusTest = TempDirTest;

TEST_F(EntryStatusTest, KindSizeAndBitsOfEachEntryALinkJudgedItself)
{
    ASSERT_TRUE(PutFile(P(QStringLiteral("file")), "12345"));
    ASSERT_TRUE(QFile::setPermissions(P(QStringLiteral("file")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QDir().mkpath(P(QStringLiteral("folder"))));
    ASSERT_EQ(::symlink("folder", QFile::encodeName(P(QStringLiteral("link"))).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(P(QStringLiteral("dangling"))).constData()),
              0);

    // Entries are judged without following links, so a link reports Link even when it names a
    // folder or nothing. Its size is the length of the path it stores: folder gives 6 and nowhere
    // gives 7.
    const struct
    {
        const char *name;
        EntryStatus::Kind kind;
        qint64 size;
    } cases[] = {
        {"file", EntryStatus::File, 5},
        {"folder", EntryStatus::Folder, -1},
        {"link", EntryStatus::Link, 6}, // the length of what it names
        {"dangling", EntryStatus::Link, 7},
    };
    for (const auto &c : cases) {
        EntryStatus st;
        ASSERT_TRUE(ReadEntryStatus(P(QLatin1String(c.name)), &st)) << c.name;
        EXPECT_EQ(st.kind, c.kind) << c.name;
        // A size of -1 in the table marks a folder, whose size is not checked.
        if (c.size >= 0) {
            EXPECT_EQ(st.size, c.size) << c.name;
        }
    }
    EntryStatus st;
    ASSERT_TRUE(ReadEntryStatus(P(QStringLiteral("file")), &st));
    // Owner read and write plus group read come back as mode 0640.
    EXPECT_EQ(st.mode, 0640u);
    // A missing path or an empty one makes ReadEntryStatus return false.
    EXPECT_FALSE(ReadEntryStatus(P(QStringLiteral("missing")), &st));
    EXPECT_FALSE(ReadEntryStatus(QString(), &st));
}

TEST_F(EntryStatusTest, ATimeGivenBackToTheNanosecondAndToALinkNotItsTarget)
{
    ASSERT_TRUE(PutFile(P(QStringLiteral("file"))));
    ASSERT_EQ(::symlink("file", QFile::encodeName(P(QStringLiteral("link"))).constData()), 0);
    EntryStatus before;
    ASSERT_TRUE(ReadEntryStatus(P(QStringLiteral("file")), &before));

    // A nanosecond count with a non-zero fraction, so a round trip through whole seconds or
    // microseconds would show a difference.
    const qint64 time = qint64(1700000000) * 1000000000 + 123456789;
    // Setting the link's time changes the link itself; the file it names keeps its earlier time.
    ASSERT_TRUE(SetModificationTime(P(QStringLiteral("link")), time));
    EntryStatus link;
    EntryStatus file;
    ASSERT_TRUE(ReadEntryStatus(P(QStringLiteral("link")), &link));
    ASSERT_TRUE(ReadEntryStatus(P(QStringLiteral("file")), &file));
    EXPECT_EQ(link.modifiedNs, time);
    EXPECT_EQ(file.modifiedNs, before.modifiedNs);

    ASSERT_TRUE(SetModificationTime(P(QStringLiteral("file")), time + 1));
    ASSERT_TRUE(ReadEntryStatus(P(QStringLiteral("file")), &file));
    EXPECT_EQ(file.modifiedNs, time + 1);
    EXPECT_FALSE(SetModificationTime(P(QStringLiteral("missing")), time));
}

TEST_F(EntryStatusTest, BitsOfANewEntryAndTimesStayBeneathTheAnchor)
{
    ASSERT_TRUE(QDir().mkpath(P(QStringLiteral("tree/made"))));
    ASSERT_TRUE(PutFile(P(QStringLiteral("outside"))));
    EntryStatus outside;
    ASSERT_TRUE(ReadEntryStatus(P(QStringLiteral("outside")), &outside));
    // While the anchor is open, the changing calls accept only paths beneath the tree folder.
    const AnchorScope anchor(P(QStringLiteral("tree")));
    ASSERT_TRUE(anchor.IsOpen());

    // SetModeOfNew sets the bits exactly, giving 0750 on the folder made above.
    ASSERT_TRUE(SetModeOfNew(P(QStringLiteral("tree/made")), 0750));
    EntryStatus st;
    ASSERT_TRUE(ReadEntryStatus(P(QStringLiteral("tree/made")), &st));
    EXPECT_EQ(st.mode, 0750u);

    // A path outside the run's folder is refused, not changed.
    EXPECT_FALSE(SetModeOfNew(P(QStringLiteral("outside")), 0600));
    EXPECT_FALSE(SetModificationTime(P(QStringLiteral("outside")), 0));
    ASSERT_TRUE(ReadEntryStatus(P(QStringLiteral("outside")), &st));
    EXPECT_EQ(st.mode, outside.mode);
    EXPECT_EQ(st.modifiedNs, outside.modifiedNs);
}

} // namespace
