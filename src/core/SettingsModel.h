#pragma once
// Every user setting of the main program with its default: one member per key
// of the settings file's Controls section, one ChoiceList per list section and
// the replacement list. The settings page binds its controls to these members;
// SettingsStore.h loads and saves them.
//
// Members carry the names of their keys and sections in the settings file.

#include "naming/ChoiceList.h"

#include <QString>
#include <QStringList>

#include <span>
#include <variant>

namespace cq {

struct SettingsModel
{
    // Every member at its default; the combo lists select their first entry,
    // as a load without a settings file leaves them.
    SettingsModel();

    // Template and mask lists (combo boxes): kept in the order loaded.
    ChoiceList GenMasks;
    ChoiceList NewAlbMasks;
    ChoiceList NewTrkMasks;
    ChoiceList NewImgMasks;

    // Mask and word lists (sorted list boxes): kept sorted case-blind.
    ChoiceList UpCaseValues;
    ChoiceList FindIncudeExts;
    ChoiceList FindExcudeExts;
    ChoiceList CoverExts;
    ChoiceList LyricsExts;
    ChoiceList DataExts;

    // Controls section, in the file's order.
    bool GenAuto = true;
    int LettCase = 0;
    int Spaces = 0;
    bool ExtLowCase = true;
    bool NumLeadZero = true;
    bool Translit = false;
    bool DeTranslit = false;
    bool CorrRoma = true;
    bool AllowUpCase = true;
    bool ReplaceValues = false;
    bool AndExcluded = true;
    bool FindBlankFolders = true;
    bool DelToRecycle = true;
    bool Covers = true;
    bool Lyrics = true;
    bool Data = true;
    bool Create2Cue = false;
    QString CoverFold = QStringLiteral("Cover");
    QString LyricsFold = QStringLiteral("Lyrics");
    QString DataFold = QStringLiteral("Data");
    bool RunAutoScan = false;
    bool DisableConflictMess = false;
    QString TagEditor;
    QString AltExplorer;
    int Priority = 2;
    int TaggerPriority = 2;
    int TaggerMode = 0;
    bool WriteComment = true;
    bool WriteURL = true;
    QString CommentText = QStringLiteral("Tagged by CQ_Quillon");
    // No link of ours by default: the project has no page of its own yet, and
    // an empty link leaves every file's link as it is (TagWritePlan.h).
    QString URLText;
    bool WriteTagInCue = true;
    bool AddPrefix = false;
    bool DelDoubleCUEs = true;
    QString LastFolder;
    bool ShowSettings = false;
    bool ShowButtonPanel = false;
    bool FlatButtons = true;
    bool SizeInBytes = true;
    // The FreeDB server's CDDB-over-HTTP address (scheme and host, port 80
    // unless it names another) and the e-mail-shaped identity of the hello.
    QString FreeDBServer = QStringLiteral("http://gnudb.gnudb.org");
    QString FreeDBUser = QStringLiteral("quillon@localhost");

    // Replacement rules "find=replacement" (ReplaceStr.txt): kept sorted
    // case-blind.
    ChoiceList ReplaceStr;
};

// One key of the Controls section and the member that holds it.
struct ControlKey
{
    const char *name;
    std::variant<bool SettingsModel::*, int SettingsModel::*, QString SettingsModel::*> member;
};

// Every Controls key in the file's order.
std::span<const ControlKey> ControlKeys();

// One list section of the settings file.
struct ListSection
{
    const char *name;
    const char *keyPrefix; // "Mask" or "Ext"
    ChoiceList SettingsModel::*member;
    QStringList defaults; // in the order given; sorted lists sort them on use
    bool sorted;          // a list box kept in case-blind order
    // The selected entry's key in the IDXs section, for the combo lists: read
    // and written under spellings that differ only in letter case, which the
    // case-blind lookup treats as one key. Empty for the other lists.
    const char *idxKeyRead;
    const char *idxKeyWritten;
};

// The ten list sections in the file's order.
std::span<const ListSection> ListSections();

// Sorts items without regard to letter case (the program's case table);
// items equal but for case keep their order.
void SortCaseBlind(QStringList &items);

// Fills a list with items: a sorted list sorts them and selects nothing; a
// combo list keeps their order and selects the entry at index (no selection
// and an empty text when index is outside the list).
void SetListItems(ChoiceList &list, const QStringList &items, bool sorted, int index);

// Texts of the entries of the int settings' combo boxes, index = value.
QStringList LettCaseChoices();
QStringList SpacesChoices();
QStringList PriorityChoices(); // Priority and TaggerPriority
QStringList TaggerModeChoices();

} // namespace cq
