/*
 * Checks PaginateOggPackets, which lays packets out as Ogg pages. Each case gives packet sizes and
 * the pages expected: segment count, continuation flag, and whether a packet ends on the page.
 * Each produced page is also checked for version, granule position, serial, running sequence
 * number and checksum. The packets are then gathered again from the lacing values and compared
 * with the input.
 */
#include "OggTestSupport.h"

#include "tags/OggPage.h"
#include "tags/OggPagination.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace cq;

namespace {

// Packets of the given sizes, each byte telling its packet and place apart.
QList<QByteArray> PacketsOf(const QList<int> &sizes)
{
    // Byte i of packet p is p*31+i*7, truncated to a byte. A packet put back from the wrong place
    // or in the wrong order would differ from the input.
    QList<QByteArray> packets;
    for (int p = 0; p < sizes.size(); ++p) {
        QByteArray packet(sizes[p], '\0');
        for (int i = 0; i < packet.size(); ++i)
            packet[i] = char(p * 31 + i * 7);
        packets.append(packet);
    }
    return packets;
}

// Lacing: a packet of n bytes takes n/255 segments of 255 and one final segment below 255, which
// may be 0. So 3000 bytes take 11 segments of 255 plus 195, 12 segments in all. 70000 bytes take
// 274 segments plus one of 130, 275 in all: 255 on the first page, 20 on the second. A page holds
// at most 255 segments.
TEST(OggPaginationTest, LaysPacketsOutOnPagesOfUpTo255Segments)
{
    // A page as expected: its lacing values, whether it continues a packet,
    // whether a packet ends on it.
    struct Page
    {
        int segments;
        bool continued;
        bool packetEnds;
    };
    struct Case
    {
        QList<int> sizes;
        QList<Page> pages;
    } cases[] = {
        {{0}, {{1, false, true}}},
        {{255}, {{2, false, true}}}, // 255 and the 0 that ends it
        {{100, 3000}, {{1 + 12, false, true}}},
        {{255 * 254 + 254}, {{255, false, true}}}, // fills a page exactly
        {{255 * 254 + 254, 10}, {{255, false, true}, {1, false, true}}},
        {{255 * 255}, {{255, false, false}, {1, true, true}}}, // its last 0 on a page of its own
        {{70000, 3000}, {{255, false, false}, {20 + 12, true, true}}},
        {{10, 200000, 3000},
         {{255, false, true}, {255, true, false}, {255, true, false}, {21 + 12, true, true}}},
    };
    constexpr quint32 kSerial = 0x1234ABCD;
    constexpr quint32 kFirstSequence = 1;
    for (const Case &c : cases) {
        const QList<QByteArray> packets = PacketsOf(c.sizes);
        int count = 0;
        // count receives the number of pages written. The test checks it against the pages that
        // PagesOf finds.
        const QByteArray bytes = PaginateOggPackets(packets, kSerial, kFirstSequence, 0, &count);
        const QList<QByteArray> pages = oggtest::PagesOf(bytes);
        ASSERT_EQ(pages.size(), c.pages.size()) << c.sizes.first();
        EXPECT_EQ(count, pages.size());
        // The pages joined must be exactly the output, with nothing before, between or after them.
        EXPECT_EQ(pages.join(), bytes);

        // A segment below 255 closes the current packet, so gathered always ends with an open,
        // empty entry. A packet split over pages keeps growing the same entry.
        QList<QByteArray> gathered {QByteArray()};
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QByteArray &page = pages[i];
            const int segments = uchar(page[26]);
            EXPECT_EQ(segments, c.pages[i].segments) << "page " << i;
            // Byte 4 is the stream structure version, which must be 0. In byte 5, flag 1 marks a
            // page that starts with the rest of a packet.
            EXPECT_EQ(page[4], '\0');
            EXPECT_EQ(page[5], c.pages[i].continued ? '\x01' : '\0') << "page " << i;
            EXPECT_EQ(qFromLittleEndian<quint64>(page.constData() + 6),
                      c.pages[i].packetEnds ? 0 : OggPageHeader::kNoGranule)
                << "page " << i;
            EXPECT_EQ(qFromLittleEndian<quint32>(page.constData() + 14), kSerial);
            EXPECT_EQ(qFromLittleEndian<quint32>(page.constData() + 18), kFirstSequence + i);
            EXPECT_EQ(OggPageChecksum(page.left(27 + segments), page.mid(27 + segments)),
                      qFromLittleEndian<quint32>(page.constData() + 22));
            qsizetype at = 27 + segments;
            for (int s = 0; s < segments; ++s) {
                const int size = uchar(page[27 + s]);
                gathered.last() += page.mid(at, size);
                at += size;
                if (size < 255)
                    gathered.append(QByteArray());
            }
        }
        // The open entry left after the last page must be empty, so the last segment closed a
        // packet and none is left half written.
        EXPECT_TRUE(gathered.takeLast().isEmpty()); // the last page ends a packet
        EXPECT_EQ(gathered, packets);
    }
}

} // namespace
