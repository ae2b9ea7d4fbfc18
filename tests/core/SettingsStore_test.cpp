/*
 * Checks how LoadSettings and SaveSettings carry a SettingsModel to and from Settings.ini and
 * ReplaceStr.txt in a settings folder, and how the places of the settings and list files are
 * chosen. The fixture gives each test a fresh temporary folder. Tests write raw bytes with
 * WriteBytes and load them through LoadFrom, which spoils one field first so a load is seen to
 * start from defaults. Models are compared with ExpectSameSettings, which walks the ListSections
 * and ControlKeys tables, so every list section and control key is covered without being named
 * here.
 */
#include "core/SettingsStore.h"
#include "platform/Codec1251.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace cq;

namespace {

// A file that cannot be opened reads as empty bytes, so a missing file and an empty one compare
// alike.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing ASSERT here ends only this helper, not the calling test, which then goes on with
// whatever file is there.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// "\n" line ends of a readable literal as the "\r\n" of the file.
QByteArray Crlf(const char *text)
{
    return QByteArray(text).replace("\n", "\r\n");
}

QString Key(const char *name)
{
    return QString::fromLatin1(name);
}

// Compares two models member by member, naming what differs.
void ExpectSameSettings(const SettingsModel &a, const SettingsModel &b)
{
    // ListSections pairs each section name with a pointer to a ChoiceList member, so a.*s.member
    // reaches the same list in either model without naming it.
    for (const ListSection &s : ListSections()) {
        SCOPED_TRACE(s.name);
        const ChoiceList &x = a.*s.member;
        const ChoiceList &y = b.*s.member;
        EXPECT_EQ(x.items, y.items);
        EXPECT_EQ(x.selected, y.selected);
        EXPECT_EQ(x.text, y.text);
        EXPECT_EQ(x.keepSorted, y.keepSorted);
    }
    for (const ControlKey &k : ControlKeys()) {
        SCOPED_TRACE(k.name);
        // ControlKey::member holds a member pointer of one of several types. std::visit hands the
        // held pointer to a generic lambda, so one comparison covers every control key whatever
        // its type.
        std::visit([&](auto member) { EXPECT_EQ(a.*member, b.*member); }, k.member);
    }
    EXPECT_EQ(a.ReplaceStr.items, b.ReplaceStr.items);
}

// This fixture gives each test a fresh temporary settings folder. Path, Ini and Rules build their
// paths from base at the moment they are called.
class SettingsStoreTest : public ::testing::Test
{
public:
    QString Path(const QString &name) const { return base + QLatin1Char('/') + name; }
    QString Ini() const { return Path("Settings.ini"); }
    QString Rules() const { return Path("ReplaceStr.txt"); }

    SettingsModel LoadFrom(const QByteArray &iniBytes)
    {
        WriteBytes(Ini(), iniBytes);
        SettingsModel m;
        m.LettCase = 99; // proves that load starts from the defaults
        EXPECT_TRUE(LoadSettings(base, m));
        return m;
    }

    QTemporaryDir tmp;
    // base is initialised from tmp, which is declared first and so already exists. Tests that
    // reassign base move Path, Ini and Rules along with it.
    QString base = tmp.path(); // the settings folder
};

} // namespace

TEST_F(SettingsStoreTest, MissingFilesGiveDefaults)
{
    SettingsModel m;
    m.GenAuto = false;
    m.ReplaceStr.items = {"x=y"};
    // With neither file present, LoadSettings returns false yet still resets the model, so the
    // changed GenAuto and rule list are gone.
    EXPECT_FALSE(LoadSettings(base, m));
    ExpectSameSettings(m, SettingsModel());

    EXPECT_EQ(m.GenMasks.items, (QStringList {"%B - %Y - %A", "%B\\%Y - %A"}));
    EXPECT_EQ(m.GenMasks.selected, 0);
    EXPECT_EQ(m.GenMasks.text, "%B - %Y - %A");
    EXPECT_EQ(m.NewImgMasks.items, (QStringList {"CDImage", "%B - %Y - %A", "%B - %A"}));
    EXPECT_EQ(m.UpCaseValues.items, (QStringList {"CD", "CDEP", "EP", "LP"}));
    // The -1 selects nothing, unlike the mask lists above, which start on their first item.
    EXPECT_EQ(m.UpCaseValues.selected, -1);
    EXPECT_TRUE(m.ReplaceStr.items.isEmpty());
    EXPECT_EQ(m.URLText, "");
    EXPECT_EQ(m.CommentText, "Tagged by CQ_Quillon");
    EXPECT_EQ(m.Priority, 2);
    EXPECT_EQ(m.TaggerPriority, 2);
}

TEST_F(SettingsStoreTest, ExcludeMaskDefaultsAreSortedCaseBlind)
{
    const SettingsModel m;
    EXPECT_EQ(m.FindExcudeExts.items,
              (QStringList {"*.aac",  "*.ape", "*.apl",  "*.asf", "*.bmp", "*.cue",  "*.doc",
                            "*.flac", "*.gif", "*.jpeg", "*.jpg", "*.log", "*.m4a",  "*.m4b",
                            "*.mac",  "*.mp3", "*.mpc",  "*.ofr", "*.ogg", "*.opus", "*.rtf",
                            "*.tiff", "*.txt", "*.wav",  "*.wma", "*.wv"}));
    EXPECT_TRUE(m.FindExcudeExts.keepSorted);

    // A saved keep list is the user's own: no default is added to it.
    const SettingsModel saved = LoadFrom(Crlf("[FindExcudeExts]\nExt0=*.mp3\nExt1=*.flac\n"));
    // Loaded items are sorted with letter case ignored, so *.flac moves ahead of *.mp3.
    EXPECT_EQ(saved.FindExcudeExts.items, (QStringList {"*.flac", "*.mp3"}));
}

TEST_F(SettingsStoreTest, LoadedExtListsAndRulesAreSortedCaseBlind)
{
    WriteBytes(Rules(), "b=2\r\n\xB8=\xE5\r\nA=1\r\n\xC0=a\r\n"); // ё=е, А=a
    const SettingsModel m = LoadFrom(
        Crlf("[CoverExts]\nExt0=*.PNG\nExt1=*.bmp\nExt2=*.Jpg\n"
             "[UpCaseValues]\nExt0=\xDF\xC0\nExt1=\xE0\xE1\nExt2=Zz\n"));
    // The file order is dropped for a case-blind sort, giving *.bmp, *.Jpg, *.PNG.
    EXPECT_EQ(m.CoverExts.items, (QStringList {"*.bmp", "*.Jpg", "*.PNG"}));
    // Latin before Cyrillic, letter case ignored: аб (U+0430..) before ЯА.
    EXPECT_EQ(m.UpCaseValues.items, (QStringList {"Zz", "аб", "ЯА"}));
    // Ё stands before А, as in the code page.
    EXPECT_EQ(m.ReplaceStr.items, (QStringList {"A=1", "b=2", "ё=е", "А=a"}));
    EXPECT_TRUE(m.ReplaceStr.keepSorted);
}

TEST_F(SettingsStoreTest, RoundTripKeepsEverySetting)
{
    // Every Controls key away from its default.
    SettingsModel m;
    // Every control key is moved off its default according to its type. Bools are flipped and ints
    // raised by 3. Strings become Cyrillic text holding the key's name and an '=' sign, so each
    // string differs and must survive both encoding and the value split.
    for (const ControlKey &k : ControlKeys()) {
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(m.*member)>;
                if constexpr (std::is_same_v<T, bool>)
                    m.*member = !(m.*member);
                else if constexpr (std::is_same_v<T, int>)
                    m.*member = m.*member + 3;
                else
                    m.*member = QStringLiteral("Значение %1 = ё").arg(Key(k.name));
            },
            k.member);
    }
    // The IDXs keys, two of them written in another letter case than read.
    SetListItems(m.GenMasks, {"%A", "%B - %A", "%Y"}, false, 2);
    SetListItems(m.NewAlbMasks, {"%B", "%A"}, false, 1);
    SetListItems(m.NewTrkMasks, {"%N. %T", "%N - %T", "%T"}, false, 1);
    SetListItems(m.NewImgMasks, {"Образ", "CDImage", "%B", "%A"}, false, 3);
    SetListItems(m.DataExts, {"*.mkv", "*.Avi"}, true, -1);
    SetListItems(m.ReplaceStr, {"ъ=", "feat.=ft.", "&=and"}, true, -1);

    ASSERT_TRUE(SaveSettings(base, m));
    const QByteArray written = ReadBytes(Ini());
    // The IDXs keys for the track and image masks are written with the spelling "MAsk". Reading
    // them back still works because lookup folds letter case.
    EXPECT_TRUE(written.contains("\r\nNewTrkMAskIDX=1\r\n"));
    EXPECT_TRUE(written.contains("\r\nNewImgMAskIDX=3\r\n"));
    EXPECT_TRUE(written.endsWith("\r\nFreeDBServer=" + EncodeCp1251(m.FreeDBServer)
                                 + "\r\nFreeDBUser=" + EncodeCp1251(m.FreeDBUser) + "\r\n"));

    SettingsModel back;
    ASSERT_TRUE(LoadSettings(base, back));
    ExpectSameSettings(back, m);
    // Selected indexes 1 and 3 come back as the text of those items, %N - %T and %A.
    EXPECT_EQ(back.NewTrkMasks.text, "%N - %T");
    EXPECT_EQ(back.NewImgMasks.text, "%A");
    // DataExts is kept sorted, so it comes back in case-blind order even though it was set the
    // other way round.
    EXPECT_EQ(back.DataExts.items, (QStringList {"*.Avi", "*.mkv"}));

    // Saving what was loaded gives the same bytes again.
    ASSERT_TRUE(SaveSettings(base, back));
    // A second save of the loaded model must match byte for byte, which shows that load and save
    // lose nothing and order things the same way.
    EXPECT_EQ(ReadBytes(Ini()), written);
}

TEST_F(SettingsStoreTest, WrittenFileHasExactSectionAndKeyOrder)
{
    SettingsModel m;
    // The list is emptied with index 0, yet the file says GenIDX=-1: an empty list saves no
    // selection.
    SetListItems(m.GenMasks, {}, false, 0); // emptied: no section, its IDXs key first
    m.NewAlbMasks.selected = 1;
    m.NewImgMasks.selected = 2;
    // The emptied UpCaseValues list leaves out its section as well, as the expected bytes show.
    SetListItems(m.UpCaseValues, {}, true, -1);
    // The list is set unsorted but saved sorted, so *.cue comes before *.log in the file.
    SetListItems(m.FindExcudeExts, {"*.log", "*.cue"}, true, -1);
    m.LastFolder = QStringLiteral("/музыка/Альбомы");
    m.TaggerMode = 1;
    ASSERT_TRUE(SaveSettings(base, m));

    // The exact file: IDXs first, then each non-empty list section, then Controls with every key
    // in a fixed order. Sections are parted by a blank line, and LastFolder is stored as
    // Windows-1251 bytes.
    const QByteArray expected = Crlf(
        "[IDXs]\n"
        "GenIDX=-1\n"
        "NewAlbMAskIDX=1\n"
        "NewTrkMAskIDX=0\n"
        "NewImgMAskIDX=2\n"
        "\n"
        "[NewAlbMasks]\n"
        "Mask0=%B - %Y - %A\n"
        "Mask1=%B\\%Y - %A\n"
        "\n"
        "[NewTrkMasks]\n"
        "Mask0=%N - %T\n"
        "Mask1=%N_%T\n"
        "\n"
        "[NewImgMasks]\n"
        "Mask0=CDImage\n"
        "Mask1=%B - %Y - %A\n"
        "Mask2=%B - %A\n"
        "\n"
        "[FindIncudeExts]\n"
        "Ext0=*.*\n"
        "\n"
        "[FindExcudeExts]\n"
        "Ext0=*.cue\n"
        "Ext1=*.log\n"
        "\n"
        "[CoverExts]\n"
        "Ext0=*.bmp\n"
        "Ext1=*.jpeg\n"
        "Ext2=*.jpg\n"
        "\n"
        "[LyricsExts]\n"
        "Ext0=*.doc\n"
        "Ext1=*.rtf\n"
        "Ext2=*.txt\n"
        "\n"
        "[DataExts]\n"
        "Ext0=*.avi\n"
        "Ext1=*.mpeg\n"
        "Ext2=*.mpg\n"
        "\n"
        "[Controls]\n"
        "GenAuto=1\n"
        "LettCase=0\n"
        "Spaces=0\n"
        "ExtLowCase=1\n"
        "NumLeadZero=1\n"
        "Translit=0\n"
        "DeTranslit=0\n"
        "CorrRoma=1\n"
        "AllowUpCase=1\n"
        "ReplaceValues=0\n"
        "AndExcluded=1\n"
        "FindBlankFolders=1\n"
        "DelToRecycle=1\n"
        "Covers=1\n"
        "Lyrics=1\n"
        "Data=1\n"
        "Create2Cue=0\n"
        "CoverFold=Cover\n"
        "LyricsFold=Lyrics\n"
        "DataFold=Data\n"
        "RunAutoScan=0\n"
        "DisableConflictMess=0\n"
        "TagEditor=\n"
        "AltExplorer=\n"
        "Priority=2\n"
        "TaggerPriority=2\n"
        "TaggerMode=1\n"
        "WriteComment=1\n"
        "WriteURL=1\n"
        "CommentText=Tagged by CQ_Quillon\n"
        "URLText=\n"
        "WriteTagInCue=1\n"
        "AddPrefix=0\n"
        "DelDoubleCUEs=1\n"
        "LastFolder=/\xEC\xF3\xE7\xFB\xEA\xE0/\xC0\xEB\xFC\xE1\xEE\xEC\xFB\n"
        "ShowSettings=0\n"
        "ShowButtonPanel=0\n"
        "FlatButtons=1\n"
        "SizeInBytes=1\n"
        "FreeDBServer=http://gnudb.gnudb.org\n"
        "FreeDBUser=quillon@localhost\n");
    EXPECT_EQ(ReadBytes(Ini()), expected);
    EXPECT_EQ(ReadBytes(Rules()), QByteArray()); // an empty rule list: an empty file

    // The emptied lists come back with their defaults.
    SettingsModel back;
    ASSERT_TRUE(LoadSettings(base, back));
    // An emptied list comes back as the defaults, but the saved -1 still applies to them.
    EXPECT_EQ(back.GenMasks.items, SettingsModel().GenMasks.items);
    EXPECT_EQ(back.GenMasks.selected, -1); // the stored -1 still selects nothing
    EXPECT_EQ(back.GenMasks.text, "");
    EXPECT_EQ(back.UpCaseValues.items, SettingsModel().UpCaseValues.items);
    EXPECT_EQ(back.LastFolder, QStringLiteral("/музыка/Альбомы"));
}

TEST_F(SettingsStoreTest, ReplacementListIsWindows1251WithCrLf)
{
    SettingsModel m;
    SetListItems(m.ReplaceStr, {"ё=е", "Feat.=ft."}, true, -1);
    ASSERT_TRUE(SaveSettings(base, m));
    // The rules are sorted on save, so the Latin line comes first, and the Cyrillic line is stored
    // as Windows-1251.
    EXPECT_EQ(ReadBytes(Rules()), QByteArray("Feat.=ft.\r\n\xB8=\xE5\r\n"));

    SettingsModel back;
    LoadSettings(base, back);
    EXPECT_EQ(back.ReplaceStr.items, (QStringList {"Feat.=ft.", "ё=е"}));
}

// A file a user wrote in UTF-8 reads as UTF-8, a Windows-1251 file as
// before; a value Windows-1251 cannot hold is saved in UTF-8 after a
// byte-order mark instead of as "?", and the file reads back the same.
TEST_F(SettingsStoreTest, SettingsFilesInUtf8ReadAndWriteWithoutLoss)
{
    const QString cyrillic = QStringLiteral("Обложки");
    // This text has characters Windows-1251 cannot hold, which forces the UTF-8 form on save; the
    // Cyrillic value above fits Windows-1251.
    const QString beyond = QStringLiteral("Cover 日本 ü");
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString cover;
    } cases[] = {
        {"Windows-1251", "[Controls]\r\nCoverFold=" + EncodeCp1251(cyrillic) + "\r\n", cyrillic},
        {"UTF-8", "[Controls]\nCoverFold=" + cyrillic.toUtf8() + "\n", cyrillic},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF[Controls]\r\nCoverFold=" + beyond.toUtf8() + "\r\n", beyond},
        {"ASCII", "[Controls]\r\nCoverFold=Art\r\n", "Art"},
        // Not valid UTF-8 (a lone lead byte after ASCII): Windows-1251.
        {"broken UTF-8", "[Controls]\r\nCoverFold=A\xD0\r\n", QStringLiteral("AР")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case loads, saves and loads again, so the chosen encoding must survive a round
        // trip.
        const SettingsModel loaded = LoadFrom(c.bytes);
        EXPECT_EQ(loaded.CoverFold, c.cover);

        ASSERT_TRUE(SaveSettings(base, loaded));
        const QByteArray saved = ReadBytes(Ini());
        const bool needsUtf8 = !IsCp1251Encodable(c.cover);
        // Only a value Windows-1251 cannot hold leads to a byte-order mark; the other cases are
        // saved without one.
        EXPECT_EQ(saved.startsWith("\xEF\xBB\xBF"), needsUtf8);
        // Read as Windows-1251, a saved file must not show the value with its foreign characters
        // replaced by '?'.
        EXPECT_FALSE(DecodeCp1251(saved).contains(QStringLiteral("CoverFold=Cover ?")));
        SettingsModel back;
        ASSERT_TRUE(LoadSettings(base, back));
        ExpectSameSettings(loaded, back);
    }

    // The replacement list beside it follows the same rules.
    SettingsModel m;
    SetListItems(m.ReplaceStr, {"ü=ue", "ё=е"}, true, -1);
    ASSERT_TRUE(SaveSettings(base, m));
    EXPECT_EQ(ReadBytes(Rules()), "\xEF\xBB\xBF" + QStringLiteral("ü=ue\r\nё=е\r\n").toUtf8());
    SettingsModel back;
    LoadSettings(base, back);
    EXPECT_EQ(back.ReplaceStr.items, m.ReplaceStr.items);
}

TEST_F(SettingsStoreTest, ListSectionTakesEveryKeyInFileOrder)
{
    // Sections are matched case-blind and merged, and every key becomes an item whatever its name.
    // That gives B, A and Mask0, then Z from the repeated section, while b is dropped as a repeat
    // of B.
    const SettingsModel m = LoadFrom(Crlf("[genmasks]\nB=%B - %A\nA=%A\nMask0=%Y\nb=dup\n"
                                          "[GenMasks]\nZ=%Z\n"
                                          "[NewTrkMasks]\n"
                                          "[NewImgMasks]\nMask0=\n"));
    EXPECT_EQ(m.GenMasks.items, (QStringList {"%B - %A", "%A", "%Y", "%Z"}));
    // With no IDXs section, the index defaults to 0 and the text to the first item.
    EXPECT_EQ(m.GenMasks.selected, 0);
    EXPECT_EQ(m.GenMasks.text, "%B - %A");
    // A section without keys takes the defaults; an empty value is an item.
    EXPECT_EQ(m.NewTrkMasks.items, SettingsModel().NewTrkMasks.items);
    EXPECT_EQ(m.NewImgMasks.items, QStringList {""});
}

TEST_F(SettingsStoreTest, SelectedIndexOutsideListSelectsNothing)
{
    struct Case
    {
        const char *idx;
        int selected;
        const char *text;
    };
    // The default track list has two items, so index 2 is already outside it. "x" is not a number,
    // so ReadInt gives 0.
    const Case cases[] = {
        {"0", 0, "%N - %T"}, {"1", 1, "%N_%T"}, {"2", -1, ""},       // one past the end
        {"7", -1, ""},       {"-1", -1, ""},    {"x", 0, "%N - %T"}, // not a number: the default 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.idx);
        const SettingsModel m = LoadFrom(QByteArray("[IDXs]\r\nNewTrkMaskIDX=") + c.idx + "\r\n");
        EXPECT_EQ(m.NewTrkMasks.items.size(), 2);
        EXPECT_EQ(m.NewTrkMasks.selected, c.selected);
        EXPECT_EQ(m.NewTrkMasks.text, c.text);
    }
}

TEST_F(SettingsStoreTest, ControlValuesParseOrFallBack)
{
    struct Case
    {
        const char *line;
        void (*check)(const SettingsModel &);
    };
    // Booleans take any integer other than 0 as true and keep their default on anything else
    // (GenAuto true, Translit false). Priority falls back to 2 for a non-integer, and strings keep
    // their blanks and everything after the first '='.
    const Case cases[] = {
        {"genauto=0", [](const SettingsModel &m) { EXPECT_FALSE(m.GenAuto); }},
        {"GENAUTO=no", [](const SettingsModel &m) { EXPECT_TRUE(m.GenAuto); }},
        {"Translit=5", [](const SettingsModel &m) { EXPECT_TRUE(m.Translit); }},
        {"Translit=-1", [](const SettingsModel &m) { EXPECT_TRUE(m.Translit); }},
        {"Translit=yes", [](const SettingsModel &m) { EXPECT_FALSE(m.Translit); }},
        {"Translit=", [](const SettingsModel &m) { EXPECT_FALSE(m.Translit); }},
        {"Priority=0", [](const SettingsModel &m) { EXPECT_EQ(m.Priority, 0); }},
        {"Priority=two", [](const SettingsModel &m) { EXPECT_EQ(m.Priority, 2); }},
        {"Priority=3.0", [](const SettingsModel &m) { EXPECT_EQ(m.Priority, 2); }},
        {"lettcase=4", [](const SettingsModel &m) { EXPECT_EQ(m.LettCase, 4); }},
        {"CoverFold=", [](const SettingsModel &m) { EXPECT_EQ(m.CoverFold, ""); }},
        {"CoverFold= Обложки ",
         [](const SettingsModel &m) { EXPECT_EQ(m.CoverFold, " Обложки "); }},
        {"commenttext=a=b", [](const SettingsModel &m) { EXPECT_EQ(m.CommentText, "a=b"); }},
        // A file from before the FreeDB keys keeps their defaults.
        {"SizeInBytes=0",
         [](const SettingsModel &m) {
             EXPECT_EQ(m.FreeDBServer, "http://gnudb.gnudb.org");
             EXPECT_EQ(m.FreeDBUser, "quillon@localhost");
         }},
        {"freedbserver=http://127.0.0.1:8880",
         [](const SettingsModel &m) { EXPECT_EQ(m.FreeDBServer, "http://127.0.0.1:8880"); }},
        {"FreeDBUser=me@example.org",
         [](const SettingsModel &m) { EXPECT_EQ(m.FreeDBUser, "me@example.org"); }},
        // No link of ours by default; a user's own link is kept as given.
        {"WriteURL=1", [](const SettingsModel &m) { EXPECT_EQ(m.URLText, ""); }},
        {"URLText=http://example.org/mine",
         [](const SettingsModel &m) { EXPECT_EQ(m.URLText, "http://example.org/mine"); }},
        // The old default that earlier versions saved is no link of the user's.
        {"URLText=http://www.cq-quillon.net",
         [](const SettingsModel &m) { EXPECT_EQ(m.URLText, ""); }},
        {"URLText=http://www.cq-quillon.net/mine",
         [](const SettingsModel &m) { EXPECT_EQ(m.URLText, "http://www.cq-quillon.net/mine"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // An upper-case header with mixed-case keys shows that lookup folds case on both; each
        // line is encoded as Windows-1251.
        QByteArray bytes = "[CONTROLS]\r\n";
        bytes += EncodeCp1251(QString::fromUtf8(c.line)) + "\r\n";
        c.check(LoadFrom(bytes));
    }
}

TEST_F(SettingsStoreTest, SaveThatCannotReplaceTheFileWritesNothing)
{
    const QByteArray oldIni = "[Controls]\r\nLettCase=3\r\n";
    const QByteArray oldRules = "old=rule\r\n";
    struct Case
    {
        const char *name;
        void (*setUp)(SettingsStoreTest &t);
        bool iniWritten;
    };
    // Each case breaks one file before the save. SaveSettings must return false and leave every
    // old file as it was, except that when only the rule list is blocked, Settings.ini is already
    // written.
    const Case cases[] = {
        {"Settings.ini is a folder with something in it",
         [](SettingsStoreTest &t) {
             ASSERT_TRUE(QFile::remove(t.Ini()));
             // A folder with something in it takes the file's place, which a save cannot simply
             // replace.
             ASSERT_TRUE(QDir(t.base).mkpath("Settings.ini/keep"));
         },
         false},
        {"Settings.ini is read-only",
         [](SettingsStoreTest &t) {
             ASSERT_TRUE(
                 QFile::setPermissions(t.Ini(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
         },
         false},
        {"only ReplaceStr.txt is read-only",
         [](SettingsStoreTest &t) {
             ASSERT_TRUE(QFile::setPermissions(t.Rules(), QFileDevice::ReadOwner));
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reassigning base moves Path, Ini and Rules into the case's own folder, so no case sees
        // another's files.
        base = tmp.filePath(QString::fromUtf8(c.name)); // each case in a folder of its own
        ASSERT_TRUE(QDir().mkpath(base));
        WriteBytes(Ini(), oldIni);
        WriteBytes(Rules(), oldRules);
        c.setUp(*this);
        // Hidden entries are included in this listing before the save, so any temporary left
        // behind would show in the comparison afterwards.
        const QStringList before = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                        | QDir::Hidden);

        SettingsModel m;
        SetListItems(m.ReplaceStr, {"new=rule"}, true, -1);
        EXPECT_FALSE(SaveSettings(base, m));

        if (QFileInfo(Ini()).isFile()) {
            SettingsModel back;
            LoadSettings(base, back);
            // A written ini holds the defaults, where LettCase is 0, while an untouched one still
            // holds 3.
            EXPECT_EQ(back.LettCase, c.iniWritten ? 0 : 3);
        } else {
            // When the folder still stands in place of Settings.ini, the save removed neither it
            // nor what it holds.
            EXPECT_TRUE(QFileInfo(Path("Settings.ini/keep")).isDir());
        }
        EXPECT_EQ(ReadBytes(Rules()), oldRules);
        // No temporary is left behind.
        EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  before);
    }

    // Neither is anything written into a folder that is not there.
    SettingsModel m;
    EXPECT_FALSE(SaveSettings(Path("missing"), m));
    EXPECT_FALSE(QFileInfo::exists(Path("missing")));
}

TEST_F(SettingsStoreTest, SaveReplacesOldFilesAndLeavesForeignTemporariesAlone)
{
    WriteBytes(Ini(), "[Controls]\r\nLettCase=3\r\n");
    WriteBytes(Rules(), "old=rule\r\n");
    // A file of the temporary's name (an earlier crash) is not ours to take.
    WriteBytes(Path("Settings.ini~"), "leftover");

    SettingsModel m;
    m.LettCase = 1;
    // Saving replaces both old files: LettCase becomes 1, and the rule list, empty in the model,
    // empties the file.
    ASSERT_TRUE(SaveSettings(base, m));
    SettingsModel back;
    LoadSettings(base, back);
    EXPECT_EQ(back.LettCase, 1);
    EXPECT_TRUE(back.ReplaceStr.items.isEmpty());
    EXPECT_EQ(ReadBytes(Path("Settings.ini~")), "leftover");
    // Only the three named files remain, and the leftover temporary keeps its bytes.
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList {"ReplaceStr.txt", "Settings.ini", "Settings.ini~"}));
}

// A settings file that is there but cannot be read is never taken for a
// missing one: its defaults are loaded, and it is named with the reason.
// (A folder in the file's place is the case every user, root included, can
// make; permissions are the same path through the reader.)
TEST_F(SettingsStoreTest, FilesThereButUnreadableAreNamed)
{
    const struct
    {
        const char *name;
        bool iniBlocked;
        bool rulesBlocked;
    } cases[] = {
        {"Settings.ini", true, false},
        {"ReplaceStr.txt", false, true},
        {"both", true, true},
        {"neither", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        base = tmp.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(base));
        if (c.iniBlocked)
            ASSERT_TRUE(QDir().mkpath(Ini()));
        else
            WriteBytes(Ini(), "[Controls]\r\nLettCase=3\r\n");
        if (c.rulesBlocked)
            ASSERT_TRUE(QDir().mkpath(Rules()));
        else
            WriteBytes(Rules(), "a=b\r\n");

        SettingsModel m;
        QList<UnreadablePath> unreadable;
        // The return is true whenever Settings.ini was read. A blocked rule list alone does not
        // fail the load; it only leaves the list empty and is named.
        EXPECT_EQ(LoadSettings(base, m, &unreadable), !c.iniBlocked);
        EXPECT_EQ(m.LettCase, c.iniBlocked ? SettingsModel().LettCase : 3);
        EXPECT_EQ(m.ReplaceStr.items, c.rulesBlocked ? QStringList() : QStringList {"a=b"});
        QStringList named;
        for (const UnreadablePath &file : unreadable) {
            named << file.path;
            EXPECT_EQ(file.reason, "it is a folder");
        }
        QStringList expected;
        if (c.iniBlocked)
            expected << QDir::toNativeSeparators(Ini());
        if (c.rulesBlocked)
            expected << QDir::toNativeSeparators(Rules());
        // Blocked files are named with native separators, Settings.ini before ReplaceStr.txt.
        EXPECT_EQ(named, expected);
    }
}

TEST_F(SettingsStoreTest, ExplicitSettingsPathUsesTheListBesideIt)
{
    ASSERT_TRUE(QDir(base).mkpath("other"));
    const QString other = Path("other/my.ini");
    WriteBytes(other, "[Controls]\r\nRunAutoScan=1\r\n");
    WriteBytes(Path("other/ReplaceStr.txt"), "x=y\r\n");
    WriteBytes(Rules(), "not=this\r\n");

    SettingsModel m;
    // LoadSettingsFile reads the rule list from the folder of the given file, so other's x=y is
    // loaded and not the base folder's list.
    EXPECT_TRUE(LoadSettingsFile(other, m));
    EXPECT_TRUE(m.RunAutoScan);
    EXPECT_EQ(m.ReplaceStr.items, QStringList {"x=y"});
    EXPECT_FALSE(LoadSettingsFile(Path("other/none.ini"), m));
    EXPECT_FALSE(m.RunAutoScan);
    // A missing file resets the controls to their defaults, yet the rule list beside it is still
    // read, so x=y stays.
    EXPECT_EQ(m.ReplaceStr.items, QStringList {"x=y"});
}

TEST_F(SettingsStoreTest, SettingsFolderIsProgramFolderWhenWritable)
{
    const QString fallback = Path("config/CQ_Quillon");
    // A writable program folder is itself the settings folder, returned in native form, and the
    // fallback is not made.
    EXPECT_EQ(ChooseSettingsFolder(base, fallback), QDir::toNativeSeparators(base));
    EXPECT_FALSE(QFileInfo::exists(fallback));

    // Not a usable folder, or an installed copy that only root may write to
    // (and root runs): the fallback, created on the way.
    WriteBytes(Path("plain-file"), "x");
    QDir().mkpath(Path("installed"));
    WriteBytes(Path("installed/") + kInstalledMarkerName, "x");
    // A plain file, a missing path, an empty path and a folder holding the installed marker all
    // lead to the fallback, which is created when needed.
    for (const QString &program :
         {Path("plain-file"), Path("no-such-folder"), QString(), Path("installed")}) {
        SCOPED_TRACE(program.toStdString());
        EXPECT_EQ(ChooseSettingsFolder(program, fallback), QDir::toNativeSeparators(fallback));
        EXPECT_TRUE(QFileInfo(fallback).isDir());
    }
}

// Genres.txt and ReplUmlauts.txt live with the settings; the copy installed
// beside the program is taken over once, never written.
TEST_F(SettingsStoreTest, ListFilesLiveWithTheSettings)
{
    const QString program = Path("lib/cq-quillon");
    const QString user = Path("config/CQ_Quillon");
    QDir().mkpath(program);
    QDir().mkpath(user);
    WriteBytes(program + "/Genres.txt", "Rock\r\nJazz\r\n");

    // The same folder: the file itself, nothing copied.
    EXPECT_EQ(UserListFile("Genres.txt", program, program),
              QDir::toNativeSeparators(program + "/Genres.txt"));
    // Settings elsewhere: the installed list taken over, then the user's own kept.
    const QString taken = UserListFile("Genres.txt", program, user);
    EXPECT_EQ(taken, QDir::toNativeSeparators(user + "/Genres.txt"));
    // On the first call the installed list is copied into the user's folder.
    EXPECT_EQ(ReadBytes(taken), "Rock\r\nJazz\r\n");
    WriteBytes(taken, "Blues\r\n");
    // Once the user's copy exists it is kept: a second call does not copy the installed list over
    // it, and the installed file is never written.
    EXPECT_EQ(ReadBytes(UserListFile("Genres.txt", program, user)), "Blues\r\n");
    EXPECT_EQ(ReadBytes(program + "/Genres.txt"), "Rock\r\nJazz\r\n");
    // Nothing installed: the user's path, no file made.
    EXPECT_EQ(UserListFile("ReplUmlauts.txt", program, user),
              QDir::toNativeSeparators(user + "/ReplUmlauts.txt"));
    EXPECT_FALSE(QFileInfo::exists(user + "/ReplUmlauts.txt"));
}
