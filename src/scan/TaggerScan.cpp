#include "scan/TaggerScan.h"

#include "core/AlbumTable.h"
#include "core/RowRules.h"
#include "naming/GeneratorMask.h"
#include "naming/StringUtils.h"
#include "fileops/RunJournal.h"
#include "platform/FileAttributes.h"
#include "scan/ScanFrame.h"
#include "platform/TreeAnchor.h"

namespace cq {

namespace {

struct TagFields
{
    QString artist, album, year, number, title, genre;
};

// A tag value as the user will see it written: the replacement table, the
// normaliser and the upper-case words (no file-name character rules).
QString PreparedValue(const QString &value, const NameOptions &o)
{
    QString s = o.replace ? o.replaceTable.Apply(value) : value;
    s = NormalizeText(s, o.normaliser);
    return o.upCase ? o.upCaseValues.Apply(s) : s;
}

TagFields AlbumFields(int priority, const TGenInfoFromFolder &gen, const TAlbumFromTagInfo &sum)
{
    switch (priority) {
    case GeneratorThenTag:
        return {FirstFilled(gen.Artist, sum.artist),
                FirstFilled(gen.Album, sum.album),
                FirstFilled(gen.Year, sum.year),
                {},
                {},
                sum.genre};
    case TagThenGenerator:
        return {FirstFilled(sum.artist, gen.Artist),
                FirstFilled(sum.album, gen.Album),
                FirstFilled(sum.year, gen.Year),
                {},
                {},
                sum.genre};
    case TagOnly: return {sum.artist, sum.album, sum.year, {}, {}, sum.genre};
    default: return {gen.Artist, gen.Album, gen.Year, {}, {}, {}};
    }
}

// With TagThenGenerator the tag or the generator wins per album: when any
// file of the album has the field, every file keeps its own tag value, even
// an empty one.
TagFields TrackFields(int priority, const TGenInfoFromFolder &gen, const TAlbumFromTagInfo &sum,
                      const TrackParams &fromName, const TTagTrackInfo &tag)
{
    switch (priority) {
    case GeneratorThenTag:
        return {FirstFilled(gen.Artist, tag.artist),    FirstFilled(gen.Album, tag.album),
                FirstFilled(gen.Year, tag.year),        FirstFilled(fromName.Number, tag.number),
                FirstFilled(fromName.Title, tag.title), tag.genre};
    case TagThenGenerator:
        return {sum.artist.isEmpty() ? gen.Artist : tag.artist,
                sum.album.isEmpty() ? gen.Album : tag.album,
                sum.year.isEmpty() ? gen.Year : tag.year,
                FirstFilled(tag.number, fromName.Number),
                FirstFilled(tag.title, fromName.Title),
                tag.genre};
    case TagOnly: return {tag.artist, tag.album, tag.year, tag.number, tag.title, tag.genre};
    default: return {gen.Artist, gen.Album, gen.Year, fromName.Number, fromName.Title, {}};
    }
}

// Artist, Album, Year and Genre with their marks.
void SetAlbumFieldCells(AlbumTable &table, int row, const TagFields &f)
{
    SetTagValueCell(table, TaggerCol::Artist, row, f.artist);
    SetTagValueCell(table, TaggerCol::Album, row, f.album);
    SetTagValueCell(table, TaggerCol::Year, row, f.year);
    SetTagValueCell(table, TaggerCol::Genre, row, f.genre);
}

class TaggerScanStep : public ScanStep
{
public:
    TaggerScanStep(const TaggerScanOptions &options, Frontend &frontend)
        : m_options(options), m_frontend(frontend)
    { }
    void FillAlbum(AlbumTable &table, const ScanAlbum &album) override;

private:
    const TaggerScanOptions &m_options;
    Frontend &m_frontend;
};

void TaggerScanStep::FillAlbum(AlbumTable &table, const ScanAlbum &album)
{
    const TaggerScanOptions &p = m_options;
    const int row = album.albumRow;
    table.AddCheckBox(row, false);
    const AlbumTags tags = ReadAlbumTags(album.files, p.priority != GeneratorOnly);
    const TGenInfoFromFolder gen = p.masks.Read(album.folder);

    table.SetCell(TaggerCol::Path, row, album.folder);
    table.SetCell(TaggerCol::File, row,
                  gen.Success ? gen.Matched : LastPathParts(album.folder, false));
    TagFields a = AlbumFields(p.priority, gen, tags.summary);
    a.artist = PreparedValue(a.artist, p.names);
    a.album = PreparedValue(a.album, p.names);
    // The marker of years that disagree stays readable; the normalisation
    // would leave an empty, unexplained cell.
    if (a.year != kMixedValue)
        a.year = NormalizeYear(a.year);
    SetAlbumFieldCells(table, row, a);

    for (int i = 0; i < album.files.size(); ++i) {
        const QString &path = album.files[i];
        const int fileRow = row + 1 + i;
        ResetListedFileAttributes(path, m_frontend);
        const QString fileName = FileNameOf(path);
        const QString ext = FileExtension(fileName, true);
        const TrackParams fromName = GetTrackParams(fileName, p.leadZero);
        TagFields t = TrackFields(p.priority, gen, tags.summary, fromName, tags.FileTags(i));
        t.title = PreparedValue(t.title, p.names);
        t.artist = PreparedValue(t.artist, p.names);
        t.album = PreparedValue(t.album, p.names);

        table.AddCheckBox(fileRow, false);
        table.SetCell(TaggerCol::Path, fileRow, path);
        table.SetCell(TaggerCol::File, fileRow,
                      fileName.left(fileName.size() - ExtractExt(fileName).size()));
        table.SetCell(TaggerCol::Type, fileRow, ext);
        SetTagValueCell(table, TaggerCol::Number, fileRow, t.number);
        SetTagValueCell(table, TaggerCol::Title, fileRow, t.title);
        SetAlbumFieldCells(table, fileRow, t);
        // A field cell emptied later was emptied by the user: a full update
        // clears that field, where an empty cell keeps the file's value.
        table.MarkScannedCells(fileRow);
    }
}

} // namespace

Outcome RunTaggerScan(OperationContext &context, const TaggerScanOptions &options)
{
    if (!ConfirmRescan(context.table, context.frontend))
        return Outcome::Of(Outcome::Declined);
    if (context.table.Mode() != TableMode::Tagger)
        context.table.SetupColumns(TableMode::Tagger);
    // Every change of the run is resolved beneath the start folder, and the
    // read-only files the scan makes writable are a run of their own that
    // can be undone, or part of the run that asked for the scan.
    const AnchorScope anchor(options.startFolder);
    const RunJournalScope journal(QStringLiteral("scan tagger"), options.startFolder);
    TaggerScanStep step(options, context.frontend);
    const ScanOutcome scan = RunScanFrame(context.table, context.state, context.frontend,
                                          options.startFolder, step);
    Outcome outcome = Outcome::Of(scan.stopped ? Outcome::Stopped : Outcome::Done);
    outcome.done = int(scan.albumFolders.size());
    return outcome;
}

} // namespace cq
