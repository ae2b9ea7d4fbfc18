// The command-line program over hostile surroundings: start folders that are
// no folders or cannot be read, folders it may not enter, a collection it may
// not write, files without the write bit, names with every character a
// Windows name may not hold plus Cyrillic, CJK and emoji, and CUE sheets in
// UTF-16. Each case gets its message or status, and every file's bytes are
// still there afterwards.

#include "support/EdgeTree.h"
#include "support/TsvRecords.h"

#include "fileops/CueSheet.h"
#include "platform/Codec1251.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

using cq::test::EdgeTree;
using cq::test::QuillonRun;
using cq::test::RunningAsRoot;
using cq::test::RunQuillonAs;
using cq::test::ShowRun;
using cq::test::SmallFlac;
using cq::test::TsvRecords;

const QString kNoStartFolder = QStringLiteral(
    "CQ_Quillon: Внимание!: Не найдена или не задана стартовая директория!\n");

// Settings with a Cleaner find list and the cover arrangement switched on.
const QByteArray kSettings
    = "[Controls]\r\nAndExcluded=0\r\nFindBlankFolders=0\r\nDelToRecycle=0\r\n"
      "SizeInBytes=1\r\nCovers=1\r\nLyrics=0\r\nData=0\r\nCoverFold=Cover\r\n"
      "[FindIncudeExts]\r\nExt0=*.tmp\r\n"
      "[CoverExts]\r\nExt0=*.jpg\r\n";

// Every command that takes a start folder, with --yes so that no question is
// what stops it.
const QStringList kStartCommands[] = {
    {"scan", "renamer"}, {"scan", "tagger"}, {"scan", "cleaner"}, {"rename"},     {"tag"},
    {"clean"},           {"arrange"},        {"cue-case"},        {"cue-images"},
};

QuillonRun RunIn(const EdgeTree &tree, const QStringList &command, const QString &start,
                 bool asNobody = false)
{
    const QString settings = tree.File(QStringLiteral("Settings.ini"), kSettings);
    return RunQuillonAs(
        QStringList {QStringLiteral("--settings"), settings, QStringLiteral("--yes")} + command
            + QStringList {start},
        asNobody);
}

// One album beside the tree's settings file.
void MakeAlbum(const EdgeTree &tree, const QString &folder)
{
    tree.File(folder + QStringLiteral("/01 - One.flac"), SmallFlac());
    tree.File(folder + QStringLiteral("/cover.jpg"), "jpeg " + folder.toUtf8());
    tree.File(folder + QStringLiteral("/x.tmp"), "garbage " + folder.toUtf8());
    tree.File(folder + QStringLiteral("/Disc.cue"),
              "PERFORMER \"band\"\r\nTITLE \"live\"\r\nFILE \"Old.flac\" WAVE\r\n");
}

} // namespace

TEST(EdgeBatch, StartFolderThatIsNoFolderGetsTheScanMessageAndTouchesNothing)
{
    EdgeTree tree;
    tree.File(QStringLiteral("plain.flac"), SmallFlac());
    const auto before = tree.Snapshot();
    const QString starts[] = {tree.Path(QStringLiteral("missing")),
                              tree.Path(QStringLiteral("plain.flac")), QString(),
                              QStringLiteral("   ")};
    for (const QStringList &command : kStartCommands) {
        for (const QString &start : starts) {
            SCOPED_TRACE((command.join(' ') + " [" + start + "]").toStdString());
            const QuillonRun run = RunIn(tree, command, start);
            EXPECT_EQ(run.exitCode, 2) << ShowRun(run).toStdString();
            EXPECT_EQ(run.err, kNoStartFolder);
            EXPECT_TRUE(run.out.isEmpty());
        }
    }
    // The commands on one album or one file say what is wrong with the path.
    const struct
    {
        QStringList args;
        QString err;
    } own[] = {
        {{"albums", tree.Path("missing")}, "no such folder"},
        {{"discid", tree.Path("plain.flac")}, "is not a folder"},
        {{"tags", tree.Path("missing.flac")}, "no such file"},
        {{"duration", tree.Path("missing.flac")}, "no such file"},
    };
    for (const auto &c : own) {
        const QuillonRun run = RunQuillonAs(c.args, false);
        EXPECT_EQ(run.exitCode, 2) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.err.contains(c.err)) << ShowRun(run).toStdString();
    }
    tree.File(QStringLiteral("Settings.ini"), QByteArray()); // not part of the comparison
    auto after = tree.Snapshot();
    after.remove(QStringLiteral("Settings.ini"));
    EXPECT_EQ(after, before);
}

// The lines that name folders the run could not read, in their order.
QStringList NamedFolders(const QString &err)
{
    static const QRegularExpression line(QStringLiteral("^CQ_Quillon: cannot read folder (.*): "
                                                        "[^:]+$"),
                                         QRegularExpression::MultilineOption);
    QStringList named;
    for (auto it = line.globalMatch(err); it.hasNext();)
        named << it.next().captured(1);
    return named;
}

// A start folder nobody may list, and albums beside folders nobody may read
// or only read but not search: every command names each such folder on a line
// of its own and fails, and still shows or handles everything it could read.
TEST(EdgeBatch, UnreadableFoldersAreNamedAndFailTheRun)
{
    if (!cq::test::ChildMeetsPermissions())
        GTEST_SKIP() << "running as root without setpriv: no permission can be denied";
    EdgeTree tree;
    MakeAlbum(tree, QStringLiteral("Music/Band - 2001 - Open"));
    MakeAlbum(tree, QStringLiteral("Music/Band - 2002 - Shut"));
    MakeAlbum(tree, QStringLiteral("Music/Band - 2003 - Names"));
    MakeAlbum(tree, QStringLiteral("Locked/Band - 2004 - Deep"));
    const QString settings = tree.File(QStringLiteral("Settings.ini"), kSettings);
    const bool nobody = RunningAsRoot(); // root reads anything: the child runs as nobody
    const auto before = tree.Snapshot();
    const QString music = tree.Path("Music");
    const QString locked = tree.Path("Locked");
    const QStringList musicGaps {music + "/Band - 2002 - Shut", music + "/Band - 2003 - Names"};
    const auto lock = [&] {
        EdgeTree::SetMode(musicGaps[0], 0);
        EdgeTree::SetMode(musicGaps[1], 0444); // names may be read, nothing behind them
        EdgeTree::SetMode(locked, 0);
    };
    lock();

    const struct
    {
        QStringList command;
        QString start;
        QString inOut; // what it could read is still there
        QString inErr;
    } cases[] = {
        {{"albums"}, music, "album\t" + music + "/Band - 2001 - Open\n", QString()},
        {{"scan", "renamer"},
         music,
         "Band - 2001 - Open/01 - One.flac",
         "scan: 1 album folder found\n"},
        {{"scan", "tagger"},
         music,
         "Band - 2001 - Open/01 - One.flac",
         "scan: 1 album folder found\n"},
        {{"scan", "cleaner"},
         music,
         "\t" + music + "/Band - 2001 - Open/\t",
         "scan: 1 file found\n"},
        {{"--dry-run", "rename"}, music, "Band - 2001 - Open/01 - One.flac", "dry run: "},
        {{"albums"}, locked, QString(), QString()},
        {{"scan", "renamer"}, locked, QString(), "scan: 0 album folders found\n"},
        {{"scan", "tagger"}, locked, QString(), "scan: 0 album folders found\n"},
        {{"scan", "cleaner"}, locked, QString(), "Сообщение: Ничего не найдено!"},
        {{"--dry-run", "rename"}, locked, QString(), QString()},
        {{"--yes", "tag"}, locked, QString(), QString()},
        {{"--yes", "arrange"}, locked, QString(), "Альбомов не найдено!"},
        {{"--yes", "cue-case"}, locked, QString(), "Не найдено ни одного CUE-файла!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.command.join(' ') + " " + c.start).toStdString());
        const QuillonRun run = RunQuillonAs(
            QStringList {"--settings", settings} + c.command + QStringList {c.start}, nobody);
        EXPECT_EQ(run.exitCode, 1) << ShowRun(run).toStdString();
        EXPECT_EQ(NamedFolders(run.err), c.start == locked ? QStringList {locked} : musicGaps)
            << ShowRun(run).toStdString();
        EXPECT_TRUE(run.out.contains(c.inOut)) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.err.contains(c.inErr)) << ShowRun(run).toStdString();
        EXPECT_FALSE(run.err.contains("Ошибка при поиске файлов!")) << "the folder is named";
    }

    // A file nobody may read: the one-file commands say so instead of
    // printing empty values.
    const QString hidden = tree.File(QStringLiteral("Closed/01.flac"), SmallFlac());
    EdgeTree::SetMode(hidden, 0);
    for (const char *command : {"tags", "duration"}) {
        const QuillonRun run = RunQuillonAs({command, hidden}, nobody);
        EXPECT_EQ(run.exitCode, 2) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.err.startsWith("CQ_Quillon: cannot read " + hidden + ": "))
            << ShowRun(run).toStdString();
    }
    EdgeTree::SetMode(hidden, 0644);
    QFile::remove(hidden);

    // The commands that change files do their work where they could read.
    if (nobody)
        tree.GiveToNobody(); // from here on nobody may change what it can reach
    lock();
    {
        const QuillonRun run = RunQuillonAs({"--settings", settings, "--yes", "clean", music},
                                            nobody);
        EXPECT_EQ(run.exitCode, 1) << ShowRun(run).toStdString();
        EXPECT_EQ(NamedFolders(run.err), musicGaps) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.err.contains("Сообщение: Чистка завершена!")) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.out.contains("\tDeleted\t")) << ShowRun(run).toStdString();
    }
    EXPECT_FALSE(tree.Exists("Music/Band - 2001 - Open/x.tmp"));
    {
        const QuillonRun run = RunQuillonAs({"--settings", settings, "--yes", "arrange", music},
                                            nobody);
        EXPECT_EQ(run.exitCode, 1) << ShowRun(run).toStdString();
        EXPECT_EQ(NamedFolders(run.err), musicGaps) << ShowRun(run).toStdString();
    }
    EXPECT_TRUE(tree.Exists("Music/Band - 2001 - Open/Cover/cover.jpg"));

    tree.File(QStringLiteral("Settings.ini"), kSettings);
    for (const QString &folder : musicGaps + QStringList {locked})
        EdgeTree::SetMode(folder, 0755);
    auto after = tree.Snapshot();
    // The one file the Cleaner was asked to delete is the only one gone.
    const QStringList lost = EdgeTree::Lost(before, after);
    EXPECT_EQ(lost, QStringList {"Music/Band - 2001 - Open/x.tmp"});
    for (const QString &folder :
         {QStringLiteral("Music/Band - 2002 - Shut"), QStringLiteral("Music/Band - 2003 - Names"),
          QStringLiteral("Locked/Band - 2004 - Deep")})
        for (const QString &name : {QStringLiteral("01 - One.flac"), QStringLiteral("cover.jpg"),
                                    QStringLiteral("x.tmp"), QStringLiteral("Disc.cue")})
            EXPECT_EQ(after.value(folder + "/" + name), before.value(folder + "/" + name))
                << qPrintable(folder + "/" + name);
}

// Settings that are there but cannot be read stop the run before it starts,
// naming the file and the reason: the defaults would clean with masks the
// user never set. The same for the replacement list beside them and for the
// settings found in the settings folder.
TEST(EdgeBatch, UnreadableSettingsStopTheRunBeforeItStarts)
{
    EdgeTree tree;
    MakeAlbum(tree, QStringLiteral("Music/Band - 2001 - Open"));
    tree.File(QStringLiteral("Music/Band - 2001 - Open/notes.txt"), "the user's own");
    const bool permissions = cq::test::ChildMeetsPermissions();
    const bool nobody = RunningAsRoot();
    const QString music = tree.Path("Music");
    const QString closed = tree.File(QStringLiteral("closed/Settings.ini"), kSettings);
    const QString closedRules = tree.File(QStringLiteral("rules/ReplaceStr.txt"), "a=b\r\n");
    const QString besideRules = tree.File(QStringLiteral("rules/Settings.ini"), kSettings);
    const QString folderIni = tree.Folder(QStringLiteral("folder/Settings.ini"));
    const QString folderRules = tree.Folder(QStringLiteral("folderRules/ReplaceStr.txt"));
    const QString besideFolderRules = tree.File(QStringLiteral("folderRules/Settings.ini"),
                                                kSettings);
    const QString config = tree.Folder(QStringLiteral("config"));
    const QString found = tree.File(QStringLiteral("config/CQ_Quillon/Settings.ini"), kSettings);
    const auto before = tree.Snapshot();
    for (const QString &file : {closed, closedRules, found})
        EdgeTree::SetMode(file, 0);

    const struct
    {
        const char *name;
        QStringList settings; // --settings and its path, or nothing
        QString named;        // the file the message names
        QString reason;       // empty: the system's, whatever its wording
        bool needsPermissions;
    } cases[] = {
        {"no read permission", {"--settings", closed}, closed, QString(), true},
        {"a folder in its place", {"--settings", folderIni}, folderIni, "it is a folder", false},
        {"the list beside it", {"--settings", besideRules}, closedRules, QString(), true},
        {"a folder for the list",
         {"--settings", besideFolderRules},
         folderRules,
         "it is a folder",
         false},
        {"in the settings folder", {}, found, QString(), true},
    };
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsPermissions && !permissions)
            continue;
        // Only a user who may not write the program's own folder keeps the
        // settings in the configuration folder.
        if (c.settings.isEmpty() && !nobody)
            continue;
        const QuillonRun run = RunQuillonAs(c.settings + QStringList {"--dry-run", "clean", music},
                                            nobody, env);
        EXPECT_EQ(run.exitCode, 2) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << ShowRun(run).toStdString();
        const QString line = "CQ_Quillon: cannot read settings file " + c.named + ": ";
        EXPECT_TRUE(run.err.startsWith(line)) << ShowRun(run).toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << ShowRun(run).toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(run.err, line + c.reason + "\n");
        }
    }
    for (const QString &file : {closed, closedRules, found})
        EdgeTree::SetMode(file, 0644);
    EXPECT_EQ(tree.Snapshot(), before);
}

// A collection the program may read but not change: every writing command
// reports its failure, and not one byte changes.
TEST(EdgeBatch, ReadOnlyCollectionReportsEveryFailureAndChangesNothing)
{
    EdgeTree tree;
    MakeAlbum(tree, QStringLiteral("Music/band - 2001 - live"));
    const QString settings = tree.File(QStringLiteral("Settings.ini"), kSettings);
    const bool nobody = RunningAsRoot();
    if (!nobody)
        tree.MakeReadOnly();
    const auto before = tree.Snapshot();
    const QString start = tree.Path("Music");

    const struct
    {
        QStringList command;
        int exitCode;
        QString inOut; // a status of the printed table
        QString inErr; // a message
    } cases[] = {
        {{"rename"}, 1, "\tERROR #201!!\t", "Переименовано папок - 0 Переименовано треков - 0"},
        {{"tag"},
         1,
         "\tError!\t",
         "Внимание!: Внимание! В некоторые файлы не удалось записать тэги!"},
        {{"clean"}, 1, "\tError\t", "Сообщение: Чистка завершена!"},
        {{"cue-case"}, 1, QString(), "Внимание!: Не удалось сохранить CUE-файл!"},
        {{"cue-images"}, 1, QString(), "Внимание!: Не удалось сохранить CUE-файл!"},
        // A folder that cannot be made is passed over without a message; a
        // file that would not move is a failure of the command line's run.
        {{"arrange"}, 1, "\tError\n", "Выполнено!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command.join(' ').toStdString());
        // Without root the files are the test user's own: the Tagger may make
        // them writable, as is its rule, and write in place.
        if (!nobody && c.command.front() == "tag")
            continue;
        const QuillonRun run = RunQuillonAs(QStringList {"--settings", settings, "--yes"}
                                                + c.command + QStringList {start},
                                            nobody);
        EXPECT_EQ(run.exitCode, c.exitCode) << ShowRun(run).toStdString();
        if (!c.inOut.isEmpty()) {
            EXPECT_TRUE(run.out.contains(c.inOut)) << ShowRun(run).toStdString();
        }
        EXPECT_TRUE(run.err.contains(c.inErr)) << ShowRun(run).toStdString();
        EXPECT_EQ(tree.Snapshot(), before);
    }
    EXPECT_FALSE(tree.Exists("Music/band - 2001 - live/Cover"));
}

// Files without the owner's write bit in writable folders: the Tagger makes
// them writable and writes, the Cleaner deletes them, the Renamer renames
// them; the written file is still a valid FLAC stream.
TEST(EdgeBatch, FilesWithoutTheWriteBitFollowTheirRules)
{
    EdgeTree tree;
    MakeAlbum(tree, QStringLiteral("Music/Band - 2001 - Live"));
    tree.File(QStringLiteral("Music/Band - 2001 - Live/02 two.flac"), SmallFlac() + "2");
    const QString album = tree.Path("Music/Band - 2001 - Live");
    for (const char *name : {"01 - One.flac", "02 two.flac", "x.tmp", "Disc.cue"})
        EdgeTree::SetMode(album + "/" + name, 0444);
    const QString settings = tree.File(QStringLiteral("Settings.ini"), kSettings);
    const auto run = [&](const QStringList &command) {
        return RunQuillonAs(QStringList {"--settings", settings, "--yes"} + command
                                + QStringList {tree.Path("Music")},
                            false);
    };

    const QuillonRun tag = run({"tag"});
    EXPECT_EQ(tag.exitCode, 0) << ShowRun(tag).toStdString();
    EXPECT_EQ(tag.out.count("\tTagged!\t"), 3) << ShowRun(tag).toStdString();
    EXPECT_TRUE(QFileInfo(album + "/01 - One.flac").permissions() & QFile::WriteOwner);
    QProcess flac;
    flac.start("flac", {"-t", "-s", album + "/01 - One.flac"});
    ASSERT_TRUE(flac.waitForFinished(30000));
    EXPECT_EQ(flac.exitCode(), 0) << flac.readAllStandardError().toStdString();
    const QuillonRun tags = RunQuillonAs({"tags", album + "/01 - One.flac"}, false);
    EXPECT_EQ(TsvRecords(tags.out).value(0).value("Artist"), "Band") << ShowRun(tags).toStdString();

    EdgeTree::SetMode(album + "/02 two.flac", 0444);
    const auto before = tree.Snapshot();
    const QuillonRun clean = run({"clean"});
    EXPECT_EQ(clean.exitCode, 0) << ShowRun(clean).toStdString();
    EXPECT_TRUE(clean.out.contains("\tDeleted\t")) << ShowRun(clean).toStdString();
    EXPECT_FALSE(QFileInfo::exists(album + "/x.tmp"));

    const QuillonRun rename = run({"rename"});
    EXPECT_EQ(rename.exitCode, 0) << ShowRun(rename).toStdString();
    EXPECT_TRUE(rename.out.contains("\tRenamed\t")) << ShowRun(rename).toStdString();
    EXPECT_TRUE(QFileInfo::exists(album + "/02 - two.flac"));
    auto expected = before;
    expected.remove("Music/Band - 2001 - Live/x.tmp");
    EXPECT_EQ(EdgeTree::Lost(expected, tree.Snapshot()), QStringList());
}

// Folder and file names with every character a Windows name may not hold
// (all but '/' can be written on Linux), Cyrillic, CJK and emoji.
TEST(EdgeBatch, NamesWithForbiddenCharactersAndOtherScripts)
{
    EdgeTree tree;
    const QString unicode = QStringLiteral("Бах - 2001 - 東京 🎵");
    const QString forbidden = QStringLiteral("x\\y:z*?\"<>|");
    tree.File(unicode + QStringLiteral("/01 - Кол 🎵.flac"), SmallFlac());
    tree.File(unicode + QStringLiteral("/02 - a\\b:c*d?e\"f<g>h|i.flac"), SmallFlac() + "2");
    tree.File(forbidden + QStringLiteral("/01 - q\\w.flac"), SmallFlac() + "3");
    const auto before = tree.Snapshot();

    const QuillonRun scan = RunQuillonAs({"scan", "renamer", tree.Root()}, false);
    EXPECT_EQ(scan.exitCode, 0) << ShowRun(scan).toStdString();
    EXPECT_TRUE(scan.out.contains(tree.Root() + "/" + unicode + "/01 - Кол 🎵.flac"))
        << ShowRun(scan).toStdString();
    EXPECT_TRUE(scan.err.endsWith("CQ_Quillon: scan: 2 album folders found\n"))
        << ShowRun(scan).toStdString();

    const QuillonRun rename = RunQuillonAs({"--yes", "rename", tree.Root()}, false);
    const auto after = tree.Snapshot();
    EXPECT_EQ(EdgeTree::Lost(before, after), QStringList()) << ShowRun(rename).toStdString();
    EXPECT_EQ(after.size(), before.size());
    // The names that needed it were renamed, and no new name holds a
    // forbidden character; the name in other scripts was right already.
    EXPECT_TRUE(after.contains(unicode + "/01 - Кол 🎵.flac"));
    for (const QString &path : after.keys()) {
        const QString name = QFileInfo(path).fileName();
        if (path.startsWith(unicode) && !name.startsWith("01")) {
            EXPECT_FALSE(name.contains(QRegularExpression(R"([\\:*?"<>|])"))) << qPrintable(path);
        }
    }
    // A folder named with a backslash reads as two levels in the program's
    // notation; no mask fits it, so its new name holds nothing of its fields:
    // it is refused with a status and its content stays.
    EXPECT_TRUE(rename.out.contains("\t -  - \tERROR!\t")) << ShowRun(rename).toStdString();
    EXPECT_EQ(rename.exitCode, 1);
    EXPECT_TRUE(tree.Exists(forbidden + "/01 - q_w.flac"));

    const QuillonRun tag = RunQuillonAs({"--yes", "tag", tree.Root()}, false);
    EXPECT_EQ(tag.exitCode, 0) << ShowRun(tag).toStdString();
    EXPECT_EQ(tag.out.count("\tTagged!\t"), 3) << ShowRun(tag).toStdString();
    const QuillonRun tags = RunQuillonAs({"tags", tree.Path(unicode + "/01 - Кол 🎵.flac")}, false);
    EXPECT_EQ(TsvRecords(tags.out).value(0).value("Artist"), "Бах") << ShowRun(tags).toStdString();
}

// CUE sheets in UTF-16 with a byte-order mark, in both byte orders: read,
// corrected and written back in their own encoding.
TEST(EdgeBatch, Utf16CueSheetsKeepTheirEncoding)
{
    const QString text = QStringLiteral("PERFORMER \"группа\"\r\nTITLE \"東京 live\"\r\n"
                                        "FILE \"Old.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                                        "    TITLE \"🎵 one\"\r\n    INDEX 01 00:00:00\r\n");
    const struct
    {
        const char *name;
        QByteArray bom;
        QStringConverter::Encoding encoding;
        cq::CueEncoding cue;
    } cases[] = {
        {"little-endian", QByteArray("\xFF\xFE", 2), QStringConverter::Utf16LE,
         cq::CueEncoding::Utf16LeWithBom},
        {"big-endian", QByteArray("\xFE\xFF", 2), QStringConverter::Utf16BE,
         cq::CueEncoding::Utf16BeWithBom},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.bom + QStringEncoder(c.encoding)(text);
        const cq::CueSheet sheet = cq::DecodeCueSheet(bytes);
        EXPECT_EQ(sheet.encoding, c.cue);
        ASSERT_EQ(sheet.lines.size(), 6);
        EXPECT_EQ(sheet.lines[1], QStringLiteral("TITLE \"東京 live\""));
        EXPECT_EQ(cq::EncodeCueSheet(sheet), bytes);

        EdgeTree tree;
        tree.File(QStringLiteral("Music/Alb/CDImage.flac"), SmallFlac());
        tree.File(QStringLiteral("Music/Alb/Disc.cue"), bytes);
        const QString start = tree.Path("Music");

        const QuillonRun disc = RunQuillonAs({"discid", tree.Path("Music/Alb")}, false);
        EXPECT_EQ(disc.exitCode, 0) << ShowRun(disc).toStdString();
        EXPECT_TRUE(disc.out.startsWith("02000001")) << ShowRun(disc).toStdString();

        // The Tagger writes its lines into a sheet in the sheet's encoding.
        tree.File(QStringLiteral("Tagged/Band - 2001 - Live/CDImage.flac"), SmallFlac());
        tree.File(QStringLiteral("Tagged/Band - 2001 - Live/Disc.cue"), bytes);
        const QuillonRun tag = RunQuillonAs({"--yes", "tag", tree.Path("Tagged")}, false);
        EXPECT_EQ(tag.exitCode, 0) << ShowRun(tag).toStdString();
        const QByteArray tagged = tree.Read("Tagged/Band - 2001 - Live/Disc.cue");
        ASSERT_TRUE(tagged.startsWith(c.bom));
        QStringDecoder decodeTagged(c.encoding);
        const QString taggedText = decodeTagged(tagged.mid(2));
        EXPECT_FALSE(decodeTagged.hasError());
        EXPECT_TRUE(taggedText.contains("REM DATE \"2001\"\r\n")) << taggedText.toStdString();
        EXPECT_TRUE(taggedText.contains("\r\nPERFORMER \"Band\"\r\nTITLE \"Live\"\r\n"));
        EXPECT_TRUE(taggedText.endsWith("    TITLE \"🎵 one\"\r\n    INDEX 01 00:00:00\r\n"));

        const QuillonRun cueCase = RunQuillonAs({"--yes", "cue-case", start}, false);
        EXPECT_EQ(cueCase.exitCode, 0) << ShowRun(cueCase).toStdString();
        const QuillonRun images = RunQuillonAs({"--yes", "cue-images", start}, false);
        EXPECT_EQ(images.exitCode, 0) << ShowRun(images).toStdString();

        QStringList cues = QDir(tree.Path("Music/Alb")).entryList({"*.cue"});
        ASSERT_EQ(cues.size(), 1) << cues.join(' ').toStdString();
        const QByteArray written = tree.Read("Music/Alb/" + cues[0]);
        ASSERT_TRUE(written.startsWith(c.bom));
        QStringDecoder decode(c.encoding);
        const QString back = decode(written.mid(2));
        EXPECT_FALSE(decode.hasError());
        EXPECT_EQ(back,
                  QStringLiteral("PERFORMER \"Группа\"\r\nTITLE \"東京 Live\"\r\n"
                                 "FILE \"CDImage.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                                 "    TITLE \"🎵 One\"\r\n    INDEX 01 00:00:00\r\n"));
        EXPECT_EQ(tree.Read("Music/Alb/CDImage.flac"), SmallFlac());
    }
}

// An album whose sub-folder the program may not change (no write bit: a
// folder can only move to another parent when it is writable): the album row
// reports the failed move, and what had moved already comes back, so the
// album stays whole under its old name.
TEST(EdgeBatch, AlbumWithAFolderThatCannotMoveReportsItsFailure)
{
    EdgeTree tree;
    tree.File(QStringLiteral("Music/Band - 2001 - live_album/01 - a.flac"), SmallFlac());
    tree.File(QStringLiteral("Music/Band - 2001 - live_album/Scans/a.jpg"), "scan");
    // Every word capitalised: the album and its track need new names.
    const QString settings = tree.File(QStringLiteral("Settings.ini"),
                                       "[Controls]\r\nLettCase=3\r\n");
    const bool nobody = RunningAsRoot();
    if (nobody)
        tree.GiveToNobody();
    const auto before = tree.Snapshot();
    EdgeTree::SetMode(tree.Path("Music/Band - 2001 - live_album/Scans"), 0555);

    const QuillonRun run = RunQuillonAs(
        {"--settings", settings, "--yes", "rename", tree.Path("Music")}, nobody);
    EXPECT_EQ(run.exitCode, 1) << ShowRun(run).toStdString();
    EXPECT_TRUE(run.out.contains("\tBand - 2001 - Live_Album\tERROR!\t"))
        << ShowRun(run).toStdString();
    EXPECT_TRUE(run.err.contains("Переименовано папок - 0")) << ShowRun(run).toStdString();

    const auto after = tree.Snapshot();
    EXPECT_EQ(EdgeTree::Lost(before, after), QStringList());
    EXPECT_EQ(after.keys(),
              (QStringList {"Music/Band - 2001 - live_album/01 - A.flac",
                            "Music/Band - 2001 - live_album/Scans/a.jpg", "Settings.ini"}));
    EXPECT_FALSE(tree.Exists("Music/Band - 2001 - Live_Album"));
    EXPECT_FALSE(tree.Exists("Music/RENAMED ALBUMS"));
}

// A settings file saved by a text editor in UTF-8 (no byte-order mark) with
// Cyrillic values: the Cleaner finds by a Cyrillic mask and the arrangement
// makes its Cyrillic folder, as with the same file in Windows-1251.
TEST(EdgeBatch, Utf8SettingsFileDrivesTheScanAndTheArrangement)
{
    for (const bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1251");
        EdgeTree tree;
        const QString text = QStringLiteral(
            "[Controls]\r\nAndExcluded=0\r\nFindBlankFolders=0\r\nDelToRecycle=0\r\n"
            "Covers=1\r\nLyrics=0\r\nData=0\r\nCoverFold=Обложки\r\n"
            "[FindIncudeExts]\r\nExt0=*.врем\r\n[CoverExts]\r\nExt0=*.jpg\r\n");
        const QByteArray bytes = utf8 ? text.toUtf8() : cq::EncodeCp1251(text);
        const QString settings = tree.File(QStringLiteral("Settings.ini"), bytes);
        const QString album = QStringLiteral("Музыка/Группа - 2001 - Альбом");
        tree.File(album + QStringLiteral("/01 - Песня.flac"), SmallFlac());
        tree.File(album + QStringLiteral("/обложка.jpg"), "jpeg");
        tree.File(album + QStringLiteral("/мусор.врем"), "garbage");

        const QuillonRun scan = RunQuillonAs(
            {"--settings", settings, "scan", "cleaner", tree.Path(QStringLiteral("Музыка"))},
            false);
        EXPECT_EQ(scan.exitCode, 0) << ShowRun(scan).toStdString();
        EXPECT_TRUE(scan.out.contains(QStringLiteral("мусор.врем"))) << ShowRun(scan).toStdString();

        const QuillonRun arrange = RunQuillonAs(
            {"--settings", settings, "--yes", "arrange", tree.Path(QStringLiteral("Музыка"))},
            false);
        EXPECT_EQ(arrange.exitCode, 0) << ShowRun(arrange).toStdString();
        EXPECT_TRUE(tree.Exists(album + QStringLiteral("/Обложки/обложка.jpg")))
            << ShowRun(arrange).toStdString();
    }
}
