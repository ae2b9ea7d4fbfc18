// The Tagger's writers against independent readers: real-world files (peer
// samples and files tagged at test time by mutagen or by hand where mutagen
// cannot write the form) written in each of the three modes inside a run's
// journal. Every frame, item, comment, metadata block and the audio are read
// before and after: only what the mode writes differs, and it holds exactly
// the expected value; everything else stays (value, frame, encoding,
// multiplicity, order). The format's checker still passes, and the undo gives
// back the original bytes.
//
// The row of each file exercises the full mode's rules across the table: a
// cell that holds what the scan shows (long and multi-valued values among
// them) leaves the field alone, a new value replaces all its values, a cell
// nothing supplied leaves it alone, a cell the user emptied removes it, and a
// number "0" leaves the track alone.

#include "AudioFixtures.h"
#include "TagDifferential.h"
#include "TagTestSupport.h"

#include "support/PeerFixtures.h"
#include "tags/TagReading.h"
#include "tags/TagWriteNote.h"
#include "tags/TagWriters.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <vector>

namespace {

using cq::TaggerWriteMode;
using difftest::Entries;
using difftest::Entry;

constexpr const char *kComment = "Our comment";
constexpr const char *kUrl = "http://example.org/ours";

// How a cell of the row is filled.
struct Cell
{
    enum Kind {
        Shown,       // what the scan shows for the file: the field stays
        New,         // another value: it replaces all of the field's values
        NotSupplied, // nothing supplied one: the field stays
        Cleared,     // the user emptied the cell: the field goes
        Zero,        // the number "0": the track stays
    };
    Kind kind = NotSupplied;
    const char *value = "";
};

constexpr Cell Shown()
{
    return {Cell::Shown};
}
constexpr Cell New(const char *value)
{
    return {Cell::New, value};
}
constexpr Cell Cleared()
{
    return {Cell::Cleared};
}
constexpr Cell Zero()
{
    return {Cell::Zero};
}

struct Fixture
{
    const char *name;   // the file's name; its extension picks the writer
    const char *recipe; // of tagger_differential.py
    // ".mp3", ".flac", ".ogg", ".wv": a sine encoded at test time (with
    // sourceArgs); otherwise a peer sample's path.
    const char *source;
    Cell artist {}, album {}, year {}, title {}, number {}, genre {};
    const char *comment = kComment;
    const char *url = kUrl;
    bool writeComment = true;
    bool writeURL = true;
    const char *sourceArgs = "";
};

const Fixture kFixtures[] = {
    // ID3v2.2 by hand: PIC, ULT, COM (also iTunNORM), TP2, TPA, TBP, TCP,
    // TS?, TCM, TEN, TXX, UFI, WXX; TCO "(17)", a UTF-16 album.
    {.name = "v22.mp3",
     .recipe = "v22",
     .source = ".mp3",
     .artist = Shown(),
     .album = New("New Album"),
     .title = Shown(),
     .number = Zero(),
     .genre = New("Jazz")},
    // ID3v2.3 unsynchronised by hand: a UTF-16 title, a picture full of 0xFF.
    {.name = "unsync.mp3",
     .recipe = "unsync",
     .source = ".mp3",
     .artist = Shown(),
     .year = Shown(),
     .title = New("New title"),
     .number = Shown(),
     .genre = New("Pop")},
    // ID3v2.3 with an extended header, by hand.
    {.name = "exthdr.mp3",
     .recipe = "exthdr",
     .source = ".mp3",
     .artist = Shown(),
     .album = Shown(),
     .year = New("2002"),
     .title = Shown(),
     .number = Zero(),
     .genre = New("Pop")},
    // ID3v2.3 + ID3v1: a 700-character title, two artists, 5/12, TCON
    // "(17)", COMM eng/"", iTunNORM, German, with a description; WXXX with
    // and without a description; TXXX, APIC, USLT, TCOM, TENC, TCOP, TLAN,
    // PRIV, UFID. The empty link text leaves both WXXX as they are.
    {.name = "v23comm.mp3",
     .recipe = "v23comm",
     .source = ".mp3",
     .artist = Shown(),
     .album = Cleared(),
     .year = New("2001"),
     .title = Shown(),
     .number = Shown(),
     .genre = Shown(),
     .url = ""},
    // ID3v2.4: two UTF-8 artists and composers, TCON "17", a full date,
    // iTunSMPB, a Russian comment; the empty comment text removes only the
    // COMM of eng/"".
    {.name = "v24.mp3",
     .recipe = "v24",
     .source = ".mp3",
     .artist = New("Solo Artist"),
     .album = New("Five Album"),
     .year = Shown(),
     .title = Shown(),
     .number = New("11"),
     .genre = Cleared(),
     .comment = ""},
    // ID3v1.1 alone, no album.
    {.name = "v1only.mp3",
     .recipe = "v1only",
     .source = ".mp3",
     .artist = New("New Artist"),
     .album = New("Filled Album"),
     .year = Shown(),
     .title = Shown(),
     .number = New("9"),
     .genre = Shown(),
     .writeComment = false},
    // ID3v1 + a Lyrics3 block with only EAL, EAR, ETT (and IND).
    {.name = "lyrext.mp3",
     .recipe = "lyrext",
     .source = ".mp3",
     .artist = Shown(),
     .album = Shown(),
     .year = Shown(),
     .title = Shown(),
     .number = Zero()},
    // ID3v2.3 + ID3v1 + a Lyrics3 block with LYR and AUT.
    {.name = "lyrlyr.mp3",
     .recipe = "lyrlyr",
     .source = ".mp3",
     .artist = New("New Artist"),
     .title = Shown(),
     .number = New("7"),
     .genre = New("Rock")},
    // ID3v1.0 (a 30-byte comment) + a Lyrics3 block with INF.
    {.name = "lyrinf.mp3",
     .recipe = "lyrinf",
     .source = ".mp3",
     .artist = Shown(),
     .album = New("Other Album"),
     .year = Cleared(),
     .title = Shown(),
     .number = Zero()},
    // ID3v2.3 + APEv2 (two artists, cover art) + ID3v1 in an MP3: the APE
    // tag is no tag the MP3 writer writes.
    {.name = "apemp3.mp3",
     .recipe = "apemp3",
     .source = ".mp3",
     .artist = Shown(),
     .album = New("Mix Album"),
     .title = New("New Mix"),
     .writeURL = false},
    {.name = "id3v22-test.mp3",
     .recipe = "copy",
     .source = "mutagen/id3v22-test.mp3",
     .artist = Shown(),
     .album = Shown(),
     .title = New("New title"),
     .number = Shown()},
    {.name = "silence-44-s.mp3",
     .recipe = "copy",
     .source = "mutagen/silence-44-s.mp3",
     .artist = Shown(),
     .album = Shown(),
     .year = Cleared(),
     .title = New("Quiet"),
     .number = Shown(),
     .genre = New("Jazz")},
    {.name = "ape-id3v1.mp3",
     .recipe = "copy",
     .source = "taglib/ape-id3v1.mp3",
     .artist = New("Peer Artist"),
     .year = New("2011"),
     .title = Shown(),
     .number = New("4")},
    // APEv2: two artists, a 300-character Russian title (past the 250 bytes
    // shown), cover art, replay gain; the empty link text leaves Link/URL.
    {.name = "multi.wv",
     .recipe = "multiwv",
     .source = ".wv",
     .artist = Shown(),
     .album = New("New Album"),
     .title = Shown(),
     .number = Zero(),
     .genre = Cleared(),
     .url = ""},
    // APEv2 + ID3v1 in a WavPack file: its writer writes APEv2 only.
    {.name = "v1.wv",
     .recipe = "v1wv",
     .source = ".wv",
     .artist = New("New WV Artist"),
     .album = New("WV Album"),
     .year = New("2010"),
     .title = Shown(),
     .number = New("3")},
    // Monkey's Audio with an APEv2 tag mutagen adds: two artists, a Link.
    {.name = "tagged.ape",
     .recipe = "taggedape",
     .source = "taglib/mac-399.ape",
     .artist = New("Mac Artist"),
     .album = New("Mac Album"),
     .year = Cleared(),
     .title = Shown(),
     .number = Shown()},
    {.name = "silence-44-s.wv",
     .recipe = "copy",
     .source = "mutagen/silence-44-s.wv",
     .artist = Shown(),
     .album = Shown(),
     .year = New("2005"),
     .title = New("Quiet"),
     .number = Shown(),
     .genre = Cleared()},
    {.name = "click.wv",
     .recipe = "copy",
     .source = "taglib/click.wv",
     .artist = New("Click"),
     .title = New("Click title"),
     .number = New("1")},
    // FLAC with SEEKTABLE, CUESHEET, PICTURE, APPLICATION, padding;
    // TRACKNUMBER=5/12, two ARTIST values, a lower-case field name.
    {.name = "blocks.flac",
     .recipe = "blocksflac",
     .source = ".flac",
     .artist = Shown(),
     .album = New("New Album"),
     .year = Cleared(),
     .title = New("New Title"),
     .number = Shown(),
     .writeComment = false,
     .writeURL = false},
    // FLAC whose last block is a PADDING block of length 0.
    {.name = "pad0.flac",
     .recipe = "pad0flac",
     .source = ".flac",
     .artist = New("Pad Artist"),
     .album = New("Pad Album"),
     .title = Shown(),
     .number = New("2"),
     .sourceArgs = "--no-padding"},
    // FLAC with two VORBIS_COMMENT blocks: the first is the file's tag.
    {.name = "twovc.flac",
     .recipe = "twovcflac",
     .source = ".flac",
     .artist = New("New Artist"),
     .album = New("New Album"),
     .year = New("2003"),
     .title = Shown(),
     .number = Zero()},
    {.name = "silence-44-s.flac",
     .recipe = "copy",
     .source = "taglib/silence-44-s.flac",
     .artist = Shown(),
     .album = Shown(),
     .year = Cleared(),
     .title = New("Quiet"),
     .number = Shown()},
    {.name = "sinewave.flac",
     .recipe = "copy",
     .source = "taglib/sinewave.flac",
     .artist = New("Sine Artist"),
     .title = New("Sine"),
     .number = New("1")},
    // Ogg Vorbis with a comment header over many pages: a 50 KB
    // METADATA_BLOCK_PICTURE and 8 KB of lyrics; two ARTIST values.
    {.name = "big.ogg",
     .recipe = "bigogg",
     .source = ".ogg",
     .artist = Shown(),
     .album = New("New Album"),
     .year = Cleared(),
     .title = Shown(),
     .number = New("11"),
     .genre = New("Jazz")},
    // Ogg Vorbis with a 300-character title, past the 250 bytes shown.
    {.name = "long.ogg",
     .recipe = "longogg",
     .source = ".ogg",
     .artist = New("Other Artist"),
     .year = Shown(),
     .title = Shown(),
     .number = Zero(),
     .writeComment = false},
    {.name = "test.ogg",
     .recipe = "copy",
     .source = "taglib/test.ogg",
     .artist = New("Test Artist"),
     .title = New("Test"),
     .number = New("1")},
};

bool FromPeer(const Fixture &f)
{
    return f.source[0] != '.';
}

// ------------------------------------------------------------ the fixtures

// Each fixture made once per run, with what the readers and the checker find
// in it and its decoded audio; the cases write copies.
struct Original
{
    QString path;
    QByteArray bytes;
    Entries entries;
    QStringList report;
    QByteArray samples;
    cq::TTagTrackInfo shown;
};

QTemporaryDir &FixtureFolder()
{
    static QTemporaryDir folder;
    return folder;
}

QString Source(const QString &ext, const QStringList &args)
{
    const QString path = FixtureFolder().filePath(
        QStringLiteral("source%1%2").arg(args.join(QString()).remove(' ')).arg(ext));
    if (!QFileInfo::exists(path))
        audiotest::MakeAudio(path, ext, args);
    return path;
}

const Original &OriginalOf(const Fixture &f)
{
    static std::map<QString, Original> made;
    const QString name = QString::fromUtf8(f.name);
    auto it = made.find(name);
    if (it != made.end())
        return it->second;
    Original &o = made[name];
    o.path = FixtureFolder().filePath(name);
    const QString source = FromPeer(f)
        ? cq::test::PeerFixture(QString::fromUtf8(f.source))
        : Source(QString::fromUtf8(f.source),
                 QString::fromUtf8(f.sourceArgs).split(' ', Qt::SkipEmptyParts));
    if (!difftest::MakeFile(QString::fromUtf8(f.recipe), source, o.path))
        return o;
    o.bytes = tagtest::ReadAll(o.path);
    o.entries = difftest::Dump(o.path);
    o.report = difftest::FormatReport(o.path);
    o.samples = audiotest::DecodedSamples(o.path);
    o.shown = cq::ReadTrackTags(o.path);
    return o;
}

// ------------------------------------------------------------ expectations

// Link is the program's link: ID3v2 WXXX of "", FLAC URL, APE Link; an APE
// tag holds it once more in its URL item.
enum class Field { Artist, Album, Year, Title, Number, Genre, Comment, Link, ApeUrl, None };

const char *FieldName(Field field)
{
    static const char *names[] = {"artist", "album",   "year", "title",   "number",
                                  "genre",  "comment", "link", "APE URL", "none"};
    return names[int(field)];
}

enum class Format { Mp3, Ape, Flac, Ogg };

Format FormatOf(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("mp3"))
        return Format::Mp3;
    if (ext == QLatin1String("flac"))
        return Format::Flac;
    if (ext == QLatin1String("ogg"))
        return Format::Ogg;
    return Format::Ape;
}

// The tags the writer of the format writes: the sections of their entries.
QStringList WrittenSections(Format format)
{
    switch (format) {
    case Format::Mp3: return {QStringLiteral("id3v2"), QStringLiteral("id3v1")};
    case Format::Ape: return {QStringLiteral("ape")};
    case Format::Flac: return {QStringLiteral("flac0")};
    case Format::Ogg: return {QStringLiteral("ogg")};
    }
    return {};
}

// The field an entry of a written section holds; None for all the others.
Field FieldOf(const Entry &e)
{
    static const QHash<QString, Field> id3v2 = {
        {"TPE1", Field::Artist}, {"TALB", Field::Album},        {"TYER", Field::Year},
        {"TDRC", Field::Year},   {"TIT2", Field::Title},        {"TRCK", Field::Number},
        {"TCON", Field::Genre},  {"COMM::eng", Field::Comment}, {"WXXX:", Field::Link}};
    static const QHash<QString, Field> id3v1 = {{"artist", Field::Artist},  {"album", Field::Album},
                                                {"year", Field::Year},      {"title", Field::Title},
                                                {"track", Field::Number},   {"genre", Field::Genre},
                                                {"comment", Field::Comment}};
    static const QHash<QString, Field> ape = {
        {"ARTIST", Field::Artist},   {"ALBUM", Field::Album},  {"YEAR", Field::Year},
        {"TITLE", Field::Title},     {"TRACK", Field::Number}, {"GENRE", Field::Genre},
        {"COMMENT", Field::Comment}, {"LINK", Field::Link},    {"URL", Field::ApeUrl}};
    static const QHash<QString, Field> vorbis = {
        {"ARTIST", Field::Artist},      {"ALBUM", Field::Album},
        {"DATE", Field::Year},          {"TITLE", Field::Title},
        {"TRACKNUMBER", Field::Number}, {"GENRE", Field::Genre},
        {"COMMENT", Field::Comment},    {"URL", Field::Link}};
    if (e.section == QLatin1String("id3v2"))
        return id3v2.value(e.key, Field::None);
    if (e.section == QLatin1String("id3v1"))
        return id3v1.value(e.key, Field::None);
    // The extended values of a Lyrics3 block belong to the ID3v1 fields.
    static const QHash<QString, Field> lyrics3 = {{"INF", Field::Comment},
                                                  {"EAL", Field::Album},
                                                  {"EAR", Field::Artist},
                                                  {"ETT", Field::Title}};
    if (e.section == QLatin1String("lyrics3"))
        return lyrics3.value(e.key, Field::None);
    if (e.section == QLatin1String("ape"))
        return ape.value(e.key.toUpper(), Field::None);
    if (e.section == QLatin1String("flac0"))
        return vorbis.value(e.key.toUpper(), Field::None);
    if (e.section == QLatin1String("ogg")) { // Ogg files get no link
        const Field field = vorbis.value(e.key.toUpper(), Field::None);
        return field == Field::Link ? Field::None : field;
    }
    return Field::None;
}

bool HasSection(const Entries &entries, const QString &section)
{
    for (const Entry &e : entries)
        if (e.section == section)
            return true;
    return false;
}

// Whether the tag holds any text for the field.
bool Holds(const Entries &entries, const QString &section, Field field)
{
    for (const Entry &e : entries)
        if (e.section == section && FieldOf(e) == field && !e.text.trimmed().isEmpty())
            return true;
    return false;
}

// A row, as the Tagger hands it to the writer.
struct Row
{
    cq::TaggerFields fields;
    Cell::Kind kinds[6];
};

constexpr Field kSix[] = {Field::Artist, Field::Album,  Field::Year,
                          Field::Title,  Field::Number, Field::Genre};

Row RowOf(const Fixture &f, const cq::TTagTrackInfo &shown)
{
    Row row;
    const Cell cells[] = {f.artist, f.album, f.year, f.title, f.number, f.genre};
    const QString shownValues[] = {shown.artist, shown.album,  shown.year,
                                   shown.title,  shown.number, shown.genre};
    QString *targets[] = {&row.fields.artist, &row.fields.album,  &row.fields.year,
                          &row.fields.title,  &row.fields.number, &row.fields.genre};
    const quint8 clearedBits[] = {cq::kClearedArtist, cq::kClearedAlbum,  cq::kClearedYear,
                                  cq::kClearedTitle,  cq::kClearedNumber, cq::kClearedGenre};
    for (int i = 0; i < 6; ++i) {
        row.kinds[i] = cells[i].kind;
        switch (cells[i].kind) {
        case Cell::Shown: *targets[i] = shownValues[i]; break;
        case Cell::New: *targets[i] = QString::fromUtf8(cells[i].value); break;
        case Cell::Zero: *targets[i] = QStringLiteral("0"); break;
        case Cell::Cleared: row.fields.cleared |= clearedBits[i]; break;
        case Cell::NotSupplied: break;
        }
    }
    return row;
}

QString CellValue(const Row &row, int i)
{
    const QString *values[] = {&row.fields.artist, &row.fields.album,  &row.fields.year,
                               &row.fields.title,  &row.fields.number, &row.fields.genre};
    return *values[i];
}

// The value a field of the section holds after the write; an empty value
// removes the field (an ID3v1 slot is emptied).
using Writes = std::map<Field, QString>;

Writes ExpectedWrites(TaggerWriteMode mode, const QString &section, const Row &row,
                      const cq::TaggerWriteOptions &options, const Entries &before)
{
    Writes writes;
    if (section == QLatin1String("id3v1") && mode == TaggerWriteMode::Full
        && !HasSection(before, section))
        return writes; // a full update adds no ID3v1 tag
    for (int i = 0; i < 6; ++i) {
        const QString value = CellValue(row, i);
        if (mode == TaggerWriteMode::Full) {
            if (row.kinds[i] == Cell::Cleared)
                writes[kSix[i]] = QString();
            else if (row.kinds[i] == Cell::New)
                writes[kSix[i]] = value;
        } else if (mode == TaggerWriteMode::FillEmpty) {
            const bool namesValue = kSix[i] == Field::Number ? cq::TrackNumberOf(value) > 0
                                                             : !value.trimmed().isEmpty();
            if (namesValue && !Holds(before, section, kSix[i]))
                writes[kSix[i]] = value;
        }
    }
    const bool fill = mode == TaggerWriteMode::FillEmpty;
    if (!fill || options.writeComment)
        writes[Field::Comment] = options.commentText;
    // An empty link text writes no link.
    if ((!fill || options.writeURL) && !options.urlText.isEmpty()
        && section != QLatin1String("id3v1") && section != QLatin1String("ogg")) {
        writes[Field::Link] = options.urlText;
        // A new APE tag written for the comment alone gets one link item.
        if (section == QLatin1String("ape")
            && (HasSection(before, section) || mode != TaggerWriteMode::CommentAndUrl))
            writes[Field::ApeUrl] = options.urlText;
    }
    return writes;
}

// The text an ID3v1 slot shows for a value written into it.
QString Id3v1Text(Field field, const QString &value)
{
    switch (field) {
    case Field::Year: return value.left(4);
    case Field::Number: {
        const int track = cq::TrackNumberOf(value);
        return track > 0 ? QString::number(track) : QString();
    }
    case Field::Comment: return value.left(28);
    case Field::Genre: return value;
    default: return value.left(30);
    }
}

QString Line(const Entry &e)
{
    return e.section + QStringLiteral(" | ") + e.key + QStringLiteral(" | ") + e.raw;
}

// Lost and gained lines, or the two orders when only the order differs.
QString ListDifference(const QStringList &before, const QStringList &after)
{
    if (before == after)
        return QString();
    QStringList lost = before, gained = after;
    for (const QString &line : before)
        if (gained.removeOne(line))
            lost.removeOne(line);
    QString text;
    for (const QString &line : lost)
        text += QStringLiteral("  lost:   ") + line + QLatin1Char('\n');
    for (const QString &line : gained)
        text += QStringLiteral("  gained: ") + line + QLatin1Char('\n');
    if (text.isEmpty())
        text = QStringLiteral("  the same entries in another order; before:\n    ")
            + before.join(QStringLiteral("\n    ")) + QStringLiteral("\n  after:\n    ")
            + after.join(QStringLiteral("\n    "));
    return text;
}

// Everything the write is to leave alone: the entries of no written field,
// in file order, the ID3v2 version aside. A tag the mode creates has only
// empty slots besides its written ones.
QStringList Untouched(const Entries &entries, const std::map<QString, Writes> &writes, bool created,
                      QString *createdProblems)
{
    QStringList lines;
    for (const Entry &e : entries) {
        if (e.section == QLatin1String("id3v2.version"))
            continue;
        const auto section = writes.find(
            e.section == QLatin1String("lyrics3") ? QStringLiteral("id3v1") : e.section);
        const Field field = FieldOf(e);
        if (section != writes.end() && section->second.count(field))
            continue;
        if (created && e.section == QLatin1String("id3v1")) {
            if (!e.text.isEmpty())
                *createdProblems
                    += QStringLiteral("  new ID3v1 slot %1 holds \"%2\"\n").arg(e.key, e.text);
            continue;
        }
        lines << Line(e);
    }
    return lines;
}

QString Quoted(const QStringList &values)
{
    if (values.isEmpty())
        return QStringLiteral("nothing");
    return QLatin1Char('"') + values.join(QStringLiteral("\", \"")) + QLatin1Char('"');
}

// What the written fields hold that they should not.
QString WrittenProblems(const Entries &after, const std::map<QString, Writes> &writes)
{
    QString problems;
    for (const auto &[section, fields] : writes) {
        if (section == QLatin1String("id3v1") && !HasSection(after, section)) {
            if (!fields.empty())
                problems += QStringLiteral("  no ID3v1 tag after the write\n");
            continue;
        }
        for (const auto &[field, value] : fields) {
            QStringList found;
            for (const Entry &e : after)
                if (e.section == section && FieldOf(e) == field)
                    found << e.text;
            const bool slot = section == QLatin1String("id3v1");
            // The APE comment and link stay as items, empty ones too.
            const bool apeItem = section == QLatin1String("ape")
                && (field == Field::Comment || field == Field::Link || field == Field::ApeUrl);
            const QStringList expected = slot ? QStringList {Id3v1Text(field, value)}
                : value.isEmpty() && !apeItem ? QStringList()
                                              : QStringList {value};
            if (found != expected)
                problems += QStringLiteral("  %1 %2: %3 where %4 was expected\n")
                                .arg(section, QLatin1String(FieldName(field)), Quoted(found),
                                     Quoted(expected));
        }
    }
    return problems;
}

QString VersionOf(const Entries &entries)
{
    for (const Entry &e : entries)
        if (e.section == QLatin1String("id3v2.version"))
            return e.text;
    return QString();
}

// ------------------------------------------------------------ the table

const char *ModeName(TaggerWriteMode mode)
{
    switch (mode) {
    case TaggerWriteMode::Full: return "Full";
    case TaggerWriteMode::FillEmpty: return "FillEmpty";
    case TaggerWriteMode::CommentAndUrl: return "CommentOnly";
    }
    return "";
}

struct Case
{
    Fixture fixture;
    TaggerWriteMode mode;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.fixture.name << ' ' << ModeName(c.mode);
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const Fixture &f : kFixtures)
        for (const TaggerWriteMode mode :
             {TaggerWriteMode::Full, TaggerWriteMode::FillEmpty, TaggerWriteMode::CommentAndUrl})
            cases.push_back({f, mode});
    return cases;
}

class TaggerDifferential : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        const Fixture &f = GetParam().fixture;
        if (FromPeer(f) && !QFileInfo::exists(cq::test::PeerFixture(QString::fromUtf8(f.source))))
            GTEST_SKIP() << cq::test::PeerFixturesMissing();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Music()));
    }
    QString Music() const { return m_dir.filePath(QStringLiteral("Music")); }
    QString Journals() const { return m_dir.filePath(QStringLiteral("journal")); }

    QTemporaryDir m_dir;
};

TEST_P(TaggerDifferential, OnlyWhatTheModeWritesChangesAndTheUndoTakesItBack)
{
    const auto &[f, mode] = GetParam();
    const Original &original = OriginalOf(f);
    ASSERT_FALSE(original.bytes.isEmpty()) << "the fixture could not be made";
    ASSERT_FALSE(original.entries.isEmpty());
    const QString path = Music() + QLatin1Char('/') + QString::fromUtf8(f.name);
    tagtest::WriteAll(path, original.bytes);

    const Row row = RowOf(f, original.shown);
    if (mode == TaggerWriteMode::Full) {
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(row.kinds[i] != Cell::Shown || !CellValue(row, i).isEmpty())
                << "the scan shows no " << FieldName(kSix[i])
                << " for the file, so its row cannot hold the file's value";
    }
    cq::TaggerWriteOptions options;
    options.commentText = QString::fromUtf8(f.comment);
    options.urlText = QString::fromUtf8(f.url);
    options.writeComment = f.writeComment;
    options.writeURL = f.writeURL;

    const difftest::JournalledWrite write = difftest::WriteInRun(Music(), Journals(), mode, path,
                                                                 row.fields, options);
    const QByteArray written = tagtest::ReadAll(path);
    if (!write.written) {
        ADD_FAILURE() << "the writer refused the file: " << write.failure.toStdString();
        EXPECT_TRUE(written == original.bytes)
            << "a refused write changed the file: "
            << difftest::FirstDifference(original.bytes, written).toStdString();
        return;
    }
    EXPECT_EQ(QDir(Music()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList {QString::fromUtf8(f.name)})
        << "the write left other files beside the audio file";

    // The tags, metadata and audio as the independent readers see them.
    const Entries after = difftest::Dump(path);
    std::map<QString, Writes> writes;
    for (const QString &section : WrittenSections(FormatOf(path)))
        writes[section] = ExpectedWrites(mode, section, row, options, original.entries);
    const bool id3v1Created = FormatOf(path) == Format::Mp3
        && !HasSection(original.entries, QStringLiteral("id3v1"))
        && !writes[QStringLiteral("id3v1")].empty();
    QString createdProblems;
    const QStringList untouchedBefore = Untouched(original.entries, writes, false, nullptr);
    const QStringList untouchedAfter = Untouched(after, writes, id3v1Created, &createdProblems);
    EXPECT_TRUE(untouchedBefore == untouchedAfter)
        << "what the mode does not write changed:\n"
        << ListDifference(untouchedBefore, untouchedAfter).toStdString();
    EXPECT_EQ(createdProblems.toStdString(), "");
    EXPECT_EQ(WrittenProblems(after, writes).toStdString(), "") << "the written fields differ";
    if (FormatOf(path) == Format::Mp3) {
        // A new ID3v2 tag comes only with a value to hold.
        const QString version = VersionOf(original.entries);
        bool someValue = false;
        for (const auto &[field, value] : writes[QStringLiteral("id3v2")])
            someValue = someValue || !value.isEmpty();
        if (version.isEmpty() && !someValue) {
            EXPECT_EQ(VersionOf(after).toStdString(), "") << "an ID3v2 tag with nothing in it";
        } else if (version.isEmpty()) {
            EXPECT_TRUE(VersionOf(after) == QLatin1String("2.3")
                        || VersionOf(after) == QLatin1String("2.4"))
                << VersionOf(after).toStdString();
        } else {
            EXPECT_EQ(VersionOf(after).toStdString(),
                      version == QLatin1String("2.2") ? "2.3" : version.toStdString())
                << "the ID3v2 version written";
        }
    }

    // The format's checker finds no problem the original did not have.
    const QStringList report = difftest::FormatReport(path);
    QStringList newProblems;
    for (const QString &line : report)
        if (!original.report.contains(line))
            newProblems << line;
    EXPECT_EQ(newProblems.join('\n').toStdString(), "");
    if (mode == TaggerWriteMode::Full) {
        EXPECT_TRUE(audiotest::DecodedSamples(path) == original.samples)
            << "the decoded audio differs";
    }

    // The undo gives the original bytes back.
    EXPECT_EQ(difftest::UndoNewestRun(Journals()).toStdString(), "");
    const QByteArray undone = tagtest::ReadAll(path);
    EXPECT_TRUE(undone == original.bytes)
        << "the undo does not give the original back: "
        << difftest::FirstDifference(original.bytes, undone).toStdString();
}

std::string CaseName(const ::testing::TestParamInfo<Case> &info)
{
    std::string name = info.param.fixture.name;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + '_' + ModeName(info.param.mode);
}

INSTANTIATE_TEST_SUITE_P(Files, TaggerDifferential, ::testing::ValuesIn(AllCases()), CaseName);

// ------------------------------------------------------------ focused cases

const Fixture &FixtureNamed(const char *name)
{
    for (const Fixture &f : kFixtures)
        if (qstrcmp(f.name, name) == 0)
            return f;
    std::abort();
}

// The rows of the table take what the scan shows for a field as the value
// that leaves it alone; the scan must show these files' values: v2.2 and
// unsynchronised tags, a v2.3 tag with an extended header, numeric genres by
// name, APE multi-values joined, a comment header over many pages, a FLAC
// file ending in an empty padding block, the first of two comment blocks.
TEST(TaggerDifferentialScan, TheScanShowsTheValuesTheRowsTakeForTheFiles)
{
    const struct
    {
        const char *file;
        QString cq::TTagTrackInfo::*field;
        const char *shown;
    } cases[] = {
        {"v22.mp3", &cq::TTagTrackInfo::title, "Song of Two"},
        {"v22.mp3", &cq::TTagTrackInfo::album, "Альбом два"},
        {"v22.mp3", &cq::TTagTrackInfo::genre, "Rock"},
        {"unsync.mp3", &cq::TTagTrackInfo::title, "Ünsynced title"},
        {"exthdr.mp3", &cq::TTagTrackInfo::title, "Extended Title"},
        {"exthdr.mp3", &cq::TTagTrackInfo::artist, "Ext Artist"},
        {"v23comm.mp3", &cq::TTagTrackInfo::genre, "Rock"},
        {"v23comm.mp3", &cq::TTagTrackInfo::number, "05"},
        {"v24.mp3", &cq::TTagTrackInfo::genre, "Rock"},
        {"v24.mp3", &cq::TTagTrackInfo::year, "1977"},
        {"lyrext.mp3", &cq::TTagTrackInfo::album, "Extended Album Name Longer Than Thirty Chars"},
        {"multi.wv", &cq::TTagTrackInfo::artist, "A1; A2"},
        {"big.ogg", &cq::TTagTrackInfo::title, "Ogg Title"},
        {"pad0.flac", &cq::TTagTrackInfo::title, "Zero Padding"},
        {"twovc.flac", &cq::TTagTrackInfo::artist, "First"},
    };
    for (const auto &c : cases) {
        const Original &original = OriginalOf(FixtureNamed(c.file));
        EXPECT_EQ((original.shown.*c.field).toStdString(), c.shown) << c.file;
    }
}

// A chained or multiplexed Ogg file is refused in every mode with a reason,
// and left as it was.
TEST(TaggerDifferentialOgg, ChainedAndMultiplexedStreamsAreRefusedWithAReason)
{
    QTemporaryDir dir;
    const QString first = Source(QStringLiteral(".ogg"), {});
    const QString second = Source(QStringLiteral(".ogg"),
                                  {QStringLiteral("--serial"), QStringLiteral("4711")});
    for (const char *recipe : {"chainedogg", "muxedogg"}) {
        const QString made = dir.filePath(QLatin1String(recipe) + QStringLiteral(".ogg"));
        for (const TaggerWriteMode mode :
             {TaggerWriteMode::Full, TaggerWriteMode::FillEmpty, TaggerWriteMode::CommentAndUrl}) {
            SCOPED_TRACE(std::string(recipe) + ' ' + ModeName(mode));
            ASSERT_TRUE(difftest::MakeFile(QLatin1String(recipe), first, made, second));
            const QByteArray bytes = tagtest::ReadAll(made);
            cq::TaggerFields fields;
            fields.title = QStringLiteral("Title");
            cq::TaggerWriteOptions options;
            options.commentText = QString::fromUtf8(kComment);
            QString reason;
            EXPECT_FALSE(cq::WriteAudioTags(mode, made, fields, options, &reason));
            EXPECT_EQ(reason,
                      QLatin1String(std::strcmp(recipe, "muxedogg") == 0 ? "multiplexed Ogg stream"
                                                                         : "chained Ogg stream"));
            EXPECT_TRUE(tagtest::ReadAll(made) == bytes);
        }
    }
}

} // namespace
