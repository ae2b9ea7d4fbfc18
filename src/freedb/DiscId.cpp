/*
 * Rebuilds an album's CD table of contents and FreeDB identifier. ComputeDiscId classifies the
 * file list with AlbumKindOf, then takes track lengths either from each file's duration or from
 * CUE "INDEX 01" starts plus the image's duration. LengthToToc turns each length into seconds and
 * frames; TrackOffsets and LeadOutOffset accumulate them from frame 150, and DiscIdOf folds those
 * offsets into the identifier. CddbQueryText joins the same values into a query string.
 */
#include "freedb/DiscId.h"

#include "core/Frontend.h"
#include "fileops/CueSheet.h"
#include "naming/StringUtils.h"
#include "tags/FileDuration.h"

#include <QFileInfo>

#include <cmath>

namespace cq {

namespace {

QString MissingFilesText()
{
    return QStringLiteral("Некоторые файлы не найдены, невозможно рассчитать DiscID!");
}

QString UnknownKindText()
{
    return QStringLiteral("Не удалось определить тип альбома, невозможно рассчитать DiscID!");
}

bool IsCueSheet(const QString &path)
{
    return EqualCI(ExtractExt(QFileInfo(path).fileName()), QStringLiteral(".cue"));
}

// Nearest integer, halves to the even neighbour.
double RoundHalfEven(double x)
{
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 37.5 frames gives 38.
    const double below = std::floor(x);
    const double rest = x - below;
    if (rest > 0.5)
        return below + 1;
    if (rest < 0.5)
        return below;
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1;
}

int DigitSum(qint64 n)
{
    int sum = 0;
    // Zero or a negative number sums to 0.
    for (; n > 0; n /= 10)
        sum += int(n % 10);
    return sum;
}

// The album's one other file is the image; its sheet is the last sheet before
// it, or the first after it when the image comes first. -1 when none.
int SheetOfImage(const QStringList &files, int image)
{
    for (int i = image - 1; i >= 0; --i)
        if (IsCueSheet(files[i]))
            return i;
    for (int i = image + 1; i < files.size(); ++i)
        if (IsCueSheet(files[i]))
            return i;
    return -1;
}

} // namespace

TTocEntry LengthToToc(double seconds)
{
    // A NaN fails every comparison, so it is caught here together with lengths of zero or less.
    if (!(seconds > 0)) // negative, zero or not a number
        return {};
    const double whole = std::floor(seconds);
    TTocEntry entry;
    entry.seconds = std::uint32_t(whole);
    // For 3.5 s: 3 seconds, and 0.5 * 75 = 37.5 frames rounds to 38.
    entry.frames = std::int32_t(RoundHalfEven((seconds - whole) * kFramesPerSecond));
    return entry;
}

std::vector<qint64> TrackOffsets(const TTocArr &toc)
{
    std::vector<qint64> offsets;
    offsets.reserve(toc.size());
    qint64 offset = kLeadInFrames;
    for (const TTocEntry &e : toc) {
        offsets.push_back(offset);
        offset += qint64(e.seconds) * kFramesPerSecond + e.frames;
    }
    return offsets;
}

qint64 LeadOutOffset(const TTocArr &toc)
{
    qint64 offset = kLeadInFrames;
    for (const TTocEntry &e : toc)
        offset += qint64(e.seconds) * kFramesPerSecond + e.frames;
    return offset;
}

std::uint32_t DiscIdOf(const TTocArr &toc, std::uint32_t *totalSeconds)
{
    std::uint32_t n = 0;
    for (const qint64 offset : TrackOffsets(toc))
        n += std::uint32_t(DigitSum(offset / kFramesPerSecond));
    // One 60 s track: the lead-out is 150 + 4500 = 4650 frames, 62 s, minus the 2 s lead-in gives
    // t = 60; the id is (2 << 24) | (60 << 8) | 1 = 02003c01.
    const auto t = std::uint32_t(LeadOutOffset(toc) / kFramesPerSecond
                                 - kLeadInFrames / kFramesPerSecond);
    if (totalSeconds)
        *totalSeconds = t;
    return ((n % 255) << 24) | (t << 8) | std::uint32_t(toc.size());
}

QString DiscIdText(std::uint32_t id)
{
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'));
}

double CueTimeSeconds(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(':'));
    const auto field = [&](int i) {
        bool ok = false;
        const int value = fields.value(i).trimmed().toInt(&ok);
        return ok ? value : 0;
    };
    // "01:02:30" gives 60 + 2 + 30/75 = 62.4; a missing field reads as empty and counts as 0.
    return field(0) * 60.0 + field(1) + field(2) / double(kFramesPerSecond);
}

std::vector<double> CueTrackStarts(const QStringList &sheetLines, int *trackLines)
{
    const QLatin1String index("INDEX 01");
    std::vector<double> starts;
    int tracks = 0;
    for (const QString &line : sheetLines) {
        if (line.contains(QLatin1String("TRACK")))
            ++tracks;
        const qsizetype at = line.indexOf(index);
        // The one character after "INDEX 01" is skipped before the time is read.
        if (at >= 0)
            starts.push_back(CueTimeSeconds(line.mid(at + index.size() + 1).trimmed()));
    }
    if (trackLines)
        *trackLines = tracks;
    return starts;
}

std::vector<double> ImageTrackLengths(const std::vector<double> &starts, double imageSeconds)
{
    std::vector<double> lengths;
    lengths.reserve(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        // The last track runs to the end of the image: starts {0, 100} with a 250 s image give
        // {100, 150}.
        const double end = k + 1 < starts.size() ? starts[k + 1] : imageSeconds;
        lengths.push_back(std::max(0.0, end - starts[k]));
    }
    return lengths;
}

AlbumKind AlbumKindOf(const QStringList &files)
{
    if (files.isEmpty())
        return AlbumKind::None;
    int sheets = 0;
    int others = 0;
    bool missing = false;
    for (const QString &file : files) {
        if (IsCueSheet(file))
            ++sheets;
        else
            ++others;
        // Every file is checked, and one missing file outranks any layout.
        if (!QFileInfo(file).isFile())
            missing = true;
    }
    if (missing)
        return AlbumKind::Missing;
    // Exactly one non-sheet file with at least one sheet is an image; no sheets means tracks;
    // anything else, such as two files beside a sheet, is unknown.
    if (others == 1 && sheets >= 1)
        return AlbumKind::Image;
    if (sheets == 0)
        return AlbumKind::Tracks;
    return AlbumKind::Unknown;
}

DiscIdResult ComputeDiscId(const QStringList &files, Frontend *frontend)
{
    DiscIdResult result;
    result.kind = AlbumKindOf(files);
    // Records the message in the result and also shows it when a frontend is given.
    const auto say = [&](const QString &text) {
        result.message = text;
        if (frontend)
            frontend->Message(CaptionMessage(), text, MessageIcon::Information);
    };

    std::vector<double> lengths;
    switch (result.kind) {
    case AlbumKind::None: return result;
    case AlbumKind::Missing: say(MissingFilesText()); return result;
    case AlbumKind::Unknown: say(UnknownKindText()); return result;
    case AlbumKind::Tracks:
        for (const QString &file : files)
            lengths.push_back(FileDuration(file));
        result.fileSeconds = lengths;
        break;
    case AlbumKind::Image: {
        int image = 0;
        // The first non-sheet file is the image; kind Image guarantees there is exactly one and at
        // least one sheet, so SheetOfImage finds a sheet.
        while (IsCueSheet(files[image]))
            ++image;
        const QString sheetPath = files[SheetOfImage(files, image)];
        CueSheet sheet;
        if (!LoadCueSheet(sheetPath, &sheet)) {
            say(QStringLiteral("Не найден файл - \n\r") + sheetPath);
            return result;
        }
        // Every "INDEX 01" line starts a track, whatever the count of lines
        // that hold "TRACK" (a title may hold the word too).
        const std::vector<double> starts = CueTrackStarts(sheet.lines);
        if (starts.empty()) {
            // A sheet with no track starts is reported as unknown, leaving the TOC and the
            // identifier empty.
            result.kind = AlbumKind::Unknown;
            say(UnknownKindText());
            return result;
        }
        lengths = ImageTrackLengths(starts, FileDuration(files[image]));
        break;
    }
    }

    for (const double length : lengths)
        result.toc.push_back(LengthToToc(length));
    result.trackCount = int(result.toc.size());
    // On success the message stays empty.
    result.discId = DiscIdText(DiscIdOf(result.toc, &result.totalSeconds));
    return result;
}

QString CddbQueryText(const DiscIdResult &result)
{
    if (!result.HasToc())
        return QString();
    // For the one-track example this gives "02003c01+1+150+60".
    QStringList parts {result.discId, QString::number(result.trackCount)};
    for (const qint64 offset : TrackOffsets(result.toc))
        parts << QString::number(offset);
    parts << QString::number(result.totalSeconds);
    return parts.join(QLatin1Char('+'));
}

} // namespace cq
