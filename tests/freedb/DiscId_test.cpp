// The disc identifier: the arithmetic over track lengths, CUE times, album
// kinds, and whole albums of WAV tracks or a WavPack image with its sheet.

#include "freedb/DiscId.h"
#include "support/freedb/FreeDBTestFiles.h"
#include "support/ScriptedFrontend.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;
using cq::test::ScriptedFrontend;
using cq::test::WriteText;
using cq::test::WriteWav;

namespace {

// The exact texts that both the result and the frontend carry when files are missing or the album
// kind cannot be told.
const QString kMissingText = QStringLiteral(
    "Некоторые файлы не найдены, невозможно рассчитать DiscID!");
const QString kUnknownText = QStringLiteral(
    "Не удалось определить тип альбома, невозможно рассчитать DiscID!");

// Turns each length in seconds into a TOC entry through LengthToToc, keeping track order.
TTocArr TocOf(std::initializer_list<double> seconds)
{
    TTocArr toc;
    for (const double s : seconds)
        toc.push_back(LengthToToc(s));
    return toc;
}

TEST(DiscIdArithmetic, ThreeTracksOfSixtyNinetyThirtySeconds)
{
    const TTocArr toc = TocOf({60.0, 90.0, 30.0});
    // Offsets start after the 150-frame lead-in: 150, then 150 + 60*75 = 4650, then 4650 + 90*75 =
    // 11400. The lead-out adds 30*75 to reach 13650.
    EXPECT_EQ(TrackOffsets(toc), (std::vector<qint64> {150, 4650, 11400}));
    EXPECT_EQ(LeadOutOffset(toc), 13650);
    std::uint32_t t = 0;
    // Start seconds 2, 62 and 152 give digit sums 2 + 8 + 8 = 18 = 0x12. Then t = 13650/75 - 2 =
    // 180 = 0xb4, and there are 3 tracks, so the id reads 12, 00b4, 03.
    EXPECT_EQ(DiscIdText(DiscIdOf(toc, &t)), "1200b403");
    EXPECT_EQ(t, 180u);
}

TEST(DiscIdArithmetic, IdentifierFields)
{
    // Leading zeros are kept; n wraps at 255; frames carry into the offsets.
    EXPECT_EQ(DiscIdText(0x0000b401), "0000b401");
    // The text is always eight lowercase hex digits for a 32-bit value.
    EXPECT_EQ(DiscIdText(0xffffffffu), "ffffffff");

    struct Case
    {
        const char *what;
        std::vector<double> lengths;
        const char *id;
        std::uint32_t t;
    } const cases[] = {
        {"one track of 10 s", {10.0}, "02000a01", 10},
        // Lead-out 150 + 1575 + 38 = 1763 (second 23): t = 21, n = 2.
        {"frames in a length", {21.0 + 38.0 / 75}, "02001501", 21},
        // Starts at seconds 2 and 23: n = 2 + 5.
        {"two tracks with frames", {21.0 + 38.0 / 75, 40.0}, "07003d02", 61},
        // A track of length 0 starts where the next one does.
        {"a zero-length track", {60.0, 0.0, 30.0}, "12005a03", 90},
    };
    // In the zero-length case the starts are 150, 4650 and 4650 (seconds 2, 62, 62), so n = 2 + 8
    // + 8 = 18, and t = 6900/75 - 2 = 90.
    for (const Case &c : cases) {
        // SCOPED_TRACE names the failing case in each failure message.
        SCOPED_TRACE(c.what);
        TTocArr toc;
        for (const double s : c.lengths)
            toc.push_back(LengthToToc(s));
        std::uint32_t t = 0;
        EXPECT_EQ(DiscIdText(DiscIdOf(toc, &t)), c.id);
        EXPECT_EQ(t, c.t);
    }

    // 99 tracks of 3 minutes: the digit sums pass 255 and wrap.
    TTocArr many(99, TTocEntry {180, 0});
    std::uint32_t n = 0;
    // Recomputes n independently as the digit sum of each track's start second, over all 99
    // tracks.
    for (const qint64 offset : TrackOffsets(many))
        for (qint64 s = offset / 75; s > 0; s /= 10)
            n += std::uint32_t(s % 10);
    // Guards that the sum really passes 255, so the wrap below is exercised.
    ASSERT_GT(n, 255u);
    // The top byte is n modulo 255, not 256.
    EXPECT_EQ(DiscIdOf(many) >> 24, n % 255);
    // The low byte is the track count.
    EXPECT_EQ(DiscIdOf(many) & 0xff, 99u);
}

TEST(DiscIdArithmetic, LengthsBecomeSecondsAndFrames)
{
    struct Case
    {
        double seconds;
        TTocEntry toc;
    } const cases[] = {
        {60.0, {60, 0}},
        {205.0 + 37.0 / 75, {205, 37}},
        {1.2, {1, 15}},
        {59.9999, {59, 75}}, // just below a second rounds to 75 frames, not into the seconds
        {0.0, {0, 0}},
        {-3.5, {0, 0}}, // never a wrapped unsigned length
    };
    // For 1.2 s, the fraction 0.2 * 75 gives 15 frames, with 1 whole second.
    for (const Case &c : cases)
        EXPECT_EQ(LengthToToc(c.seconds), c.toc) << c.seconds;
}

TEST(DiscIdCue, TimesAndTrackStarts)
{
    // Minutes, seconds and frames: 3*60 + 25 seconds plus 37/75 of a second.
    EXPECT_DOUBLE_EQ(CueTimeSeconds("03:25:37"), 205.0 + 37.0 / 75);
    EXPECT_DOUBLE_EQ(CueTimeSeconds("00:00:00"), 0.0);
    EXPECT_DOUBLE_EQ(CueTimeSeconds("xx:10:00"), 10.0);    // a field that is no number counts 0
    EXPECT_DOUBLE_EQ(CueTimeSeconds("100:00:00"), 6000.0); // images over 99 minutes

    // A title with TRACK in capitals: the INDEX 01 lines decide.
    const QStringList sheet {
        "TITLE \"TRACK LISTING\"", "FILE \"image.wv\" WAVE", "  TRACK 01 AUDIO",
        "    INDEX 01 00:00:00",   "  TRACK 02 AUDIO",       "    INDEX 00 00:58:00",
        "    INDEX 01 01:00:00",   "  TRACK 03 AUDIO",       "    INDEX 01 02:30:00",
    };
    int trackLines = 0;
    // The title also contains TRACK, so four lines count toward trackLines. The starts come only
    // from INDEX 01 lines, so INDEX 00 at 00:58:00 is ignored.
    EXPECT_EQ(CueTrackStarts(sheet, &trackLines), (std::vector<double> {0.0, 60.0, 150.0}));
    EXPECT_EQ(trackLines, 4);

    // Each length runs to the next start, and the last runs to the image length: 60 - 0, 150 - 60,
    // 180 - 150.
    EXPECT_EQ(ImageTrackLengths({0.0, 60.0, 150.0}, 180.0),
              (std::vector<double> {60.0, 90.0, 30.0}));
    // An image shorter than its sheet, or unreadable (0 s): no negative lengths.
    EXPECT_EQ(ImageTrackLengths({0.0, 60.0}, 0.0), (std::vector<double> {60.0, 0.0}));
    // The starts are out of order: 5 - 10 clamps to 0, and the last track runs 20 - 5 = 15.
    EXPECT_EQ(ImageTrackLengths({10.0, 5.0}, 20.0), (std::vector<double> {0.0, 15.0}));
}

// Each test gets its own temporary folder. m_frontend is shared across calls within one test, so
// its entries accumulate.
class DiscIdAlbumTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    QStringList Paths(const QStringList &names) const
    {
        QStringList out;
        for (const QString &n : names)
            out << Path(n);
        return out;
    }
    void Touch(const QStringList &names)
    {
        for (const QString &n : names)
            WriteText(Path(n), "x");
    }

    QTemporaryDir m_tmp;
    QDir m_dir {m_tmp.path()};
    ScriptedFrontend m_frontend;
};

TEST_F(DiscIdAlbumTest, AlbumKinds)
{
    // The files hold only a placeholder byte; the expected kinds show that classification needs no
    // valid audio.
    Touch({"a.mp3", "b.mp3", "image.wv", "x.mpc"});
    // The sheets differ in name and in extension case; .CUE counts as a sheet just as .cue does.
    for (const char *sheet : {"c.cue", "sheet.CUE", "other.cue"})
        WriteText(Path(sheet),
                  "FILE \"image.wv\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    struct Case
    {
        const char *what;
        QStringList files;
        AlbumKind kind;
        QString message;
    } const cases[] = {
        {"nothing listed", {}, AlbumKind::None, ""},
        {"separate tracks", {"a.mp3", "b.mp3", "x.mpc"}, AlbumKind::Tracks, ""},
        {"image and sheet", {"sheet.CUE", "image.wv"}, AlbumKind::Image, ""},
        {"image and two sheets", {"c.cue", "image.wv", "other.cue"}, AlbumKind::Image, ""},
        {"tracks beside a sheet", {"a.mp3", "b.mp3", "c.cue"}, AlbumKind::Unknown, kUnknownText},
        {"sheets alone", {"c.cue", "other.cue"}, AlbumKind::Unknown, kUnknownText},
        {"a file gone", {"a.mp3", "gone.mp3"}, AlbumKind::Missing, kMissingText},
        {"a sheet gone", {"gone.cue", "image.wv"}, AlbumKind::Missing, kMissingText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh frontend for each case, so each case's message count stands alone.
        ScriptedFrontend fe;
        const DiscIdResult r = ComputeDiscId(Paths(c.files), &fe);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.message, c.message);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(fe.Entries().empty());
        } else {
            // A failed case shows exactly one message line, yields no TOC and gives an empty query
            // text.
            EXPECT_EQ(fe.Lines(), QStringList {"Сообщение: " + c.message});
            EXPECT_FALSE(r.HasToc());
            EXPECT_EQ(CddbQueryText(r), "");
        }
    }
}

TEST_F(DiscIdAlbumTest, SeparateTracksTakeTheirDurations)
{
    WriteWav(Path("01.wav"), 60);
    WriteWav(Path("02.wav"), 90);
    WriteWav(Path("03.wav"), 30);
    const DiscIdResult r = ComputeDiscId(Paths({"01.wav", "02.wav", "03.wav"}), &m_frontend);
    ASSERT_EQ(r.kind, AlbumKind::Tracks);
    EXPECT_EQ(r.discId, "1200b403");
    EXPECT_EQ(r.trackCount, 3);
    EXPECT_EQ(r.totalSeconds, 180u);
    EXPECT_EQ(r.fileSeconds, (std::vector<double> {60.0, 90.0, 30.0}));
    // Query text: the id, the track count, each offset, then the total seconds.
    EXPECT_EQ(CddbQueryText(r), "1200b403+3+150+4650+11400+180");
    EXPECT_TRUE(m_frontend.Entries().empty());

    // A Musepack track has no duration reader: it counts with length 0.
    WriteText(Path("02.mpc"), "MP+ not really audio");
    // 02.mpc holds no audio, and its zero entry makes the TOC match the zero-length arithmetic
    // case, with starts 150, 4650 and 4650.
    const DiscIdResult mpc = ComputeDiscId(Paths({"01.wav", "02.mpc", "03.wav"}), &m_frontend);
    EXPECT_EQ(mpc.toc[1], TTocEntry {});
    EXPECT_EQ(mpc.discId, "12005a03");
    EXPECT_EQ(CddbQueryText(mpc), "12005a03+3+150+4650+4650+90");
}

TEST_F(DiscIdAlbumTest, ImageTakesItsSheetAndDuration)
{
    WriteWav(Path("image.wav"), 180);
    QProcess wavpack;
    // Needs the external wavpack program; the test stops here if it is absent or exits nonzero.
    wavpack.start("wavpack", {"-q", "-y", Path("image.wav"), "-o", Path("image.wv")});
    ASSERT_TRUE(wavpack.waitForFinished(60000) && wavpack.exitCode() == 0)
        << wavpack.readAllStandardError().toStdString();
    // Removing the WAV leaves the image as the only audio in the folder.
    ASSERT_TRUE(QFile::remove(Path("image.wav")));

    WriteText(Path("image.cue"),
              "PERFORMER \"Band\"\r\n"
              "TITLE \"TRACK LISTING\"\r\n"
              "FILE \"image.wv\" WAVE\r\n"
              "  TRACK 01 AUDIO\r\n"
              "    INDEX 01 00:00:00\r\n"
              "  TRACK 02 AUDIO\r\n"
              "    INDEX 01 01:00:00\r\n"
              "  TRACK 03 AUDIO\r\n"
              "    INDEX 01 02:30:00\r\n");
    // The image first: the sheet after it is taken.
    for (const QStringList &order :
         {QStringList {"image.cue", "image.wv"}, QStringList {"image.wv", "image.cue"}}) {
        // Either listing order gives the same three-track id as the 60/90/30 s arithmetic.
        const DiscIdResult r = ComputeDiscId(Paths(order), &m_frontend);
        ASSERT_EQ(r.kind, AlbumKind::Image);
        EXPECT_EQ(r.discId, "1200b403");
        EXPECT_EQ(r.trackCount, 3);
        // An image reports no per-file durations.
        EXPECT_TRUE(r.fileSeconds.empty());
    }

    // The sheet before the image wins over one after it.
    WriteText(Path("a.cue"),
              "FILE \"image.wv\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    // a.cue lists one track, so the whole 180 s image becomes a single track.
    const DiscIdResult before = ComputeDiscId(Paths({"a.cue", "image.wv", "image.cue"}),
                                              &m_frontend);
    EXPECT_EQ(before.trackCount, 1);
    EXPECT_EQ(before.discId, DiscIdText(DiscIdOf(TocOf({180.0}))));

    // A sheet without any INDEX 01 line has no tracks to look up.
    WriteText(Path("empty.cue"), "FILE \"image.wv\" WAVE\r\n");
    const DiscIdResult none = ComputeDiscId(Paths({"empty.cue", "image.wv"}), &m_frontend);
    EXPECT_EQ(none.kind, AlbumKind::Unknown);
    EXPECT_FALSE(none.HasToc());
    EXPECT_EQ(none.message, kUnknownText);
    // The earlier successful calls added nothing, so this failure's message is the frontend's only
    // entry.
    EXPECT_TRUE(m_frontend.Entries().size() == 1);
}

} // namespace
