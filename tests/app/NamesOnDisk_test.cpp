// Names as the disk holds them, through the command-line program: two album
// folders whose names differ only in letter case are two albums on a
// case-sensitive file system; a CUE sheet's FILE line keeps the image's name
// letter for letter and its sub-folder; an entry whose name is not valid
// UTF-8 is never acted on, is named once per run in the program's own
// spelling, and keeps its album from moving.

#include "support/EdgeTree.h"

#include "platform/UnreadableNames.h"

#include <QCryptographicHash>
#include <QProcess>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using cq::test::EdgeTree;
using cq::test::QuillonRun;
using cq::test::QuillonRunOptions;
using cq::test::RunQuillonAs;
using cq::test::ShowRun;
using cq::test::SmallFlac;

// Capitalised words make every lower-case name need renaming; the Cleaner
// finds *.tmp and deletes for good; covers go to "Cover".
const QByteArray kSettings = "[Controls]\r\nLettCase=3\r\nAndExcluded=0\r\nFindBlankFolders=0\r\n"
                             "DelToRecycle=0\r\nCovers=1\r\nLyrics=0\r\nData=0\r\n"
                             "CoverFold=Cover\r\n[FindIncudeExts]\r\nExt0=*.tmp\r\n"
                             "[CoverExts]\r\nExt0=*.jpg\r\n";

QuillonRun RunWith(const EdgeTree &tree, const QStringList &command)
{
    const QString settings = tree.File(QStringLiteral("Settings.ini"), kSettings);
    return RunQuillonAs(QStringList {"--settings", settings, "--yes"} + command, false);
}

// The Vorbis comments of a FLAC file as metaflac prints them.
QString FlacTags(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("metaflac"), {QStringLiteral("--export-tags-to=-"), path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// --- names that are not UTF-8: made, read and compared as bytes ----------

void RawFolders(const QByteArray &path)
{
    for (qsizetype at = path.indexOf('/', 1); at > 0; at = path.indexOf('/', at + 1))
        ::mkdir(path.left(at).constData(), 0755);
    ::mkdir(path.constData(), 0755);
}

void RawFile(const QByteArray &path, const QByteArray &content)
{
    RawFolders(path.left(path.lastIndexOf('/')));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toHex().constData();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

// Every entry below folder by its raw relative path: "dir" for a folder, the
// MD5 of the bytes for a file.
void RawState(const QByteArray &folder, const QByteArray &prefix,
              QMap<QByteArray, QByteArray> *state)
{
    DIR *dir = ::opendir(folder.constData());
    ASSERT_NE(dir, nullptr) << folder.toHex().constData();
    while (const dirent *d = ::readdir(dir)) {
        const QByteArray name(d->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat st;
        ASSERT_EQ(::lstat(path.constData(), &st), 0);
        if (S_ISDIR(st.st_mode)) {
            state->insert(prefix + name, "dir");
            RawState(path, prefix + name + '/', state);
            continue;
        }
        QByteArray bytes;
        const int fd = ::open(path.constData(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        if (fd >= 0)
            ::close(fd);
        state->insert(prefix + name,
                      QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }
    ::closedir(dir);
}

QMap<QByteArray, QByteArray> RawState(const QString &folder)
{
    QMap<QByteArray, QByteArray> state;
    RawState(QFile::encodeName(folder), QByteArray(), &state);
    return state;
}

// Removes the tree before its temporary folder tries to: that one cannot
// remove names it cannot spell.
struct RawTreeRemoval
{
    const EdgeTree &tree;
    ~RawTreeRemoval()
    {
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), tree.Root()});
    }
};

// Runs the program with a last argument of raw bytes: a QString argument
// would reach it re-encoded, so a shell writes the bytes from octal escapes.
QuillonRun RunWithRawLastArgument(const QStringList &args, const QByteArray &raw)
{
    QString octal;
    for (const char c : raw)
        octal += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
    QuillonRunOptions options;
    options.extraEnv.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    options.extraEnv.insert(QStringLiteral("CQ_RAW_ARGUMENT"), octal);
    options.workingDirectory = QStringLiteral("/tmp");
    options.launcher = {"sh", "-c", "exec \"$@\" \"$(printf \"$CQ_RAW_ARGUMENT\")\"", "sh"};
    return cq::test::RunQuillon(QStringList {"--batch"} + args, options);
}

const QString kUnreadableMessage = QStringLiteral(
    "CQ_Quillon: Внимание!: Имена не в кодировке UTF-8 пропущены, с ними ничего не сделано: ");

} // namespace

// Two album folders whose names differ only in letter case, side by side:
// each is found, scanned, tagged, arranged, renamed and has its sheet matched,
// and no file of either is lost or lands in the other.
TEST(NamesOnDisk, CaseTwinsAreTwoAlbums)
{
    EdgeTree tree;
    const QString upper = QStringLiteral("Music/Band - 2001 - Live");
    const QString lower = QStringLiteral("Music/band - 2001 - live");
    tree.File(upper + "/01 - one.flac", SmallFlac());
    tree.File(upper + "/cover.jpg", "upper cover");
    tree.File(lower + "/01 - two.flac", SmallFlac() + "2");
    tree.File(lower + "/cover.jpg", "lower cover");
    const QString start = tree.Path("Music");

    const QuillonRun albums = RunWith(tree, {"albums", start});
    EXPECT_EQ(albums.exitCode, 0) << ShowRun(albums).toStdString();
    EXPECT_EQ(albums.out.count("album\t"), 2) << ShowRun(albums).toStdString();
    EXPECT_TRUE(albums.out.contains("track\t" + tree.Path(lower + "/01 - two.flac")));

    const QuillonRun scan = RunWith(tree, {"scan", "renamer", start});
    EXPECT_TRUE(scan.err.endsWith("\nCQ_Quillon: scan: 2 album folders found\n"))
        << ShowRun(scan).toStdString();
    EXPECT_TRUE(scan.out.contains(tree.Path(upper + "/01 - one.flac")));
    EXPECT_TRUE(scan.out.contains(tree.Path(lower + "/01 - two.flac")));

    const QuillonRun tag = RunWith(tree, {"tag", start});
    EXPECT_EQ(tag.exitCode, 0) << ShowRun(tag).toStdString();
    EXPECT_EQ(tag.out.count("\tTagged!\t"), 2) << ShowRun(tag).toStdString();
    for (const QString &file : {upper + "/01 - one.flac", lower + "/01 - two.flac"})
        EXPECT_TRUE(FlacTags(tree.Path(file)).contains("ALBUM=Live\n")) << qPrintable(file);

    const QuillonRun arrange = RunWith(tree, {"arrange", start});
    EXPECT_EQ(arrange.exitCode, 0) << ShowRun(arrange).toStdString();
    EXPECT_EQ(tree.Read(upper + "/Cover/cover.jpg"), "upper cover");
    EXPECT_EQ(tree.Read(lower + "/Cover/cover.jpg"), "lower cover");

    // Both albums would take one name: neither is ticked, nothing is lost,
    // and each album's track is renamed in its own folder.
    const auto before = tree.Snapshot();
    const QuillonRun rename = RunWith(tree, {"rename", start});
    const auto after = tree.Snapshot();
    EXPECT_EQ(EdgeTree::Lost(before, after), QStringList()) << ShowRun(rename).toStdString();
    EXPECT_TRUE(after.contains(upper + "/01 - One.flac")) << ShowRun(rename).toStdString();
    EXPECT_TRUE(after.contains(lower + "/01 - Two.flac")) << ShowRun(rename).toStdString();
    EXPECT_EQ(rename.out.count("\tRenamed\t"), 2) << ShowRun(rename).toStdString();
    for (const QString &path : after.keys())
        EXPECT_TRUE(path.startsWith("Music/") || path == "Settings.ini") << qPrintable(path);

    // Sheets of twin folders that the listing gives one after the other.
    EdgeTree cues;
    for (const QString &folder : {QStringLiteral("A"), QStringLiteral("a")}) {
        cues.File(folder + "/Disc.flac", SmallFlac());
        cues.File(folder + "/Disc.cue", "FILE \"Old.flac\" WAVE\r\n");
    }
    const QuillonRun images = RunWith(cues, {"cue-images", cues.Root()});
    EXPECT_EQ(images.out, "") << ShowRun(images).toStdString();
    EXPECT_TRUE(images.err.endsWith("\nCQ_Quillon: cue-images: 2 album folders processed\n"))
        << ShowRun(images).toStdString();
    EXPECT_EQ(cues.Read("A/Disc.cue"), "FILE \"Disc.flac\" WAVE\r\n");
    EXPECT_EQ(cues.Read("a/Disc.cue"), "FILE \"Disc.flac\" WAVE\r\n");
}

// The letter-case tool never touches a file name, and the image-name tool
// keeps the sub-folder the image lies in; a later image-name run finds every
// line it needs.
TEST(NamesOnDisk, CueFileLinesStayWhole)
{
    const struct
    {
        const char *name;
        const char *image; // relative to the album folder
        QByteArray sheet;
        QByteArray afterCase;   // after cue-case
        QByteArray afterImages; // after cue-case, then cue-images
    } cases[] = {
        {"keyword words in the name", "Main title theme.flac",
         "performer \"the band\"\r\nfile \"Main title theme.flac\" wave\r\n  track 01 audio\r\n"
         "    title \"main_theme\"\r\n",
         "PERFORMER \"The Band\"\r\nFILE \"Main title theme.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n"
         "    TITLE \"Main Theme\"\r\n",
         "PERFORMER \"The Band\"\r\nFILE \"Main title theme.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n"
         "    TITLE \"Main Theme\"\r\n"},
        {"every FILE line of a sheet", "performer index track .flac",
         "  FILE \"performer index track .flac\" WAVE\r\n  TRACK 01 AUDIO\r\n"
         "FILE \"second title .flac\" WAVE\r\n",
         "  FILE \"performer index track .flac\" WAVE\r\n  TRACK 01 AUDIO\r\n"
         "FILE \"second title .flac\" WAVE\r\n",
         "  FILE \"performer index track .flac\" WAVE\r\n  TRACK 01 AUDIO\r\n"
         "FILE \"second title .flac\" WAVE\r\n"},
        {"image in a sub-folder, named with it", "Image/Disc.flac",
         "FILE \"Image\\Disc.flac\" WAVE\r\n", "FILE \"Image\\Disc.flac\" WAVE\r\n",
         "FILE \"Image\\Disc.flac\" WAVE\r\n"},
        {"sub-folder spelt with a slash", "Image/Disc.flac", "FILE \"Image/Old.flac\" WAVE\r\n",
         "FILE \"Image/Old.flac\" WAVE\r\n", "FILE \"Image/Disc.flac\" WAVE\r\n"},
        {"sheet that forgot the sub-folder", "Image/Disc.flac", "FILE \"Disc.flac\" WAVE\r\n",
         "FILE \"Disc.flac\" WAVE\r\n", "FILE \"Image\\Disc.flac\" WAVE\r\n"},
        {"sub-folder of another letter case", "Image/Disc.flac",
         "FILE \"image\\Disc.flac\" WAVE\r\n", "FILE \"image\\Disc.flac\" WAVE\r\n",
         "FILE \"Image\\Disc.flac\" WAVE\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EdgeTree tree;
        tree.File(QStringLiteral("Music/Album/") + c.image, SmallFlac());
        tree.File(QStringLiteral("Music/Album/Disc.cue"), c.sheet);
        const QString start = tree.Path("Music");

        const QuillonRun cueCase = RunWith(tree, {"cue-case", start});
        EXPECT_EQ(cueCase.exitCode, 0) << ShowRun(cueCase).toStdString();
        EXPECT_EQ(tree.Read("Music/Album/Disc.cue").toStdString(), c.afterCase.toStdString());

        const QuillonRun images = RunWith(tree, {"cue-images", start});
        EXPECT_EQ(images.exitCode, 0) << ShowRun(images).toStdString();
        EXPECT_EQ(tree.Read("Music/Album/Disc.cue").toStdString(), c.afterImages.toStdString())
            << ShowRun(images).toStdString();
        EXPECT_EQ(tree.Read(QStringLiteral("Music/Album/") + c.image), SmallFlac());
    }
}

// An album holding a file and a folder whose names are Windows-1251 bytes,
// beside a folder whose own name is such bytes: every command leaves them
// byte for byte, names them once in one message, and the album with one of
// them does not move.
TEST(NamesOnDisk, NamesThatAreNotUtf8AreNamedAndNeverActedOn)
{
    EdgeTree tree;
    const RawTreeRemoval removal {tree};
    const QString album = QStringLiteral("Music/band - 2001 - live");
    tree.File(album + "/01 - one.flac", SmallFlac());
    tree.File(album + "/cover.jpg", "cover");
    tree.File(album + "/junk.tmp", "junk");
    const QByteArray root = QFile::encodeName(tree.Root());
    const QByteArray albumRaw = root + "/" + album.toUtf8();
    RawFile(albumRaw + "/02 - \xCF\xE5\xF1\xED\xFF.flac", SmallFlac() + "raw"); // "Песня" in cp1251
    RawFile(albumRaw + "/\xD1\xEA\xE0\xED\xFB/back.jpg", "scan");               // "Сканы"
    RawFile(albumRaw + "/\xEC\xF3\xF1\xEE\xF0.tmp", "junk too");                // "мусор"
    RawFile(root + "/Music/\xC0\xEB\xFC\xE1\xEE\xEC/01 - x.flac", SmallFlac() + "x"); // "Альбом"
    // An image album whose second image cannot be read: its sheet is never
    // paired with the one image that can.
    tree.File(QStringLiteral("Music/Image/Disc.flac"), SmallFlac());
    tree.File(QStringLiteral("Music/Image/Disc.cue"), "FILE \"Old.flac\" WAVE\r\n");
    RawFile(root + "/Music/Image/\xC4\xE8\xF1\xEA.flac", SmallFlac() + "d"); // "Диск"
    const QString spelledFile = tree.Path(album) + "/02 - \\xCF\\xE5\\xF1\\xED\\xFF.flac";
    const QString spelledFolder = tree.Path("Music") + "/\\xC0\\xEB\\xFC\\xE1\\xEE\\xEC";
    const QString start = tree.Path("Music");
    tree.File(QStringLiteral("Settings.ini"), kSettings);
    const auto rawBefore = RawState(tree.Root());

    // What each command may change among the readable files.
    const struct
    {
        QStringList command;
        int exitCode;
        QString out;      // a part of standard output
        QString err = {}; // and of standard error
    } commands[] = {
        {{"albums", start}, 0, "track\t" + tree.Path(album + "/01 - one.flac")},
        {{"scan", "renamer", start}, 0, tree.Path(album + "/01 - one.flac")},
        {{"scan", "cleaner", start}, 0, "junk.tmp"},
        {{"tag", start}, 0, "\tTagged!\t"},
        {{"cue-case", start}, 0, ""},
        {{"cue-images", start}, 0, "", "CQ_Quillon: cue-images: 0 album folders processed\n"},
        {{"arrange", start}, 0, ""},
        {{"clean", start}, 0, "\tDeleted\t"},
        // The album's track is renamed where it lies; the album refuses to move.
        {{"rename", start}, 1, "\tBand - 2001 - Live\tERROR!\t"},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.command.join(' ').toStdString());
        const QuillonRun run = RunWith(tree, c.command);
        EXPECT_EQ(run.exitCode, c.exitCode) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.out.contains(c.out)) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.err.contains(c.err)) << ShowRun(run).toStdString();
        EXPECT_FALSE(run.out.contains(QChar::ReplacementCharacter)) << ShowRun(run).toStdString();
        EXPECT_EQ(run.err.count(kUnreadableMessage), 1) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.err.contains("\"" + spelledFile + "\"")) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.err.contains("\"" + spelledFolder + "\"")) << ShowRun(run).toStdString();
        EXPECT_FALSE(run.err.contains(QChar::ReplacementCharacter)) << ShowRun(run).toStdString();
    }
    EXPECT_TRUE(tree.Read("Settings.ini") == kSettings);

    // The unreadable entries are where they were, byte for byte; the readable
    // ones were tagged, arranged, cleaned and renamed inside the album.
    const auto rawAfter = RawState(tree.Root());
    for (auto it = rawBefore.begin(); it != rawBefore.end(); ++it) {
        if (!cq::IsUnreadableName(it.key()))
            continue;
        EXPECT_EQ(rawAfter.value(it.key()), it.value()) << it.key().toHex().constData();
    }
    EXPECT_TRUE(tree.Exists(album + "/01 - One.flac"));
    EXPECT_TRUE(FlacTags(tree.Path(album + "/01 - One.flac")).contains("ARTIST=Band\n"));
    EXPECT_EQ(tree.Read(album + "/Cover/cover.jpg"), "cover");
    EXPECT_FALSE(tree.Exists(album + "/junk.tmp"));
    EXPECT_FALSE(tree.Exists("Music/Band - 2001 - Live"));
    EXPECT_FALSE(tree.Exists("Music/RENAMED ALBUMS"));
    const QStringList sheets = QDir(tree.Path("Music/Image")).entryList({"*.cue"});
    ASSERT_EQ(sheets.size(), 1);
    // The Tagger wrote its lines into it; its FILE line is as it was.
    EXPECT_TRUE(tree.Read("Music/Image/" + sheets[0]).contains("\r\nFILE \"Old.flac\" WAVE\r\n"))
        << tree.Read("Music/Image/" + sheets[0]).toStdString();
}

// A start folder whose bytes are not UTF-8 is named as such, not as missing.
TEST(NamesOnDisk, StartFolderThatIsNotUtf8IsNamedAsSuch)
{
    EdgeTree tree;
    const RawTreeRemoval removal {tree};
    const QByteArray raw = QFile::encodeName(tree.Root()) + "/\xCC\xF3\xE7\xFB\xEA\xE0"; // "Музыка"
    RawFile(raw + "/Band - 2001 - Live/01 - One.flac", SmallFlac());
    const auto before = RawState(tree.Root());
    const QString expected
        = QStringLiteral(
              "CQ_Quillon: Внимание!: Имя стартовой директории не в кодировке UTF-8, программа не "
              "может с ней работать: \"%1/\\xCC\\xF3\\xE7\\xFB\\xEA\\xE0\"\n")
              .arg(tree.Root());
    const QStringList commands[] = {
        {"albums"}, {"scan", "renamer"}, {"scan", "cleaner"}, {"rename"},    {"tag"},
        {"clean"},  {"arrange"},         {"cue-case"},        {"cue-images"}};
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const QuillonRun run = RunWithRawLastArgument(QStringList {"--yes"} + command, raw);
        EXPECT_EQ(run.exitCode, 2) << ShowRun(run).toStdString();
        EXPECT_EQ(run.err, expected);
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_EQ(RawState(tree.Root()), before);
}
