#pragma once
// Carrying a chosen FreeDB match into the album table: the values of the
// search window's file grid go into the album row and its track rows. In
// Renamer mode the fields are prepared as the Renamer scan prepares them and
// the new names and statuses are built again; in Tagger mode the values are
// written with the Tagger's yellow marks.

#include "freedb/DiscId.h"
#include "freedb/FreeDBSearch.h"
#include "naming/NameTemplate.h"

#include <QString>

#include <vector>

namespace cq {

class AlbumTable;

// The album of the main table the window shows.
struct FreeDBApplyTarget
{
    int albumRow = -1;
    std::vector<int> trackRows; // the main table row of each file grid row
    AlbumKind kind = AlbumKind::None;
};

// The settings-panel values the preparation needs.
struct FreeDBApplyOptions
{
    NameOptions name;      // normaliser options, upper-case values, replacement table
    QString albumTemplate; // the current text of the album template box (Renamer)
};

// Apply may go ahead: the album is of kind tracks or image, a match's album
// data is shown (albumListed), and the file grid's first row has an artist.
bool FreeDBApplicable(AlbumKind kind, bool albumListed, const std::vector<FreeDBGridValues> &grid);

// Writes grid (one entry per file grid row) into the target's rows: the album
// row from grid row 0, track row k from grid row k (rows beyond either list
// are left alone). Renamer: Artist, Album, Year, New name and status, and for
// kind tracks Number and Title; Tagger: the six value cells and their marks.
// false, with nothing written, in Cleaner mode or without an album row.
bool ApplyFreeDBMatch(AlbumTable &table, const FreeDBApplyTarget &target,
                      const std::vector<FreeDBGridValues> &grid, const FreeDBApplyOptions &options);

} // namespace cq
