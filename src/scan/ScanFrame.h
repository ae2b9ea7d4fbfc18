#pragma once
// The frame shared by the Renamer and Tagger scans: it clears the table, finds
// the album folders, lays the rows out album by album (album row, its file
// rows, a separator row between albums, the album node over album and file
// rows), drives the progress window and the stop request, and runs the end
// steps. What goes into the rows is the business of the scan's per-album step.

#include <QString>
#include <QStringList>

namespace cq {

class AlbumTable;
class Frontend;
class OperationState;

// The operation text of the progress window during a scan.
QString ScanOperationText(); // "Сканирование альбомов..."

// One album as the frame hands it to the per-album step.
struct ScanAlbum
{
    int index = 0;         // 0-based position in the album folder list
    QString folder;        // native, full path of the album folder
    QStringList files;     // the album file list, sorted
    QStringList cueSheets; // its CUE list
    int albumRow = 0;      // the album row; file i is on row albumRow + 1 + i
};

class ScanStep
{
public:
    virtual ~ScanStep() = default;
    // Prepares the inputs of fillAlbum, after the table was cleared and
    // before the folders are searched.
    virtual void Prepare() { }
    // Fills the album row (its background and icon are set already) and one
    // row per file of the album. Rows are there; the node comes afterwards.
    virtual void FillAlbum(AlbumTable &table, const ScanAlbum &album) = 0;
};

struct ScanOutcome
{
    QStringList albumFolders; // every album folder found
    int albumsFilled = 0;     // albums whose rows were made
    int cueCount = 0;         // CUE sheets of the albums filled
    bool stopped = false;     // the stop request ended the scan early
};

// The scans' first step for every file they list: its attributes reset to
// the archive attribute alone, which clears read-only (and on Windows hidden
// and system). Only a file that carries one of these is changed, and only
// when the front end allows the side change; a refusal by the file system
// leaves the file as it was.
void ResetListedFileAttributes(const QString &nativePath, Frontend &frontend);

// Runs a scan over startFolder (a native path) inside the operation frame:
// the busy flag, the stop request tested before each album, the progress
// window, and at the end panel 0 = number of album folders found, column
// widths applied, the name cell of row 1 selected.
ScanOutcome RunScanFrame(AlbumTable &table, OperationState &state, Frontend &frontend,
                         const QString &startFolder, ScanStep &step);

} // namespace cq
