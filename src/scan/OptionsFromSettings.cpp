#include "scan/OptionsFromSettings.h"

#include "core/SettingsModel.h"
#include "naming/StringUtils.h"

namespace cq {

namespace {

ScanFieldOptions ScanFieldOptionsFrom(const SettingsModel &s, const QString &startFolder,
                                      int priority)
{
    ScanFieldOptions o;
    o.startFolder = startFolder;
    o.masks = GenMaskSet(BuildMaskList(s.GenMasks.items), s.GenMasks.text, s.GenAuto);
    o.names = NameOptionsFrom(s);
    o.priority = priority;
    o.leadZero = s.NumLeadZero;
    return o;
}

} // namespace

NormaliserOptions NormaliserOptionsFrom(const SettingsModel &s)
{
    NormaliserOptions o;
    o.caseMode = s.LettCase;
    o.blankMode = s.Spaces;
    o.roman = s.CorrRoma;
    o.translit = s.Translit;
    o.detranslit = s.DeTranslit;
    return o;
}

NameOptions NameOptionsFrom(const SettingsModel &s)
{
    return NameOptions(NormaliserOptionsFrom(s), s.AllowUpCase, s.UpCaseValues.items,
                       s.ReplaceValues, s.ReplaceStr.items);
}

RenamerScanOptions RenamerScanOptionsFrom(const SettingsModel &s, const QString &startFolder)
{
    RenamerScanOptions o;
    static_cast<ScanFieldOptions &>(o) = ScanFieldOptionsFrom(s, startFolder, s.Priority);
    o.albumTemplate = s.NewAlbMasks.text;
    o.trackTemplate = s.NewTrkMasks.text;
    o.imageTemplate = s.NewImgMasks.text;
    o.extLowCase = s.ExtLowCase;
    o.addPrefix = s.AddPrefix;
    o.deleteDuplicateCues = s.DelDoubleCUEs;
    o.quietConflicts = s.DisableConflictMess;
    return o;
}

TaggerScanOptions TaggerScanOptionsFrom(const SettingsModel &s, const QString &startFolder)
{
    TaggerScanOptions o;
    static_cast<ScanFieldOptions &>(o) = ScanFieldOptionsFrom(s, startFolder, s.TaggerPriority);
    return o;
}

CleanerOptions CleanerOptionsFrom(const SettingsModel &s, const QString &startFolder)
{
    CleanerOptions o;
    o.startFolder = startFolder;
    o.findMasks = s.FindIncudeExts.items;
    o.keepMasks = s.FindExcudeExts.items;
    o.andExcluded = s.AndExcluded;
    o.findBlankFolders = s.FindBlankFolders;
    o.delToRecycle = s.DelToRecycle;
    o.sizeInBytes = s.SizeInBytes;
    return o;
}

RenamerExecuteOptions RenamerExecuteOptionsFrom(const SettingsModel &s, const QString &startFolder)
{
    RenamerExecuteOptions o;
    o.startFolder = startFolder;
    o.addPrefix = s.AddPrefix;
    o.create2Cue = s.Create2Cue;
    return o;
}

TaggerWriteOptions TaggerWriteOptionsFrom(const SettingsModel &s)
{
    TaggerWriteOptions o;
    o.commentText = s.CommentText;
    o.urlText = s.URLText;
    o.writeComment = s.WriteComment;
    o.writeURL = s.WriteURL;
    o.writeTagInCue = s.WriteTagInCue;
    return o;
}

TaggerWriteMode TaggerWriteModeFrom(const SettingsModel &s)
{
    return TaggerWriteModeFromIndex(s.TaggerMode);
}

TaggerExecuteOptions TaggerExecuteOptionsFrom(const SettingsModel &s, const QString &startFolder)
{
    TaggerExecuteOptions o;
    o.startFolder = startFolder;
    o.mode = TaggerWriteModeFrom(s);
    o.write = TaggerWriteOptionsFrom(s);
    return o;
}

ArrangeOptions ArrangeOptionsFrom(const SettingsModel &s, const QString &startFolder)
{
    ArrangeOptions o;
    o.startFolder = startFolder;
    o.Kind(ArrangeKind::Covers) = {s.Covers, s.CoverExts.items, s.CoverFold};
    o.Kind(ArrangeKind::Lyrics) = {s.Lyrics, s.LyricsExts.items, s.LyricsFold};
    o.Kind(ArrangeKind::Data) = {s.Data, s.DataExts.items, s.DataFold};
    return o;
}

CueToolOptions CueToolOptionsFrom(const SettingsModel &s, const QString &startFolder)
{
    CueToolOptions o;
    o.startFolder = startFolder;
    o.addPrefix = s.AddPrefix;
    o.create2Cue = s.Create2Cue;
    return o;
}

std::optional<TableMode> TableModeFromName(const QString &name)
{
    if (EqualCI(name, QStringLiteral("renamer")))
        return TableMode::Renamer;
    if (EqualCI(name, QStringLiteral("tagger")))
        return TableMode::Tagger;
    if (EqualCI(name, QStringLiteral("cleaner")))
        return TableMode::Cleaner;
    return std::nullopt;
}

std::optional<TaggerWriteMode> TaggerWriteModeFromName(const QString &name)
{
    if (EqualCI(name, QStringLiteral("full")))
        return TaggerWriteMode::Full;
    if (EqualCI(name, QStringLiteral("fill")))
        return TaggerWriteMode::FillEmpty;
    if (EqualCI(name, QStringLiteral("comment")))
        return TaggerWriteMode::CommentAndUrl;
    return std::nullopt;
}

} // namespace cq
