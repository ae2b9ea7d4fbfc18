#include "TagTestSupport.h"

#include "tags/AudioFormats.h"
#include "tags/FileDuration.h"
#include "tags/TagReading.h"
#include "tags/TagWriters.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace cq;

namespace {

// Which entry a path's type resolves to: the text after the last dot of the
// file name, ASCII letters in any case; nothing else names a known type.
TEST(AudioFormats, TypeIsTheLastExtensionOfTheFileNameInAnyLetterCase)
{
    struct Case
    {
        QString path;
        const char *type;
    } cases[] = {
        {QStringLiteral("Album/01 - Song.mp3"), "mp3"},
        {QStringLiteral("Album/01 - Song.FLAC"), "flac"},
        {QStringLiteral("x.Wv"), "wv"},
        {QStringLiteral("Disc.CUE"), "cue"},
        {QStringLiteral("a.tar.ogg"), "ogg"},
        {QStringLiteral("~01.ape"), "ape"},
        {QStringLiteral(".ogg"), "ogg"},
        // A tag rewrite's temporary file and other names that only hold a type.
        {QStringLiteral("01 - Song.ogg~"), ""},
        {QStringLiteral("song.mp3.txt"), ""},
        {QStringLiteral("Album.mp3/readme"), ""},
        {QStringLiteral("noextension"), ""},
        {QStringLiteral("a.mp"), ""},
        {QStringLiteral("a.mp33"), ""},
        {QStringLiteral("a.flac "), ""},
        // Letters outside ASCII never match, whatever their case mapping.
        {QString::fromUtf8("a.\xEF\xBD\x8Dp3"), ""}, // full-width m
        {QString::fromUtf8("a.\xEF\xAC\x82"
                           "ac"),
         ""}, // the ligature fl
    };
    for (const Case &c : cases) {
        const AudioFormat &format = AudioFormatOf(c.path);
        EXPECT_STREQ(format.extension, c.type) << c.path.toStdString();
        EXPECT_EQ(format.Known(), *c.type != '\0') << c.path.toStdString();
    }
    // An unknown type reads nothing, is timed at nothing and cannot be tagged.
    const AudioFormat &unknown = AudioFormatOf(QStringLiteral("a.aac"));
    EXPECT_TRUE(unknown.Sources().empty());
    EXPECT_EQ(unknown.writer, TagWriter::None);
    EXPECT_EQ(unknown.duration, DurationReader::None);
}

QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A PCM WAVE file of one second: 8000 Hz, mono, 8 bits.
QByteArray OneSecondWav()
{
    const QByteArray data(8000, '\x80');
    return "RIFF" + Le32(quint32(36 + data.size())) + "WAVE" + "fmt " + Le32(16) + Le16(1) + Le16(1)
        + Le32(8000) + Le32(8000) + Le16(1) + Le16(8) + "data" + Le32(quint32(data.size())) + data;
}

QByteArray Id3v1Titled(const QByteArray &title)
{
    return "TAG" + (title + QByteArray(30, '\0')).left(30) + QByteArray(94, '\0') + char(255);
}

// The readers, the writers and the durations all go by the same entry: a
// type in capitals is read, written and timed, and the same bytes under a
// temporary file's name are left alone by all three.
TEST(AudioFormats, ReadersWritersAndDurationsAgreeOnTheType)
{
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("T.Mp3"));
    tagtest::WriteAll(mp3, tagtest::AudioBytes(2000) + Id3v1Titled("Song"));
    const QString wav = dir.filePath(QStringLiteral("S.WAV"));
    tagtest::WriteAll(wav, OneSecondWav());
    const QString wv = dir.filePath(QStringLiteral("W.WV"));
    tagtest::WriteAll(wv, tagtest::AudioBytes(2000));

    EXPECT_EQ(ReadTrackTags(mp3).title, QStringLiteral("Song"));
    EXPECT_DOUBLE_EQ(FileDuration(wav), 1.0);
    TaggerFields fields;
    fields.artist = QStringLiteral("Band");
    ASSERT_TRUE(WriteAudioTags(TaggerWriteMode::Full, wv, fields, TaggerWriteOptions()));
    EXPECT_EQ(ReadTrackTags(wv).artist, QStringLiteral("Band"));

    for (const QString &path : {mp3, wav, wv}) {
        const QString leftover = path + QLatin1Char('~');
        const QByteArray bytes = tagtest::ReadAll(path);
        tagtest::WriteAll(leftover, bytes);
        EXPECT_TRUE(ReadTrackTags(leftover).title.isEmpty()) << leftover.toStdString();
        EXPECT_TRUE(ReadTrackTags(leftover).artist.isEmpty()) << leftover.toStdString();
        EXPECT_EQ(FileDuration(leftover), 0.0) << leftover.toStdString();
        EXPECT_FALSE(WriteAudioTags(TaggerWriteMode::Full, leftover, fields, TaggerWriteOptions()))
            << leftover.toStdString();
        EXPECT_EQ(tagtest::ReadAll(leftover), bytes) << leftover.toStdString();
    }
}

} // namespace
