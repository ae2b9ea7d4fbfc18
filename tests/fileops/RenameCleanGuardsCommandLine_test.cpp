// --batch rename and --batch clean, run as the built program over real audio
// files made and tagged by the encoders' own tools: the Cleaner's default
// keep list spares every audio type, a new name that holds nothing of its
// fields renames nothing, and the start folder moves only when it is the one
// album beneath it.

#include "fileops/RenameExecutorTree.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using cq::test::FilesOf;
using cq::test::ProgramRun;
using cq::test::Quillon;
using cq::test::TempTree;

namespace {

// Runs one of the outside tools; its output goes into the failure message.
void Tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(60000)) << qPrintable(program);
    ASSERT_EQ(p.exitCode(), 0) << qPrintable(program + " " + args.join(' ') + "\n"
                                             + QString::fromUtf8(p.readAll()));
}

// A short mono sine as WAV, made once per test program.
QString SineWav()
{
    static QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("sine.wav"));
    if (!QFileInfo::exists(wav))
        Tool("ffmpeg",
             {"-loglevel", "error", "-f", "lavfi", "-i", "sine=d=0.3", "-ac", "1", "-ar", "8000",
              "-bitexact", wav});
    return wav;
}

// An audio file at path encoded by the real encoder of its extension (.flac,
// .ogg, .mp3, .opus) and tagged by its format's own tool. tags: "KEY=value"
// with the Vorbis comment keys TITLE, ARTIST, ALBUM, DATE, TRACKNUMBER.
QByteArray MakeAudio(const QString &path, const QStringList &tags = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString wav = SineWav();
    if (path.endsWith(".flac")) {
        Tool("flac", {"-s", "-f", wav, "-o", path});
        for (const QString &tag : tags)
            Tool("metaflac", {"--set-tag=" + tag, path});
    } else if (path.endsWith(".ogg")) {
        Tool("oggenc", {"-Q", wav, "-o", path});
        QStringList args {"-w"};
        for (const QString &tag : tags)
            args << "-t" << tag;
        if (!tags.isEmpty())
            Tool("vorbiscomment", args << path);
    } else if (path.endsWith(".mp3")) {
        Tool("lame", {"--quiet", wav, path});
        // ID3v2 through mutagen's EasyID3, whose keys are the Vorbis ones in
        // small letters.
        QString script = QStringLiteral("import sys\nfrom mutagen.easyid3 import EasyID3\n"
                                        "t = EasyID3()\n");
        for (const QString &tag : tags)
            script += QStringLiteral("t['%1'] = sys.argv[%2]\n")
                          .arg(tag.section('=', 0, 0).toLower())
                          .arg(tags.indexOf(tag) + 2);
        script += QStringLiteral("t.save(sys.argv[1])\n");
        QStringList args {"-c", script, path};
        for (const QString &tag : tags)
            args << tag.section('=', 1);
        if (!tags.isEmpty())
            Tool("/usr/bin/python3", args);
    } else if (path.endsWith(".opus")) {
        Tool("ffmpeg", {"-loglevel", "error", "-i", wav, "-c:a", "libopus", path});
    } else {
        ADD_FAILURE() << "no encoder for " << qPrintable(path);
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
    return f.readAll();
}

QStringList Tags(const char *artist, const char *album, const char *date, const char *title,
                 const char *number)
{
    return {QStringLiteral("ARTIST=") + QString::fromUtf8(artist),
            QStringLiteral("ALBUM=") + QString::fromUtf8(album),
            QStringLiteral("DATE=") + QString::fromUtf8(date),
            QStringLiteral("TITLE=") + QString::fromUtf8(title),
            QStringLiteral("TRACKNUMBER=") + QString::fromUtf8(number)};
}

// A file of a case: its path below the tree's root and its tags ("" for a
// file that is no audio: it gets its path as content).
struct Made
{
    const char *path;
    QStringList tags;
    bool audio = true;
};

// Files by path with the MD5 of their bytes, for failure messages one can read.
QMap<QString, QString> Digests(const QMap<QString, QByteArray> &files)
{
    QMap<QString, QString> out;
    for (auto it = files.begin(); it != files.end(); ++it)
        out.insert(it.key(),
                   QString::fromLatin1(
                       QCryptographicHash::hash(it.value(), QCryptographicHash::Md5).toHex()));
    return out;
}

// The rows of a printed Renamer table by their Path cell: check mark and
// status of the first row of each path.
QMap<QString, std::pair<QString, QString>> RowsByPath(const QString &out)
{
    QMap<QString, std::pair<QString, QString>> rows;
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split('\t');
        if (cells.size() > 11 && !rows.contains(cells[11]))
            rows.insert(cells[11], {cells[1], cells[5]});
    }
    return rows;
}

// The distinct entries of the collection's folder "c" that paths lead through.
QStringList EntriesOfC(const QList<QString> &paths)
{
    QStringList entries;
    for (const QString &p : paths)
        if (!entries.contains(p.section('/', 1, 1)))
            entries << p.section('/', 1, 1);
    entries.sort();
    return entries;
}

struct RenameCase
{
    const char *what;
    int priority;      // the Priority setting: 2 generator, 3 tags
    const char *start; // below the tree's root
    std::vector<Made> files;
    // Every file afterwards: its path -> the path it was made at.
    std::vector<std::pair<const char *, const char *>> after;
    // Rows by the path they were scanned at -> their status; none is ticked.
    std::vector<std::pair<const char *, const char *>> statuses;
    int exitCode;
};

TEST(RenameGuardsCommandLine, NamesWithoutContentAndTheStartFolderAsAnAlbum)
{
    const QStringList band = Tags("Band", "Live", "2001", "Song", "1");
    const RenameCase cases[] = {
        {"files whose tags give no name keep theirs, and so does their album",
         3,
         "c/start",
         {{"c/start/Tagged/t.flac", band},
          {"c/start/Bare/b.flac", {}},
          {"c/start/Bare/c.ogg", {"TITLE=..."}},
          {"c/start/Bare/d.mp3", {"TITLE=-"}}},
         {{"c/start/Band - 2001 - Live/01 - Song.flac", "c/start/Tagged/t.flac"},
          {"c/start/Bare/b.flac", "c/start/Bare/b.flac"},
          {"c/start/Bare/c.ogg", "c/start/Bare/c.ogg"},
          {"c/start/Bare/d.mp3", "c/start/Bare/d.mp3"}},
         {{"c/start/Bare", "ERROR!"},
          {"c/start/Bare/b.flac", "ERROR!"},
          {"c/start/Bare/c.ogg", "ERROR!"},
          {"c/start/Bare/d.mp3", "ERROR!"},
          {"c/start/Tagged", "Renamed"},
          {"c/start/Tagged/t.flac", "Renamed"}},
         1},
        {"one stray file in a start folder no mask fits does not carry the collection off",
         2,
         "c/start",
         {{"c/start/stray.ogg", {}},
          {"c/start/Band - 2001 - Live/01 - Song.flac", {}},
          {"c/start/Artist/1999 - Album/01_first.mp3", {}}},
         {{"c/start/stray.ogg", "c/start/stray.ogg"},
          {"c/start/Band - 2001 - Live/01 - Song.flac",
           "c/start/Band - 2001 - Live/01 - Song.flac"},
          {"c/start/Artist - 1999 - Album/01 - first.mp3",
           "c/start/Artist/1999 - Album/01_first.mp3"}},
         {{"c/start", "ERROR!"},
          {"c/start/Band - 2001 - Live", "Name -> OK"},
          {"c/start/Artist/1999 - Album", "Renamed"}},
         1},
        {"a start folder with an album of its own and another beneath it stays",
         3,
         "c/start",
         {{"c/start/own.mp3", Tags("Solo", "Home", "1990", "Own", "1")},
          {"c/start/Sub/t.flac", band}},
         {{"c/start/01 - Own.mp3", "c/start/own.mp3"},
          {"c/start/Band - 2001 - Live/01 - Song.flac", "c/start/Sub/t.flac"}},
         {{"c/start", "ERROR!"}, {"c/start/own.mp3", "Renamed"}, {"c/start/Sub", "Renamed"}},
         1},
        {"a start folder that is one album is renamed beside itself",
         3,
         "c/start",
         {{"c/start/a.flac", band},
          {"c/start/b.ogg", Tags("Band", "Live", "2001", "Other", "2")},
          {"c/start/Scans/front.jpg", {}, false}},
         {{"c/Band - 2001 - Live/01 - Song.flac", "c/start/a.flac"},
          {"c/Band - 2001 - Live/02 - Other.ogg", "c/start/b.ogg"},
          {"c/Band - 2001 - Live/Scans/front.jpg", "c/start/Scans/front.jpg"}},
         {{"c/start", "Renamed"}},
         0},
        {"album names reaching up to a start folder that holds two albums move nothing",
         2,
         "c/Artist",
         {{"c/Artist/1999 - First/01 - A.flac", {}}, {"c/Artist/2001 - Second/01 - B.ogg", {}}},
         {{"c/Artist/1999 - First/01 - A.flac", "c/Artist/1999 - First/01 - A.flac"},
          {"c/Artist/2001 - Second/01 - B.ogg", "c/Artist/2001 - Second/01 - B.ogg"}},
         {{"c/Artist/1999 - First", "ERROR!"},
          {"c/Artist/2001 - Second", "ERROR!"},
          {"c/Artist/1999 - First/01 - A.flac", "Name -> OK"}},
         1},
        {"an album name reaching up to a start folder of one album renames both levels",
         2,
         "c/Artist",
         {{"c/Artist/1999 - First/01 - A.flac", {}}},
         {{"c/Artist - 1999 - First/01 - A.flac", "c/Artist/1999 - First/01 - A.flac"}},
         {{"c/Artist/1999 - First", "Renamed"}},
         0},
    };
    for (const RenameCase &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        TempTree config;
        const QString ini = config.File(
            "Settings.ini",
            QStringLiteral("[Controls]\r\nPriority=%1\r\n").arg(c.priority).toUtf8());
        QMap<QString, QByteArray> made;
        for (const Made &m : c.files) {
            if (!m.audio)
                tree.File(m.path, m.path);
            made.insert(m.path,
                        m.audio ? MakeAudio(tree.Path(m.path), m.tags) : QByteArray(m.path));
        }

        const ProgramRun run = Quillon({"--settings", ini, "--yes", "rename", tree.Path(c.start)});

        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.err);
        // Every file is where the case says, with the bytes it was made with.
        QMap<QString, QByteArray> expected;
        for (const auto &[now, was] : c.after)
            expected.insert(now, made.value(was));
        EXPECT_EQ(Digests(FilesOf(tree)), Digests(expected));
        // Nothing new beside the start folder, no staging folder anywhere.
        EXPECT_EQ(QDir(tree.Path("c")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  EntriesOfC(expected.keys()));
        for (const QString &folder : cq::test::FoldersOf(tree))
            EXPECT_FALSE(folder.contains("RENAMED ALBUMS")) << qPrintable(folder);

        const auto rows = RowsByPath(run.out);
        for (const auto &[path, status] : c.statuses) {
            SCOPED_TRACE(path);
            ASSERT_TRUE(rows.contains(tree.Path(path))) << qPrintable(run.out);
            EXPECT_EQ(rows[tree.Path(path)].second, status);
            EXPECT_EQ(rows[tree.Path(path)].first, "0");
        }
    }
}

// --- the Cleaner's keep list ---

TEST(CleanGuardsCommandLine, DefaultKeepListSparesEveryAudioTypeSavedListsStayTheUsers)
{
    const struct
    {
        const char *what;
        const char *settings;
        QStringList kept; // below c/start/Album
    } cases[] = {
        {"the defaults",
         "[Controls]\r\nDelToRecycle=0\r\n",
         {"01.ogg", "02.opus", "03.flac", "04.mp3", "cover.jpg"}},
        {"a saved keep list without Ogg and Opus",
         "[Controls]\r\nDelToRecycle=0\r\n[FindExcudeExts]\r\nExt0=*.flac\r\nExt1=*.mp3\r\n",
         {"03.flac", "04.mp3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        TempTree config;
        const QString ini = config.File("Settings.ini", c.settings);
        QMap<QString, QByteArray> made;
        for (const char *name : {"01.ogg", "02.opus", "03.flac", "04.mp3"})
            made.insert(name, MakeAudio(tree.Path(QStringLiteral("c/start/Album/") + name)));
        for (const char *name : {"cover.jpg", "Thumbs.db", "link.url"}) {
            tree.File(QStringLiteral("c/start/Album/") + name, name);
            made.insert(name, name);
        }

        const ProgramRun run = Quillon({"--settings", ini, "--yes", "clean", tree.Path("c/start")});

        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        QMap<QString, QByteArray> expected;
        for (const QString &name : c.kept)
            expected.insert("c/start/Album/" + name, made.value(name));
        EXPECT_EQ(Digests(FilesOf(tree)), Digests(expected));
        // The table lists what went, and nothing that was kept.
        for (const QString &name : made.keys())
            EXPECT_EQ(run.out.contains("\t" + name + "\t"), !c.kept.contains(name))
                << qPrintable(name);
    }
}

} // namespace
