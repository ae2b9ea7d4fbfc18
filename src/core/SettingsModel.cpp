/*
 * Holds the tables that pair each Controls key and each list section of the settings file with its
 * SettingsModel member, along with the list defaults, the constructor and the texts of the
 * combo-box choices. The loader and saver walk ControlKeys() and ListSections() in order, reaching
 * members through the stored pointers-to-member. Because of that, adding a setting means adding a
 * member and an entry here, and the entry's position sets where the key appears in the file.
 */
#include "core/SettingsModel.h"

#include "naming/SettingsLists.h"
#include "naming/StringUtils.h"

#include <algorithm>
#include <array>

namespace cq {

namespace {

using M = SettingsModel;

// Each entry pairs a key with a pointer-to-member, and the variant alternative it lands in (bool,
// int or QString) decides how the value is read and written.
const std::array<ControlKey, 41> kControlKeys = {{
    {"GenAuto", &M::GenAuto},
    {"LettCase", &M::LettCase},
    {"Spaces", &M::Spaces},
    {"ExtLowCase", &M::ExtLowCase},
    {"NumLeadZero", &M::NumLeadZero},
    {"Translit", &M::Translit},
    {"DeTranslit", &M::DeTranslit},
    {"CorrRoma", &M::CorrRoma},
    {"AllowUpCase", &M::AllowUpCase},
    {"ReplaceValues", &M::ReplaceValues},
    {"AndExcluded", &M::AndExcluded},
    {"FindBlankFolders", &M::FindBlankFolders},
    {"DelToRecycle", &M::DelToRecycle},
    {"Covers", &M::Covers},
    {"Lyrics", &M::Lyrics},
    {"Data", &M::Data},
    {"Create2Cue", &M::Create2Cue},
    {"CoverFold", &M::CoverFold},
    {"LyricsFold", &M::LyricsFold},
    {"DataFold", &M::DataFold},
    {"RunAutoScan", &M::RunAutoScan},
    {"DisableConflictMess", &M::DisableConflictMess},
    {"TagEditor", &M::TagEditor},
    {"AltExplorer", &M::AltExplorer},
    {"Priority", &M::Priority},
    {"TaggerPriority", &M::TaggerPriority},
    {"TaggerMode", &M::TaggerMode},
    {"WriteComment", &M::WriteComment},
    {"WriteURL", &M::WriteURL},
    {"CommentText", &M::CommentText},
    {"URLText", &M::URLText},
    {"WriteTagInCue", &M::WriteTagInCue},
    {"AddPrefix", &M::AddPrefix},
    {"DelDoubleCUEs", &M::DelDoubleCUEs},
    {"LastFolder", &M::LastFolder},
    {"ShowSettings", &M::ShowSettings},
    {"ShowButtonPanel", &M::ShowButtonPanel},
    {"FlatButtons", &M::FlatButtons},
    {"SizeInBytes", &M::SizeInBytes},
    {"FreeDBServer", &M::FreeDBServer},
    {"FreeDBUser", &M::FreeDBUser},
}};

// Literals are decoded as UTF-8, so the Cyrillic choice texts below become proper QStrings rather
// than Latin-1 mojibake.
QStringList Texts(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out.append(QString::fromUtf8(t));
    return out;
}

const std::array<ListSection, 10> &Sections()
{
    // A function-local static, so the default QStringLists are built once, on the first call.
    static const std::array<ListSection, 10> sections = {{
        {"GenMasks", "Mask", &M::GenMasks, Texts({"%B - %Y - %A", "%B\\%Y - %A"}), false, "GenIDX",
         "GenIDX"},
        {"NewAlbMasks", "Mask", &M::NewAlbMasks, Texts({"%B - %Y - %A", "%B\\%Y - %A"}), false,
         "NewAlbMAskIDX", "NewAlbMAskIDX"},
        {"NewTrkMasks", "Mask", &M::NewTrkMasks, Texts({"%N - %T", "%N_%T"}), false,
         "NewTrkMaskIDX", "NewTrkMAskIDX"},
        {"NewImgMasks", "Mask", &M::NewImgMasks, Texts({"CDImage", "%B - %Y - %A", "%B - %A"}),
         false, "NewImgMaskIDX", "NewImgMAskIDX"},
        {"UpCaseValues", "Ext", &M::UpCaseValues, Texts({"CD", "EP", "LP", "CDEP"}), true, "", ""},
        {"FindIncudeExts", "Ext", &M::FindIncudeExts, Texts({"*.*"}), true, "", ""},
        // The keep list holds every audio type the program reads (Ogg and
        // Opus too), so a Cleaner run with the defaults never deletes music.
        {"FindExcudeExts", "Ext", &M::FindExcudeExts,
         Texts({"*.ape",  "*.cue", "*.wav",  "*.flac", "*.mpc", "*.mp3", "*.wma", "*.aac",  "*.asf",
                "*.wv",   "*.m4a", "*.m4b",  "*.ofr",  "*.apl", "*.mac", "*.ogg", "*.opus", "*.jpg",
                "*.jpeg", "*.bmp", "*.tiff", "*.gif",  "*.txt", "*.doc", "*.rtf", "*.log"}),
         true, "", ""},
        {"CoverExts", "Ext", &M::CoverExts, Texts({"*.jpg", "*.jpeg", "*.bmp"}), true, "", ""},
        {"LyricsExts", "Ext", &M::LyricsExts, Texts({"*.txt", "*.doc", "*.rtf"}), true, "", ""},
        {"DataExts", "Ext", &M::DataExts, Texts({"*.avi", "*.mpg", "*.mpeg"}), true, "", ""},
    }};
    // For the combo lists the last two fields are the IDXs keys read and written; for NewAlbMasks
    // both are the same spelling, for NewTrkMasks and NewImgMasks they differ only in letter case.
    return sections;
}

} // namespace

std::span<const ControlKey> ControlKeys()
{
    return kControlKeys;
}

std::span<const ListSection> ListSections()
{
    return Sections();
}

// SortCaseBlind is the settings-list helpers' (naming/SettingsLists.cpp).

void SetListItems(ChoiceList &list, const QStringList &items, bool sorted, int index)
{
    // The keepSorted flag is stored with the items so later edits of the list know whether to
    // re-sort.
    list.items = items;
    list.keepSorted = sorted;
    if (sorted) {
        // A sorted list box has no current entry, so any index passed in is ignored.
        SortCaseBlind(list.items);
        list.selected = -1;
        list.text.clear();
        return;
    }
    // For example, items {"a", "b"} with index 1 selects 1 with text "b", while index 2 or -1
    // gives selection -1 and empty text.
    if (index >= 0 && index < list.items.size()) {
        list.selected = index;
        list.text = list.items.at(index);
    } else {
        list.selected = -1;
        list.text.clear();
    }
}

SettingsModel::SettingsModel()
{
    // Index 0 selects the first default of each combo list, and the sorted lists ignore it.
    for (const ListSection &s : Sections())
        SetListItems(this->*s.member, s.defaults, s.sorted, 0);
    // The replacement list has no ListSection entry, so its sorted flag is set here; its items
    // stay empty until loaded.
    ReplaceStr.keepSorted = true;
}

// The position of each text is the int value stored in the setting, so reordering these texts
// changes the meaning of saved settings.
QStringList LettCaseChoices()
{
    return Texts({"Как еСть", "все прописные", "ВСЕ ЗАГЛАВНЫЕ", "Каждая Первая - Заглавная",
                  "Как в предложении"});
}

QStringList SpacesChoices()
{
    return Texts({"Как есть", "Заменять _ на пробелы", "Заменять пробелы на _"});
}

QStringList PriorityChoices()
{
    return Texts({"Генератор, Тэг", "Тэг, Генератор", "Генератор", "Тэг"});
}

QStringList TaggerModeChoices()
{
    return Texts({"Полное обновление тэга", "Заполнение пустых полей", "Только Comment / URL"});
}

} // namespace cq
