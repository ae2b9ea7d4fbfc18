#pragma once
// The FreeDB disc identifier of an album: the table of contents its CD had,
// rebuilt from the album's files (the durations of separate track files, or a
// CUE sheet and the duration of its CD image), and the identifier computed
// from it.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace cq {

class Frontend;

inline constexpr int kFramesPerSecond = 75;
inline constexpr qint64 kLeadInFrames = 150; // offset of the first track

// One track's length: whole seconds and the rest in frames (0..75).
struct TTocEntry
{
    std::uint32_t seconds = 0;
    std::int32_t frames = 0;

    friend bool operator==(const TTocEntry &, const TTocEntry &) = default;
};
using TTocArr = std::vector<TTocEntry>;

enum class AlbumKind {
    None,    // no files listed: nothing computed, nothing said
    Tracks,  // separate track files
    Image,   // one CD image with its CUE sheet
    Missing, // a listed file does not exist
    Unknown, // a layout the identifier cannot be computed for
};

struct DiscIdResult
{
    AlbumKind kind = AlbumKind::None;
    QString discId; // "%08x"; empty without a TOC
    TTocArr toc;
    int trackCount = 0;
    std::uint32_t totalSeconds = 0;  // t of the identifier
    std::vector<double> fileSeconds; // kind tracks: each file's length, in list order
    QString message;                 // what was shown to the user, if anything

    bool HasToc() const { return !discId.isEmpty(); }
};

// A length in seconds -> whole seconds and frames rounded to nearest, halves
// to even. A negative length counts as 0.
TTocEntry LengthToToc(double seconds);

// Track start offsets in frames: 150, then each previous offset plus the
// previous track's length.
std::vector<qint64> TrackOffsets(const TTocArr &toc);
// The last track's offset plus its length; 150 for an empty TOC.
qint64 LeadOutOffset(const TTocArr &toc);
// The published FreeDB identifier: ((n mod 255) << 24) | (t << 8) | tracks,
// n the digit sums of every track's start second, t the playing time in whole
// seconds (also given through totalSeconds).
std::uint32_t DiscIdOf(const TTocArr &toc, std::uint32_t *totalSeconds = nullptr);
// Eight lower-case hex digits.
QString DiscIdText(std::uint32_t id);

// "MM:SS:FF" -> MM * 60 + SS + FF / 75 seconds; a field that is not a number
// counts as 0.
double CueTimeSeconds(const QString &text);

// Start times of the tracks of a CUE sheet: one per line holding "INDEX 01",
// the time after it. The number of lines holding "TRACK" goes to trackLines.
std::vector<double> CueTrackStarts(const QStringList &sheetLines, int *trackLines = nullptr);
// Track lengths from the starts and the image's duration; negative lengths
// (starts out of order, an image shorter than its sheet) count as 0.
std::vector<double> ImageTrackLengths(const std::vector<double> &starts, double imageSeconds);

// The album kind of an album file list (native paths, in table order).
AlbumKind AlbumKindOf(const QStringList &files);

// Everything for one album: the kind, and for kinds tracks and image the TOC
// and the identifier. Kinds missing and unknown, and a CUE sheet that cannot
// be read, are reported through frontend (when given) with no TOC.
DiscIdResult ComputeDiscId(const QStringList &files, Frontend *frontend);

// The query text: identifier, track count, every track's offset and the
// total seconds, joined by "+". Empty without a TOC.
QString CddbQueryText(const DiscIdResult &result);

} // namespace cq
