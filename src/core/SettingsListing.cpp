/*
 * Produces a commented INI text of a settings model. It writes the model through WriteSettings,
 * then walks the sections and entries in the order the resulting IniFile holds them. A "; " note
 * line goes above a section or key whenever the fixed note table knows its name. Names are matched
 * without regard to letter case, so a key spelled "NewAlbMAskIDX" in the table and a differently
 * cased key in the file still meet. Keys the table does not know, such as list entries, get no
 * note line of their own.
 */
#include "core/SettingsListing.h"

#include "core/IniFile.h"
#include "core/SettingsModel.h"
#include "core/SettingsStore.h"

#include <QHash>

namespace cq {

namespace {

// Plain C strings let the note table be a constant array; they become QStrings only once, when
// NoteFor first builds its hash.
struct Note
{
    const char *name; // a section, or a key of the IDXs or Controls section
    const char *text;
};

// What each section and key does, as the settings page offers it.
const Note kNotes[] = {
    {"GenMasks", "Generator masks: how album folder names are read into Artist, Year and Album"},
    {"NewAlbMasks", "Renamer: album folder name templates (%B artist, %A album, %Y year)"},
    {"NewTrkMasks", "Renamer: track name templates (%N number, %T title, %B, %A, %Y)"},
    {"NewImgMasks", "Renamer: CD image name templates"},
    {"UpCaseValues", "Words always written in upper case"},
    {"FindIncudeExts", "Cleaner: masks of the files to find"},
    {"FindExcudeExts", "Cleaner: masks of the files to keep"},
    {"CoverExts", "Arrangement: masks of cover files"},
    {"LyricsExts", "Arrangement: masks of lyrics files"},
    {"DataExts", "Arrangement: masks of other data files"},
    {"IDXs", "The selected entry of each template and mask list, counted from 0"},
    {"GenIDX", "selected generator mask"},
    {"NewAlbMAskIDX", "selected album folder template"},
    {"NewTrkMAskIDX", "selected track template"},
    {"NewImgMAskIDX", "selected CD image template"},
    {"Controls", "Every other setting: 1 is on, 0 is off"},
    {"GenAuto", "pick the generator mask that fits each folder"},
    {"LettCase", "letter case: 0 as is, 1 lower, 2 upper, 3 Each Word, 4 Sentence"},
    {"Spaces", "blanks: 0 as is, 1 underscores to blanks, 2 blanks to underscores"},
    {"ExtLowCase", "extensions in lower case"},
    {"NumLeadZero", "track numbers with a leading 0"},
    {"Translit", "transliterate Cyrillic to Latin"},
    {"DeTranslit", "transliterate Latin to Cyrillic"},
    {"CorrRoma", "correct Roman numerals"},
    {"AllowUpCase", "apply the always-upper-case words"},
    {"ReplaceValues", "apply the replacement rules of ReplaceStr.txt"},
    {"AndExcluded", "Cleaner: except the files to keep"},
    {"FindBlankFolders", "Cleaner: delete empty folders"},
    {"DelToRecycle", "Cleaner: delete to the trash (0 deletes for good)"},
    {"Covers", "arrange cover files into their folder"},
    {"Lyrics", "arrange lyrics files into their folder"},
    {"Data", "arrange other data files into their folder"},
    {"Create2Cue", "write a second CUE sheet for a wav image"},
    {"CoverFold", "folder for covers, inside each album"},
    {"LyricsFold", "folder for lyrics, inside each album"},
    {"DataFold", "folder for other data, inside each album"},
    {"RunAutoScan", "scan at once when started with a folder"},
    {"DisableConflictMess", "no messages about duplicate new names"},
    {"TagEditor", "the external tag editor program"},
    {"AltExplorer", "another file manager program (empty: the system's)"},
    {"Priority", "Renamer sources: 0 generator then tag, 1 tag then generator, 2 generator, 3 tag"},
    {"TaggerPriority", "Tagger sources, as Priority"},
    {"TaggerMode", "tag writing: 0 full update, 1 fill empty fields, 2 Comment and URL only"},
    {"WriteComment", "write the Comment field"},
    {"WriteURL", "write the URL field"},
    {"CommentText", "the Comment text"},
    {"URLText", "the URL text"},
    {"WriteTagInCue", "write the tag fields into CUE sheets too"},
    {"AddPrefix", "add the image type to CUE sheet names"},
    {"DelDoubleCUEs", "delete duplicate CUE sheets before a Renamer scan"},
    {"LastFolder", "the start folder"},
    {"ShowSettings", "the window shows the settings panel"},
    {"ShowButtonPanel", "the window shows the table's button row"},
    {"FlatButtons", "flat tool buttons"},
    {"SizeInBytes", "Cleaner: sizes in bytes"},
    {"FreeDBServer", "the FreeDB server's address"},
    {"FreeDBUser", "the user name the FreeDB server is greeted with"},
};

QString NoteFor(const QString &name)
{
    // The hash is built on the first call and kept for later calls. Its keys are lower-cased, so a
    // lookup of "GENAUTO" or "genauto" finds the "GenAuto" note. If two notes shared a name, the
    // later insert would replace the earlier one.
    static const QHash<QString, QString> notes = [] {
        QHash<QString, QString> all;
        for (const Note &note : kNotes)
            all.insert(QString::fromLatin1(note.name).toLower(), QString::fromUtf8(note.text));
        return all;
    }();
    // An unknown name gives an empty string, which the callers below treat as "no note line".
    return notes.value(name.toLower());
}

} // namespace

QString CommentedSettingsText(const SettingsModel &model)
{
    // A three-line comment header heads the text; each section then starts after a blank line.
    QString text = QStringLiteral(
        "; CQ_Quillon settings. Save as Settings.ini and pass with --settings, or put\n"
        "; it beside the program. Lines starting with ';' are comments; a missing key\n"
        "; takes its default. The replacement rules live in ReplaceStr.txt beside it.\n");
    // The sections and keys that appear, and their values, are whatever WriteSettings puts into
    // the IniFile; this function adds only comments and layout.
    const IniFile ini = WriteSettings(model);
    for (const IniFile::Section &section : ini.Sections()) {
        text += QLatin1Char('\n');
        const QString sectionNote = NoteFor(section.name);
        // The section's note goes above its bracket line, so "[Controls]" is preceded by "; Every
        // other setting: 1 is on, 0 is off".
        if (!sectionNote.isEmpty())
            text += QStringLiteral("; ") + sectionNote + QLatin1Char('\n');
        text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
        for (const IniFile::Entry &entry : section.entries) {
            // List entries (Mask0, Ext3, ...) share their section's note.
            const QString note = NoteFor(entry.key);
            // For the key GenAuto this emits "; pick the generator mask that fits each folder",
            // then "GenAuto=" followed by its value.
            if (!note.isEmpty())
                text += QStringLiteral("; ") + note + QLatin1Char('\n');
            // The key and value go out as the IniFile entry holds them, with no quoting or
            // escaping added here.
            text += entry.key + QLatin1Char('=') + entry.value + QLatin1Char('\n');
        }
    }
    // Each line, the last entry's included, ends in "\n", so the text ends with a newline whenever
    // any section was written.
    return text;
}

} // namespace cq
