/*
 * Writes a chosen database match into the album table. ApplyFreeDBMatch checks the mode and the
 * album row, then wraps all writes in BeginUpdate/EndUpdate. In Renamer mode names are built with
 * MakeAlbumName and MakeTrackName, the latter using each row's mask; in Tagger mode values are
 * cleaned and case-adjusted. The grid's first entry supplies the album row, and grid entries pair
 * with track rows by position.
 */
#include "freedb/FreeDBApply.h"

#include "core/AlbumTable.h"
#include "core/RowRules.h"
#include "core/TableLayout.h"
#include "naming/StringUtils.h"

namespace cq {

namespace {

const QString kUnderscore = QStringLiteral("_");

int GridRowsToWrite(const FreeDBApplyTarget &target, const std::vector<FreeDBGridValues> &grid)
{
    // Only as many rows as both lists hold are written; any extra grid entries or track rows are
    // left alone.
    return int(std::min(grid.size(), target.trackRows.size()));
}

void ApplyRenamer(AlbumTable &table, const FreeDBApplyTarget &target,
                  const std::vector<FreeDBGridValues> &grid, const FreeDBApplyOptions &options)
{
    // The fields are prepared as the Renamer scan prepares them, so a value
    // from the database can never put a sub-folder or an invalid character
    // into a new name.
    const int albumRow = target.albumRow;
    const FreeDBGridValues &first = grid.front();
    const AlbumName albumName = MakeAlbumName(first.Artist, first.Album, first.Year,
                                              options.albumTemplate, options.name);
    table.SetCell(RenamerCol::Artist, albumRow, albumName.artist);
    table.SetCell(RenamerCol::Album, albumRow, albumName.album);
    table.SetCell(RenamerCol::Year, albumRow, albumName.year);
    table.SetCell(RenamerCol::NewName, albumRow, albumName.name.trimmed());
    // The status is recomputed only after every cell of the row holds its new value.
    SetNameStatusFromCells(table, albumRow);

    const int count = GridRowsToWrite(target, grid);
    for (int g = 0; g < count; ++g) {
        const FreeDBGridValues &v = grid[std::size_t(g)];
        const int row = target.trackRows[std::size_t(g)];
        const TrackName track = MakeTrackName(v.Artist, v.Album, v.Year, v.Number, v.Title,
                                              table.Cell(RenamerCol::Mask, row), options.name);
        table.SetCell(RenamerCol::NewName, row, track.name.trimmed());
        // Number and Title cells are written only for separate track files; the rows of an image
        // keep theirs.
        if (target.kind == AlbumKind::Tracks) {
            table.SetCell(RenamerCol::Number, row, track.number);
            table.SetCell(RenamerCol::Title, row, track.title);
        }
        table.SetCell(RenamerCol::Artist, row, track.artist);
        table.SetCell(RenamerCol::Album, row, track.album);
        table.SetCell(RenamerCol::Year, row, track.year);
        SetNameStatusFromCells(table, row);
    }
}

void ApplyTagger(AlbumTable &table, const FreeDBApplyTarget &target,
                 const std::vector<FreeDBGridValues> &grid, const FreeDBApplyOptions &options)
{
    const NameOptions &o = options.name;
    const auto text = [&](const QString &s) { return o.UpCased(NormalizeText(s, o.normaliser)); };

    // The album row: a value that is fine keeps the background it had.
    const int albumRow = target.albumRow;
    const FreeDBGridValues &first = grid.front();
    // Album values get path-character replacement, while track values further down get
    // name-character replacement.
    const auto pathPart = [](const QString &s) { return ReplaceInvalidPathChars(s, kUnderscore); };
    SetTagValueCell(table, TaggerCol::Artist, albumRow, text(pathPart(first.Artist)));
    SetTagValueCell(table, TaggerCol::Album, albumRow, text(pathPart(first.Album)));
    // The year is normalised rather than case-adjusted, and the genre is written exactly as given.
    SetTagValueCell(table, TaggerCol::Year, albumRow, NormalizeYear(pathPart(first.Year)));
    SetTagValueCell(table, TaggerCol::Genre, albumRow, first.Genre);

    // Track rows: every value cell is white when fine, yellow otherwise.
    const auto write = [&](int column, int row, const QString &value) {
        // Unlike the album row, each fine track cell has its background cleared.
        SetTagValueCell(table, column, row, value, FineValueCell::ClearBackground);
    };
    const int count = GridRowsToWrite(target, grid);
    for (int g = 0; g < count; ++g) {
        const FreeDBGridValues &v = grid[std::size_t(g)];
        const int row = target.trackRows[std::size_t(g)];
        const auto name = [](const QString &s) { return ReplaceInvalidNameChars(s, kUnderscore); };
        write(TaggerCol::Number, row, name(v.Number));
        write(TaggerCol::Title, row, text(name(v.Title)));
        write(TaggerCol::Artist, row, o.UpCased(name(v.Artist)));
        write(TaggerCol::Album, row, o.UpCased(name(v.Album)));
        write(TaggerCol::Year, row, name(v.Year));
        write(TaggerCol::Genre, row, v.Genre);
    }
}

} // namespace

bool FreeDBApplicable(AlbumKind kind, bool albumListed, const std::vector<FreeDBGridValues> &grid)
{
    // A match needs the first entry's artist, which the album row is built from.
    return (kind == AlbumKind::Tracks || kind == AlbumKind::Image) && albumListed && !grid.empty()
        && !grid.front().Artist.isEmpty();
}

bool ApplyFreeDBMatch(AlbumTable &table, const FreeDBApplyTarget &target,
                      const std::vector<FreeDBGridValues> &grid, const FreeDBApplyOptions &options)
{
    const TableMode mode = table.Mode();
    // Cleaner mode takes no match, and the album row must lie in 1..RowCount-1.
    if (mode == TableMode::Cleaner || grid.empty() || target.albumRow < 1
        || target.albumRow >= table.RowCount())
        return false;
    table.BeginUpdate();
    if (mode == TableMode::Renamer)
        ApplyRenamer(table, target, grid, options);
    else
        ApplyTagger(table, target, grid, options);
    table.EndUpdate();
    return true;
}

} // namespace cq
