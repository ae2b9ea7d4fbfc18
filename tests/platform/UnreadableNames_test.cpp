#include "platform/FolderListing.h"
#include "platform/UnreadableNames.h"

#include "PlatformTestSupport.h"

#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using namespace cq;
using cq::test::TempDirTest;

namespace {

TEST(UnreadableNames, SpellingShowsEveryByteThatIsNotUtf8)
{
    const struct
    {
        QByteArray raw;
        QString spelled;
        bool unreadable;
    } cases[] = {
        {"plain/Name.flac", "plain/Name.flac", false},
        {"\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F", QStringLiteral("Песня"), false},
        {"\xCF\xE5\xF1\xED\xFF", "\\xCF\\xE5\\xF1\\xED\\xFF", true}, // cp1251
        {"a\xD0\x9F\xFF"
         "b",
         QStringLiteral("aП\\xFFb"), true},        // mixed
        {"\xC0\xAF", "\\xC0\\xAF", true},          // overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80", true}, // a surrogate
        {"cut\xE2\x82", "cut\\xE2\\x82", true},    // cut short
        {"\xF0\x9F\x8E\xB5", QStringLiteral("🎵"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw.toHex().toStdString());
        EXPECT_EQ(SpelledRawPath(c.raw), c.spelled);
        EXPECT_EQ(IsUnreadableName(c.raw), c.unreadable);
    }
}

class UnreadableListing : public TempDirTest
{
protected:
    void SetUp() override { TakeUnreadableNames(); }
    void TearDown() override
    {
        TakeUnreadableNames();
        // The temporary folder cannot remove names it cannot spell.
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_tmp.path()});
    }

    QByteArray Raw(const QByteArray &rel) const
    {
        return QFile::encodeName(m_tmp.path()) + '/' + rel;
    }
    void RawFile(const QByteArray &rel) const
    {
        const int fd = ::open(Raw(rel).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
};

// The listing leaves such names out, counts and notes them; a folder holding
// one anywhere below says so, and the notes are handed over once.
TEST_F(UnreadableListing, LeftOutCountedNotedAndFoundBelow)
{
    ASSERT_EQ(::mkdir(Raw("album").constData(), 0755), 0);
    ASSERT_EQ(::mkdir(Raw("album/deep").constData(), 0755), 0);
    ASSERT_EQ(::mkdir(Raw("album/deep/\xC0\xEB").constData(), 0755), 0);
    RawFile("album/01.flac");
    RawFile("album/\xFF.flac");
    ASSERT_EQ(::mkdir(Raw("clean").constData(), 0755), 0);
    RawFile("clean/01.flac");

    QList<FolderEntry> entries;
    int unreadable = -1;
    ASSERT_TRUE(ListFolder(P("album"), &entries, &unreadable));
    EXPECT_EQ(unreadable, 1);
    QStringList names;
    for (const FolderEntry &e : entries)
        names << e.name;
    names.sort();
    EXPECT_EQ(names, (QStringList {"01.flac", "deep"}));

    EXPECT_TRUE(HoldsUnreadableName(P("album")));
    EXPECT_TRUE(HoldsUnreadableName(P("album/deep")));
    EXPECT_FALSE(HoldsUnreadableName(P("clean")));
    EXPECT_FALSE(HoldsUnreadableName(P("missing")));

    const QList<QByteArray> notes = TakeUnreadableNames();
    EXPECT_EQ(notes, (QList<QByteArray> {Raw("album/deep/\xC0\xEB"), Raw("album/\xFF.flac")}));
    EXPECT_TRUE(TakeUnreadableNames().isEmpty());

    const QString text = UnreadableNamesText(notes);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Имена не в кодировке UTF-8 пропущены, с ними "
                                               "ничего не сделано: 2\r\n\"")));
    EXPECT_TRUE(text.contains(P("album") + "/\\xFF.flac\""));
    EXPECT_TRUE(UnreadableNamesText({}).isEmpty());
}

TEST(UnreadableNames, LongListsNameTheFirstAndCountTheRest)
{
    QList<QByteArray> paths;
    for (char c = 'a'; c < 'a' + 13; ++c)
        paths << QByteArray("/m/") + c + '\xFF';
    const QString text = UnreadableNamesText(paths);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Имена не в кодировке UTF-8 пропущены, с ними "
                                               "ничего не сделано: 13\r\n")));
    EXPECT_TRUE(text.contains("\"/m/j\\xFF\"\r\n... и ещё 3"));
    EXPECT_FALSE(text.contains("/m/k"));
}

} // namespace
