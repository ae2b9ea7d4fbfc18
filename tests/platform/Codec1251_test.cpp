// The Windows-1251 codec against an independent table (Python's cp1251), and
// its round trip over every defined byte.

#include "PlatformTestSupport.h"
#include "platform/Codec1251.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace cq;

namespace {

// Every byte value 0 to 255 in order, so each index equals its byte.
QByteArray AllBytes()
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    return all;
}

TEST(Codec1251, MatchesAnIndependentTableForEveryByte)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python))
        GTEST_SKIP() << "no python3 for the reference table";
    QProcess p;
    // The script prints 256 four-digit hex code points separated by spaces; byte 0x98 is written
    // as U+FFFD, the value DecodeCp1251 gives it, instead of being decoded.
    p.start(python,
            {QStringLiteral("-c"),
             QStringLiteral("import sys; sys.stdout.write(' '.join("
                            "'%04X' % (ord(bytes([b]).decode('cp1251')) if b != 0x98 else 0xFFFD)"
                            " for b in range(256)))")});
    // Waits up to 20 seconds for the interpreter to finish.
    ASSERT_TRUE(p.waitForFinished(20000));
    const QList<QByteArray> reference = p.readAllStandardOutput().split(' ');
    ASSERT_EQ(reference.size(), 256);
    const QString decoded = DecodeCp1251(AllBytes());
    ASSERT_EQ(decoded.size(), 256);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(decoded[b].unicode(), reference[b].toUShort(nullptr, 16)) << "byte " << b;
}

TEST(Codec1251, RoundTripsEveryDefinedByte)
{
    QByteArray defined = AllBytes();
    // 0x98 decodes to U+FFFD, which encodes as '?', so it cannot round trip and is left out,
    // leaving 255 bytes.
    defined.remove(0x98, 1);
    ASSERT_EQ(defined.size(), 255);
    const QString text = DecodeCp1251(defined);
    EXPECT_TRUE(IsCp1251Encodable(text));
    EXPECT_EQ(EncodeCp1251(text), defined);
    // No two bytes share a character.
    EXPECT_EQ(QSet<QChar>(text.begin(), text.end()).size(), 255);
}

TEST(Codec1251, UndefinedAndForeignCharacters)
{
    EXPECT_EQ(DecodeCp1251(QByteArray("\x98", 1)), QString(QChar(0xFFFD)));
    EXPECT_EQ(EncodeCp1251(QString(QChar(0xFFFD))), QByteArray("?"));
    // Characters the code page lacks become one '?' each, a pair of surrogates included.
    const QString foreign = QString::fromUtf8(
        "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5z"); // a ä € 🎵 z
    // ä and the emoji's surrogate pair each give a single '?', while € has a byte of its own.
    EXPECT_EQ(EncodeCp1251(foreign), QByteArray("a?\x88?z"));
    EXPECT_FALSE(IsCp1251Encodable(foreign));
    EXPECT_EQ(EncodeCp1251(QString::fromUtf8("Ёлка №5")),
              QByteArray("\xA8\xEB\xEA\xE0 \xB9"
                         "5"));
    EXPECT_TRUE(DecodeCp1251(QByteArray()).isEmpty());
}

} // namespace
