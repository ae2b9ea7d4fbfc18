#include "scan/RenamerScan.h"

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "core/RowRules.h"
#include "fileops/CueDuplicates.h"
#include "fileops/CueFileLine.h"
#include "fileops/InterruptedRename.h"
#include "fileops/RenameExecutor.h"
#include "fileops/RunJournal.h"
#include "naming/GeneratorMask.h"
#include "naming/StringUtils.h"
#include "platform/FileAttributes.h"
#include "scan/DuplicateNames.h"
#include "scan/FileClass.h"
#include "scan/ScanFrame.h"
#include "platform/TreeAnchor.h"

namespace cq {

namespace {

struct Fields
{
    QString artist, album, year, number, title;
};

// The album row's fields by the priority.
Fields AlbumFields(int priority, const TGenInfoFromFolder &gen, const TAlbumFromTagInfo &sum)
{
    switch (priority) {
    case GeneratorThenTag:
        return {FirstFilled(gen.Artist, sum.artist),
                FirstFilled(gen.Album, sum.album),
                FirstFilled(gen.Year, sum.year),
                {},
                {}};
    case TagThenGenerator:
        return {FirstFilled(sum.artist, gen.Artist),
                FirstFilled(sum.album, gen.Album),
                FirstFilled(sum.year, gen.Year),
                {},
                {}};
    case TagOnly: return {sum.artist, sum.album, sum.year, {}, {}};
    default: return {gen.Artist, gen.Album, gen.Year, {}, {}};
    }
}

// A track row's fields by the priority.
Fields TrackFields(int priority, const TGenInfoFromFolder &gen, const TAlbumFromTagInfo &sum,
                   const TrackParams &fromName, const TTagTrackInfo &tag)
{
    switch (priority) {
    case GeneratorThenTag:
        return {FirstFilled(gen.Artist, tag.artist, sum.artist),
                FirstFilled(gen.Album, tag.album, sum.album),
                FirstFilled(gen.Year, tag.year, sum.year), FirstFilled(fromName.Number, tag.number),
                FirstFilled(fromName.Title, tag.title)};
    case TagThenGenerator:
        return {FirstFilled(tag.artist, sum.artist, gen.Artist),
                FirstFilled(tag.album, sum.album, gen.Album),
                FirstFilled(tag.year, sum.year, gen.Year), FirstFilled(tag.number, fromName.Number),
                FirstFilled(tag.title, fromName.Title)};
    case TagOnly:
        return {FirstFilled(tag.artist, sum.artist), FirstFilled(tag.album, sum.album),
                FirstFilled(tag.year, sum.year), tag.number, tag.title};
    default: return {gen.Artist, gen.Album, gen.Year, fromName.Number, fromName.Title};
    }
}

// A fresh row gets its box with its status.
void SetStatus(AlbumTable &table, int row, bool nameOk)
{
    table.AddCheckBox(row, false);
    SetNameStatus(table, row, nameOk);
}

// A row the executor would refuse: shown as it will end, and left unticked.
void SetRefused(AlbumTable &table, int row)
{
    table.AddCheckBox(row, false);
    SetRefusedStatus(table, row);
}

class RenamerScanStep : public ScanStep
{
public:
    RenamerScanStep(const RenamerScanOptions &options, Frontend &frontend)
        : m_options(options), m_startFolder(options.startFolder), m_frontend(frontend)
    { }
    void FillAlbum(AlbumTable &table, const ScanAlbum &album) override;
    int CueCount() const { return m_cueCount; }
    // The start folder's album folders, looked for once: every album that
    // would take the start folder along asks whether another one lies there.
    const QStringList &AlbumFoldersUnderStart()
    {
        if (!m_albumFoldersKnown) {
            m_albumFolders = FoldersHoldingAlbums(m_startFolder);
            m_albumFoldersKnown = true;
        }
        return m_albumFolders;
    }
    int Refused() const { return m_refused; }

private:
    void Refuse(AlbumTable &table, int row)
    {
        SetRefused(table, row);
        ++m_refused;
    }

    const RenamerScanOptions &m_options;
    QString m_startFolder;
    Frontend &m_frontend;
    int m_cueCount = 0;
    int m_refused = 0;
    QStringList m_albumFolders;
    bool m_albumFoldersKnown = false;
};

void RenamerScanStep::FillAlbum(AlbumTable &table, const ScanAlbum &album)
{
    const RenamerScanOptions &p = m_options;
    m_cueCount += int(album.cueSheets.size());
    const AlbumTags tags = ReadAlbumTags(album.files, p.priority != GeneratorOnly);
    const TGenInfoFromFolder gen = p.masks.Read(album.folder);

    const int row = album.albumRow;
    const QString currentName = gen.Success ? gen.Matched : LastPathParts(album.folder, false);
    table.SetCell(RenamerCol::Path, row, album.folder);
    table.SetCell(RenamerCol::CurrentName, row, currentName);
    const Fields f = AlbumFields(p.priority, gen, tags.summary);
    const AlbumName name = MakeAlbumName(f.artist, f.album, f.year, p.albumTemplate, p.names);
    table.SetCell(RenamerCol::Artist, row, name.artist);
    table.SetCell(RenamerCol::Album, row, name.album);
    table.SetCell(RenamerCol::Year, row, name.year);
    table.SetCell(RenamerCol::NewName, row, name.name);
    table.SetCell(RenamerCol::Mask, row, p.albumTemplate);
    if (name.withoutContent)
        Refuse(table, row);
    else if (gen.Matched != name.name && MovesStartFolder(album.folder, currentName, m_startFolder)
             && HoldsOtherAlbumAmong(AlbumFoldersUnderStart(), album.folder))
        Refuse(table, row); // the whole collection would move with it
    else
        SetStatus(table, row, gen.Matched == name.name);

    for (int i = 0; i < album.files.size(); ++i) {
        const QString &path = album.files[i];
        const int fileRow = row + 1 + i;
        ResetListedFileAttributes(path, m_frontend);
        const QString fileName = FileNameOf(path);
        const QString ext = FileExtension(fileName, p.extLowCase);
        const QString baseName = fileName.left(fileName.size() - ExtractExt(fileName).size());
        const TrackParams fromName = GetTrackParams(fileName, p.leadZero);
        const Fields t = TrackFields(p.priority, gen, tags.summary, fromName, tags.FileTags(i));

        const FileRole role = ClassifyFile(path, album.files, album.cueSheets);
        const QString &tmpl = role == FileRole::Track ? p.trackTemplate : p.imageTemplate;
        const TrackName track = MakeTrackName(t.artist, t.album, t.year, t.number, t.title, tmpl,
                                              p.names);
        QString newName = track.name;
        if (role == FileRole::CueSheet && p.addPrefix) {
            // The image type comes from the sheet's text; a folder separator
            // in it must not turn the new name into a path.
            newName += ReplaceInvalidNameChars(QStringLiteral("_") + GetCueImageType(path),
                                               QStringLiteral("_"));
        }

        table.SetIcon(RenamerCol::Type, fileRow,
                      role == FileRole::CueSheet ? TableIcons::Cue : TableIcons::Track);
        table.SetCell(RenamerCol::Path, fileRow, path);
        table.SetCell(RenamerCol::CurrentName, fileRow, baseName);
        table.SetCell(RenamerCol::Type, fileRow, ext);
        table.SetCell(RenamerCol::Number, fileRow, track.number);
        table.SetCell(RenamerCol::Title, fileRow, track.title);
        table.SetCell(RenamerCol::Artist, fileRow, track.artist);
        table.SetCell(RenamerCol::Album, fileRow, track.album);
        table.SetCell(RenamerCol::Year, fileRow, track.year);
        table.SetCell(RenamerCol::NewName, fileRow, newName);
        table.SetCell(RenamerCol::Mask, fileRow, tmpl);
        if (track.withoutContent)
            Refuse(table, fileRow);
        else
            SetStatus(table, fileRow, baseName == newName);
    }
}

} // namespace

Outcome RunRenamerScan(OperationContext &context, const RenamerScanOptions &options)
{
    AlbumTable &table = context.table;
    Frontend &frontend = context.frontend;
    const QString &startFolder = options.startFolder;
    if (!ConfirmRescan(table, frontend))
        return Outcome::Of(Outcome::Declined);
    Outcome outcome;
    if (table.Mode() != TableMode::Renamer)
        table.SetupColumns(TableMode::Renamer);
    // Every change of the run is resolved beneath the start folder, and the
    // changes the scan makes on its own (duplicate sheets deleted, read-only
    // files made writable) are a run of their own that can be undone, or part
    // of the run that asked for the scan.
    const AnchorScope anchor(startFolder);
    const RunJournalScope journal(QStringLiteral("scan renamer"), startFolder);
    {
        // One frame over the sheet deletion and the scan keeps the busy flag
        // up between them; the scan frame nests in it.
        OperationFrame frame(context.state, frontend, ScanOperationText());
        if (options.deleteDuplicateCues && !IsCdFileSystem(startFolder)) {
            DeleteDuplicateCuesInTree(
                startFolder,
                [&frame] {
                    frame.ProcessEvents();
                    return !frame.StopRequested();
                },
                [&frontend](const QString &sheet) {
                    return frontend.AllowSideChange(SideChange::DeleteDuplicateCue, sheet);
                });
        }
        RenamerScanStep step(options, frontend);
        const ScanOutcome scan = RunScanFrame(table, context.state, frontend, startFolder, step);
        if (scan.stopped || frame.StopRequested())
            outcome.result = Outcome::Stopped;
        outcome.done = int(scan.albumFolders.size());
        outcome.refused = step.Refused();
        context.state.SetCueCount(step.CueCount());
    }
    // A killed rename run's temporaries and staging folders show up as rows
    // of their own; the user hears about them before Execute finishes them.
    ReportInterruptedRename(startFolder, frontend);
    CheckDuplicateNames(table, frontend, options.quietConflicts);
    return outcome;
}

} // namespace cq
