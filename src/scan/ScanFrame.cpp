#include "scan/ScanFrame.h"

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "naming/StringUtils.h"
#include "platform/FileAttributes.h"
#include "platform/HardLinks.h"
#include "scan/FolderWalk.h"

namespace cq {

void ResetListedFileAttributes(const QString &nativePath, Frontend &frontend)
{
    FileAttributes attributes;
    if (!ReadFileAttributes(nativePath, &attributes))
        return;
#ifdef Q_OS_WIN
    const bool changes = attributes.readOnly || attributes.hidden || attributes.system;
#else
    // Here the reset only gives the owner the write bit back; a hidden name
    // is not renamed.
    const bool changes = attributes.readOnly;
#endif
    // A file with other names keeps its mode: giving our name a copy of its
    // own here would copy every such file the scan meets, though a rename
    // never needs the write bit; a tag write splits the name off itself.
    if (changes && !FileHasOtherNames(nativePath)
        && frontend.AllowSideChange(SideChange::ResetAttributes, nativePath))
        ResetToArchiveOnly(nativePath);
}

QString ScanOperationText()
{
    return QStringLiteral("Сканирование альбомов...");
}

namespace {

void FillAlbums(AlbumTable &table, OperationFrame &frame, ScanStep &step, ScanOutcome &outcome)
{
    const QStringList &folders = outcome.albumFolders;
    const int count = int(folders.size());
    const int typeColumn = TypeColumn(table.Mode());
    for (int i = 0; i < count; ++i) {
        if (frame.StopRequested()) {
            outcome.stopped = true;
            return;
        }
        const bool more = i + 1 < count;
        ScanAlbum album;
        album.index = i;
        album.folder = folders[i];
        album.files = ListAlbumFiles(album.folder, AudioMasks());
        album.cueSheets = ListCueSheets(album.files);
        album.albumRow = table.LastRow();
        table.SetRowBackground(album.albumRow, TableColors::AlbumRow);
        table.SetIcon(typeColumn, album.albumRow, TableIcons::Album);

        const int fileRows = int(album.files.size());
        table.SetRowCount(table.RowCount() + fileRows + (more ? 1 : 0));
        if (more)
            table.MakeSeparator(table.LastRow());
        step.FillAlbum(table, album);
        table.AddNode(album.albumRow, fileRows + 1);
        if (more)
            table.AppendRow();

        ++outcome.albumsFilled;
        outcome.cueCount += int(album.cueSheets.size());
        frame.SetProgress(Percent(count, i), i + 1, count, album.folder);
        frame.ProcessEvents();
    }
}

} // namespace

ScanOutcome RunScanFrame(AlbumTable &table, OperationState &state, Frontend &frontend,
                         const QString &startFolder, ScanStep &step)
{
    ScanOutcome outcome;
    OperationFrame frame(state, frontend, ScanOperationText());

    table.BeginUpdate();
    table.ExpandAll();
    table.ClearTable();
    table.EndUpdate();
    table.SetRowCount(2);
    table.SetRowCount(50);

    step.Prepare();

    outcome.albumFolders = FindAlbumFolders(startFolder, AudioMasks(), [&frame] {
        frame.ProcessEvents();
        return !frame.StopRequested();
    });

    table.BeginUpdate();
    if (!outcome.albumFolders.isEmpty() && !frame.StopRequested()) {
        const QStringList captions = ColumnCaptions(table.Mode());
        for (int c = 0; c < captions.size() && c < table.ColumnCount(); ++c)
            table.SetCell(c, 0, captions[c]);
        table.SetRowCount(2);
        FillAlbums(table, frame, step, outcome);
    } else {
        outcome.stopped = frame.StopRequested();
    }

    // End steps; the frame closes the progress window, clears the busy flag
    // and sets the working folder back when it goes out of scope.
    table.SetStatusPanel(0, QString::number(outcome.albumFolders.size()));
    table.ApplyColumnWidths();
    table.EndUpdate();
    const int nameColumn = NameColumn(table.Mode());
    table.SetSelection(CellRect {nameColumn, 1, nameColumn, 1});
    return outcome;
}

} // namespace cq
