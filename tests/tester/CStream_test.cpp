#include "CStream.h"
#include "Fixtures.h"

#include <gtest/gtest.h>

using tonvik::CStream;

namespace {

class CStreamTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        CStream::SetPreloading(GetParam());
        m_dir = fixtures::ScratchDir(QStringLiteral("stream"));
        QByteArray data;
        for (int i = 0; i < 200000; ++i)
            data.append(char(i * 7));
        m_content = data;
        m_path = m_dir + QStringLiteral("/data.bin");
        fixtures::WriteAll(m_path, data);
    }
    void TearDown() override { CStream::SetPreloading(false); }

    QString m_dir;
    QString m_path;
    QByteArray m_content;
};

TEST_P(CStreamTest, ReadsSeeksAndStopsAtTheEnd)
{
    CStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    // Preloading covers files larger than one 64 KiB piece.
    EXPECT_EQ(stream.IsPreloaded(), GetParam());
    EXPECT_EQ(stream.Size(), m_content.size());

    char buf[16];
    ASSERT_EQ(stream.Read(buf, 16), 16);
    EXPECT_EQ(QByteArray(buf, 16), m_content.left(16));
    EXPECT_EQ(stream.Tell(), 16);

    ASSERT_TRUE(stream.Seek(-10, SEEK_END));
    EXPECT_EQ(stream.Tell(), m_content.size() - 10);
    EXPECT_FALSE(stream.Eof());
    EXPECT_EQ(stream.Read(buf, 16), 10);
    EXPECT_EQ(QByteArray(buf, 10), m_content.right(10));
    EXPECT_TRUE(stream.Eof());
    EXPECT_EQ(stream.Read(buf, 16), 0);

    ASSERT_TRUE(stream.Seek(70000));
    ASSERT_TRUE(stream.Seek(-4, SEEK_CUR));
    EXPECT_FALSE(stream.Eof());
    ASSERT_EQ(stream.Read(buf, 4), 4);
    EXPECT_EQ(QByteArray(buf, 4), m_content.mid(69996, 4));

    EXPECT_FALSE(stream.Seek(-1));
    EXPECT_EQ(stream.Tell(), 70000);
}

TEST_P(CStreamTest, MissingFileDoesNotOpen)
{
    CStream stream;
    EXPECT_FALSE(stream.Open(m_dir + QStringLiteral("/missing.bin")));
    EXPECT_FALSE(stream.IsOpen());
    char buf[4];
    EXPECT_EQ(stream.Read(buf, 4), 0);
}

TEST_P(CStreamTest, EmptyFileOpensWithoutCopy)
{
    const QString empty = m_dir + QStringLiteral("/empty.bin");
    fixtures::WriteAll(empty, QByteArray());
    CStream stream;
    ASSERT_TRUE(stream.Open(empty));
    EXPECT_FALSE(stream.IsPreloaded());
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_TRUE(stream.Eof());
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, CStreamTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Preloaded" : "FromFile"; });

TEST(CStreamMemoryTest, SeekPastTheEndFailsAndKeepsThePosition)
{
    const QString dir = fixtures::ScratchDir(QStringLiteral("stream_past"));
    const QString path = dir + QStringLiteral("/small.bin");
    fixtures::WriteAll(path, QByteArray(100, 'x'));
    CStream::SetPreloading(true);
    CStream memory;
    ASSERT_TRUE(memory.Open(path));
    CStream::SetPreloading(false);
    ASSERT_TRUE(memory.IsPreloaded());
    EXPECT_TRUE(memory.Seek(100));
    EXPECT_FALSE(memory.Seek(101));
    EXPECT_EQ(memory.Tell(), 100);
}

} // namespace
