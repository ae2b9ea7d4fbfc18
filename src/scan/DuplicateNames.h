#pragma once
// The duplicate checks of the Renamer table: new album folder names that
// collide with another album's, and new track names (with their extension)
// that collide within one album. Both members of every colliding pair get a
// yellow New name cell and lose their check mark; names are compared without
// regard to letter case, and two empty names collide as well.
//
// Rows are grouped by their case-folded name, so a table of many thousands
// of albums is checked in one pass instead of pair by pair.

#include <QString>

namespace cq {

class AlbumTable;
class Frontend;

QString AlbumDuplicatesMessage(); // "Найдены одинаковые новые имена папок альбомов!..."
QString TrackDuplicatesMessage(); // "Найдены одинаковые новые имена треков в пределах альбома!..."

// Each returns true when at least one collision was marked. yield is called
// now and then so pending events can run.
bool MarkAlbumDuplicates(AlbumTable &table, Frontend *yield = nullptr);
bool MarkTrackDuplicates(AlbumTable &table, Frontend *yield = nullptr);

struct DuplicateCheckResult
{
    bool albums = false;
    bool tracks = false;
};

// What runs after a Renamer scan and after every edit of new names:
// ResetNameMarks, then both checks, each followed by its warning when it
// found a collision and messages are not switched off. Nothing happens
// outside the Renamer layout or on an empty table.
DuplicateCheckResult CheckDuplicateNames(AlbumTable &table, Frontend &frontend,
                                         bool disableMessages);

} // namespace cq
