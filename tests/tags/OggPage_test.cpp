/*
 * Checks two checksum shortcuts against a plain computation. OggCrcZeros has to extend a running
 * checksum exactly as that many zero bytes would. OggChecksumForSequence has to give, from a page
 * header alone, the checksum the page would have under another sequence number. The second test
 * reads the headers of an oggenc file with ReadOggPageHeader and uses PagesOf only to know each
 * page's bytes and where the next page starts.
 */
#include "AudioFixtures.h"
#include "OggTestSupport.h"
#include "TagTestSupport.h"

#include "tags/OggCrc.h"
#include "tags/OggPage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;

namespace {

TEST(OggCrcTest, ZerosContinueTheChecksumAsZeroBytesWould)
{
    // Starting values include 0 and values with the top bit set. Lengths include 0, odd sizes and
    // sizes above 65536, so any split of the zeros into blocks gets exercised.
    for (quint32 start : {0u, 1u, 0x80000000u, 0xDEADBEEFu}) {
        for (qint64 count : {0, 1, 3, 255, 4096, 65307, 100003}) {
            const QByteArray zeros(count, '\0');
            EXPECT_EQ(OggCrcZeros(start, count), OggCrc(zeros.constData(), count, start))
                << start << " " << count;
        }
    }
}

// The checksum for a new sequence number, worked out without the page's
// data, is the one computed anew over the whole page; a page whose checksum
// was wrong stays wrong by as much.
TEST(OggPageTest, ChecksumForANewSequenceNumberWithoutReadingTheData)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ogg"));
    audiotest::MakeAudio(path, QStringLiteral(".ogg"));
    const QList<QByteArray> pages = oggtest::PagesOf(tagtest::ReadAll(path));
    ASSERT_GT(pages.size(), 3);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    qint64 pos = 0;
    // pos moves on by the byte size of each page as PagesOf cut it, so every ReadOggPageHeader
    // call starts at the next page's capture pattern.
    for (const QByteArray &bytes : pages) {
        OggPageHeader page;
        ASSERT_TRUE(ReadOggPageHeader(file, pos, page));
        pos += bytes.size();
        const QByteArray data = bytes.mid(page.HeaderSize());
        QByteArray damaged = data;
        // One bit flipped in the middle of the data makes a page whose stored checksum no longer
        // matches.
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x10);
        // oldError is how far the stored checksum is from the checksum of the damaged data. For
        // inputs of equal length, a CRC's XOR difference depends only on the XOR difference of the
        // bytes, so after a renumbering the gap must stay the same.
        const quint32 oldError = page.checksum ^ OggPageChecksum(page.Serialise(0), damaged);
        // The sequence numbers include one that wraps past the largest 32-bit value and one far
        // from the page's own.
        for (quint32 sequence : {page.sequence + 1, page.sequence - 1, 0xFFFFFFFFu, 77777u}) {
            OggPageHeader moved = page;
            moved.sequence = sequence;
            const quint32 checksum = OggChecksumForSequence(page, sequence);
            EXPECT_EQ(checksum, OggPageChecksum(moved.Serialise(0), data)) << page.sequence;
            EXPECT_EQ(checksum ^ OggPageChecksum(moved.Serialise(0), damaged), oldError);
        }
    }
}

} // namespace
