/*
 * Collects the six shown track fields (artist, album, year, number, title, genre) for a file. It
 * reads the tag sources listed for the file's extension in order, and each source fills only the
 * fields still empty; reading stops once all six are filled. CleanTrackTags then normalises the
 * texts and the track number. ApeShownText decodes an APE item's shown bytes as UTF-8, and
 * SummariseTrackTags reduces many tracks to album-wide values, using marker strings where the
 * tracks differ.
 */
#include "tags/TagReading.h"

#include "naming/StringUtils.h"
#include "tags/AudioFormats.h"
#include "tags/TAPETag.h"
#include "tags/TFLACfile.h"
#include "tags/TID3v1.h"
#include "tags/TID3v2.h"
#include "tags/TOggVorbis.h"
#include "tags/TWMAfile.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace cq {

namespace {

QString Number(int value)
{
    return QString::number(value);
}

// Fills the empty fields of info from values; a number "0" counts as empty
// where zeroIsEmpty says so. True when all six are filled.
bool Fill(TTagTrackInfo &info, const TTagTrackInfo &values, bool zeroIsEmpty)
{
    // Member pointers let one loop body treat all six fields alike.
    QString TTagTrackInfo::*const fields[] = {&TTagTrackInfo::artist, &TTagTrackInfo::album,
                                              &TTagTrackInfo::year,   &TTagTrackInfo::number,
                                              &TTagTrackInfo::title,  &TTagTrackInfo::genre};
    bool full = true;
    for (QString TTagTrackInfo::*field : fields) {
        QString &target = info.*field;
        const QString &value = values.*field;
        // Only the number field can count "0" as empty. Example: an Ogg file without a track gives
        // "0", which leaves the number open for a later source.
        const bool empty = value.isEmpty()
            || (zeroIsEmpty && field == &TTagTrackInfo::number && value == QLatin1String("0"));
        if (target.isEmpty() && !empty)
            target = value;
        // Full means every target is non-empty after this pass, whether filled now or before.
        full = full && !target.isEmpty();
    }
    return full;
}

// The six values of one source; false when it holds none.
bool ReadSource(TagSource source, const QString &path, TTagTrackInfo &values)
{
    // Each case returns false when loading fails or the tag is absent, so Fill is skipped and the
    // caller moves on to the next source.
    switch (source) {
    case TagSource::Ape: {
        TAPETag ape;
        if (!ape.LoadTag(path) || !ape.Exists())
            return false;
        values = {ApeShownText(ape, "Artist"), ApeShownText(ape, "Album"),
                  ApeShownText(ape, "Year"),   ApeShownText(ape, "Track"),
                  ApeShownText(ape, "Title"),  ApeShownText(ape, "Genre")};
        return true;
    }
    case TagSource::Flac: {
        TFLACfile flac;
        if (!flac.LoadTag(path))
            return false;
        values = {flac.FieldValue(TFLACfile::Artist), flac.FieldValue(TFLACfile::Album),
                  flac.FieldValue(TFLACfile::Date),   flac.FieldValue(TFLACfile::TrackNumber),
                  flac.FieldValue(TFLACfile::Title),  flac.FieldValue(TFLACfile::Genre)};
        return true;
    }
    case TagSource::Ogg: {
        TOggVorbis ogg;
        if (!ogg.LoadTag(path) || !ogg.IsValid())
            return false;
        values = {ogg.Artist(),        ogg.Album(), ogg.Date(),
                  Number(ogg.Track()), ogg.Title(), ogg.Genre()};
        return true;
    }
    case TagSource::Wma: {
        TWMAfile wma;
        if (!wma.LoadTag(path) || !wma.Exists())
            return false;
        values = {wma.Artist(),        wma.Album(), wma.Year(),
                  Number(wma.Track()), wma.Title(), wma.Genre()};
        return true;
    }
    case TagSource::Id3v2: {
        TID3v2 id3;
        if (!id3.LoadTag(path) || !id3.Exists())
            return false;
        values = {id3.Artist(), id3.Album(), id3.Year(), id3.Track(), id3.Title(), id3.Genre()};
        return true;
    }
    case TagSource::Id3v1: {
        TID3v1 id3;
        if (!id3.LoadTag(path) || !id3.Exists())
            return false;
        values = {id3.Artist(),        id3.Album(), id3.Year(),
                  Number(id3.Track()), id3.Title(), id3.GenreName()};
        return true;
    }
    case TagSource::CueSheet: return false; // sheets are read by the file operations
    }
    // Reached only for a value outside the listed sources.
    return false;
}

// Sources that store the track as a number give "0" for none.
bool ZeroNumberIsEmpty(TagSource source)
{
    // These sources pass their track through Number(int), so a missing track comes out as "0".
    return source == TagSource::Ogg || source == TagSource::Wma || source == TagSource::Id3v1;
}

} // namespace

QString ApeShownText(const TAPETag &tag, const char *name)
{
    const TAPEItem *item = tag.FindItem(name);
    if (!item)
        return QString();
    QByteArray bytes = item->value;
    // A stored value longer than the shown one means the shown bytes were cut. The walk back
    // passes continuation bytes (10xxxxxx) to the last lead byte. Example: bytes ending in E2 82
    // need 3 bytes from the lead 0xE2 but hold only 2, so the value is cut before E2.
    if (item->stored.size() > bytes.size()) {
        // The display limit may cut a character in two: its lead bytes go.
        qsizetype start = bytes.size();
        while (start > 0 && (uchar(bytes.at(start - 1)) & 0xC0) == 0x80)
            --start;
        if (start > 0 && uchar(bytes.at(start - 1)) >= 0xC0) {
            const uchar lead = uchar(bytes.at(start - 1));
            const qsizetype need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (bytes.size() - (start - 1) < need)
                bytes.truncate(start - 1);
        }
    }
    // Any remaining invalid UTF-8 makes the whole value empty rather than partly decoded.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return QString();
    // Values of a list are separated by a zero byte.
    text.replace(QChar(0), QStringLiteral("; "));
    return text;
}

TTagTrackInfo ReadTrackTags(const QString &path)
{
    // Starting from an empty record with no sources read means every source of the format is
    // tried.
    return ShownTrackTags(path, TTagTrackInfo(), 0);
}

TTagTrackInfo ShownTrackTags(const QString &path, const TTagTrackInfo &first, int firstSources)
{
    TTagTrackInfo info = first;
    const QFileInfo file(path);
    // A caller that read the first sources has seen the file already.
    if (firstSources == 0 && (!file.exists() || !file.isFile()))
        return CleanTrackTags(info);
    const auto sources = AudioFormatOfExtension(file.suffix()).Sources();
    // Filling from an empty record changes nothing; it only tests whether the caller's values are
    // already full, so no file is read.
    bool full = firstSources > 0 && Fill(info, TTagTrackInfo(), false);
    // The loop starts after the sources the caller already read. A source that cannot be read
    // leaves full false, so the next one is tried.
    for (std::size_t i = std::size_t(firstSources); i < sources.size() && !full; ++i) {
        TTagTrackInfo values;
        full = ReadSource(sources[i], path, values)
            && Fill(info, values, ZeroNumberIsEmpty(sources[i]));
    }
    return CleanTrackTags(info);
}

TTagTrackInfo CleanTrackTags(TTagTrackInfo info)
{
    info.artist = CleanTagText(info.artist);
    info.album = CleanTagText(info.album);
    info.year = CleanTagText(info.year);
    info.number = CleanTagText(info.number);
    // Example: "3/12" becomes "3", then "03". Numbers 1–9 get a leading zero, while "0" and "10"
    // stay as they are.
    const qsizetype slash = info.number.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        info.number = info.number.left(slash);
    bool isNumber = false;
    const int n = info.number.toInt(&isNumber, 10);
    if (isNumber && n > 0 && n < 10)
        info.number = QLatin1Char('0') + QString::number(n);
    info.title = CleanTagText(info.title);
    info.genre = CleanTagText(info.genre);
    return info;
}

TAlbumFromTagInfo SummariseTrackTags(const QList<TTagTrackInfo> &tracks)
{
    QStringList artists, albums, years, genres;
    // Duplicates are compared case-insensitively and the first spelling is kept, so "Abba" and
    // "ABBA" count once.
    auto collect = [](QStringList &list, const QString &value) {
        if (value.isEmpty())
            return;
        for (const QString &known : list) {
            if (EqualCI(known, value))
                return;
        }
        list << value;
    };
    for (const TTagTrackInfo &info : tracks) {
        collect(artists, info.artist);
        collect(albums, info.album);
        collect(years, info.year);
        collect(genres, info.genre);
    }
    auto pick = [](const QStringList &list, const QString &marker) {
        // No value gives empty, one distinct value gives that value, and two or more give the
        // marker.
        return list.isEmpty() ? QString() : list.size() == 1 ? list.first() : marker;
    };
    return {pick(artists, kVariousArtists), pick(albums, kVariousAlbum), pick(years, kMixedValue),
            pick(genres, kMixedValue)};
}

} // namespace cq
