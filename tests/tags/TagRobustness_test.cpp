// Damaged and cut-off tags must never make a reader crash or read outside
// the file: every prefix of a well-tagged file, and files with tag markers
// among random bytes, are read by all three tag readers.

#include "TagTestSupport.h"

#include "tags/TAPETag.h"
#include "tags/TID3v1.h"
#include "tags/TID3v2.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tagtest;

namespace {

void ReadWithAll(const QString &path)
{
    cq::TID3v2 v2;
    cq::TID3v1 v1;
    cq::TAPETag ape;
    v2.LoadTag(path);
    v1.LoadTag(path);
    ape.LoadTag(path);
    EXPECT_LE(v2.TagSize(), QFileInfo(path).size());
    EXPECT_LE(ape.Items().size(), 64);
}

} // namespace

TEST(TagRobustnessTest, CutOffAndGarbledFilesAreReadSafely)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mp3"));
    // A file carrying every kind of tag the readers know.
    WriteAll(path, AudioBytes(64));
    cq::TID3v2 v2;
    v2.SetTitle(QStringLiteral("Заголовок"));
    v2.SetComment(QStringLiteral("comment"));
    v2.SetLink(QStringLiteral("http://x"));
    ASSERT_TRUE(v2.StoreTag(path));
    cq::TAPETag ape;
    ape.AppendItem("Title", "t");
    ape.AppendItem("Cover", QByteArray(300, 'c'));
    ASSERT_TRUE(ape.StoreTag(path));
    cq::TID3v1 v1;
    v1.SetTitle(QString(40, QLatin1Char('x')));
    v1.SetLyrics(QStringLiteral("la"));
    ASSERT_TRUE(v1.StoreTag(path));
    const QByteArray full = ReadAll(path);
    // The ID3v2 tag is padded to 4096 bytes: its frames and the tags at the end
    // are where the cuts matter.
    for (qsizetype size = 0; size < full.size();
         size += (size < 200 || size > 4096 + 64) ? 5 : 97) {
        WriteAll(path, full.left(size));
        ReadWithAll(path);
        WriteAll(path, full.right(size));
        ReadWithAll(path);
    }

    QRandomGenerator random(20261213);
    const QByteArray markers[] = {
        "ID3\3\0\0",       "ID3\4\0\x50",          "ID3\2\0\0", "TAG",           "LYRICSBEGIN",
        "000100LYRICS200", "APETAGEX\xd0\x07\0\0", "TIT2",      "COMM\0\0\0\x05"};
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes(int(random.bounded(20, 1200)), '\0');
        for (char &c : bytes)
            c = char(random.bounded(256));
        for (int i = 0; i < 6; ++i) {
            const QByteArray &m = markers[random.bounded(int(std::size(markers)))];
            const int at = random.bounded(2)
                ? 0
                : int(random.bounded(qMax<qsizetype>(1, bytes.size() - m.size())));
            bytes.replace(at, qMin<qsizetype>(m.size(), bytes.size() - at),
                          m.left(bytes.size() - at));
        }
        WriteAll(path, bytes);
        ReadWithAll(path);
    }
}
