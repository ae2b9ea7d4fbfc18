// Inputs the fuzz programs found to crash, hang or overflow a reader, kept as
// small files built here. Each case states what a sound reader does with it.

#include "TagTestSupport.h"
#include "tags/FileDuration.h"
#include "tags/TMonkey.h"
#include "tags/TagFile.h"
#include "tags/TWAVPackfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace cq;

namespace {

QByteArray Le32(quint32 v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

QByteArray Le16(quint16 v)
{
    return Le32(v).left(2);
}

// Runs a read on a thread of its own and fails the test when it has not
// returned within a few seconds (a reader that loops forever on a count); the
// stuck thread is left behind so that the other tests still run.
template<class F> void ReturnsInTime(F read)
{
    auto task = std::make_shared<std::packaged_task<void()>>(std::move(read));
    std::future<void> done = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the reader did not return";
    done.get();
}

class FuzzFindingsTest : public ::testing::Test
{
protected:
    QString File(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("input"));
        tagtest::WriteAll(path, bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

// A RIFF chunk whose size is 8 short of 2^32 used to wrap the step to the
// next chunk to zero, so the chunk walk never ended.
TEST_F(FuzzFindingsTest, WavPackChunkSizeNearFourGigabytesEndsTheWalk)
{
    for (quint32 chunkSize : {0xFFFFFFF8u, 0xFFFFFFFFu, 0xFFFFFFF7u}) {
        QByteArray bytes = "RIFF" + Le32(100) + "WAVE";
        bytes += "fmt " + Le32(chunkSize) + QByteArray(16, '\xff');
        const QString path = File(bytes);
        auto wv = std::make_shared<TWAVPackfile>();
        auto read = std::make_shared<bool>(true);
        ReturnsInTime([path, wv, read] { *read = wv->LoadStream(path); });
        EXPECT_FALSE(*read) << chunkSize;
        EXPECT_EQ(wv->Duration(), 0.0) << chunkSize;
    }
}

// A 3.98+ header with frame counts near 2^32 overflowed the sample count.
// Counts that cannot be samples give no duration; real ones still do.
TEST_F(FuzzFindingsTest, MonkeySampleCountOfHugeFrameCounts)
{
    struct Case
    {
        quint32 blocksPerFrame, finalBlocks, totalFrames;
        qint64 samples;
    } const cases[] = {
        {0xCCCCCCCCu, 0xCCCCCCCCu, 0xCCCCCCCCu, 0},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {73728, 100, 0xFFFFFFFFu, qint64(0xFFFFFFFEu) * 73728 + 100},
        {73728, 1000, 11, 10 * 73728 + 1000},
    };
    for (const Case &c : cases) {
        QByteArray descriptor = "MAC " + Le16(3990) + Le16(0) + Le32(52) + Le32(24);
        descriptor += QByteArray(52 - descriptor.size(), '\0');
        QByteArray header = Le16(2000) + Le16(0) + Le32(c.blocksPerFrame) + Le32(c.finalBlocks)
            + Le32(c.totalFrames) + Le16(16) + Le16(2) + Le32(44100);
        TMonkey monkey;
        ASSERT_TRUE(monkey.LoadStream(File(descriptor + header + QByteArray(64, '\0'))));
        EXPECT_EQ(monkey.TotalSamples(), c.samples) << c.totalFrames << " frames";
        EXPECT_GE(monkey.Duration(), 0.0);
    }
}

// Sizes read from a file reach ReadAt unchecked in places; a count far past
// the end of the file is a short read, not an allocation of that count.
TEST_F(FuzzFindingsTest, ReadAtPastTheEndAllocatesNothingOfTheCount)
{
    QFile file(File("0123456789"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray out;
    EXPECT_FALSE(ReadAt(file, 4, qint64(1) << 40, out)); // a terabyte
    EXPECT_EQ(out, "456789");
    EXPECT_FALSE(ReadAt(file, 20, 4, out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(ReadAt(file, 6, 4, out));
    EXPECT_EQ(out, "6789");
}

// Two frame headers one frame apart inside an ID3v1 tag made a "first frame"
// past the end of the audio, and the duration came out negative. A first
// frame at or past the tags at the end means no audio; one before them still
// counts up to them.
TEST_F(FuzzFindingsTest, MpegFrameInsideTheTrailingTagGivesNoNegativeDuration)
{
    // MPEG-2.5 Layer III, 8 kbit/s, 8000 Hz, mono: 72-byte frames.
    const QByteArray header("\xFF\xE3\x18\xC4", 4);
    const QByteArray frame = header + QByteArray(68, '\0');
    QByteArray tagWithFrames = "TAG" + QByteArray(125, '\0');
    tagWithFrames.replace(3, 4, header).replace(75, 4, header);
    const QByteArray plainTag = "TAG" + QByteArray(125, '\0');
    struct Case
    {
        const char *name;
        QByteArray bytes;
        double seconds;
    } const cases[] = {
        {"the finding",
         tagtest::ReadAll(
             QStringLiteral(CQ_SOURCE_DIR "/tests/fuzz/findings/mpeg-frame-inside-id3v1")),
         0.0},
        {"silence, then the tag", QByteArray(60, '\0') + tagWithFrames, 0.0},
        {"two frames, then a tag", frame + frame + plainTag, 144 * 8 / 8000.0},
    };
    for (const Case &c : cases) {
        const QString path = m_dir.filePath(QStringLiteral("input.mp3"));
        tagtest::WriteAll(path, c.bytes);
        EXPECT_DOUBLE_EQ(FileDuration(path), c.seconds) << c.name;
    }
}
