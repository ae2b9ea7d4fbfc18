// A process killed in the middle of a tag or settings write leaves every file
// either as it was before that write or as the write makes it, byte for byte:
// never a mix of the two, never missing, and nothing beside it that stops the
// next write.
//
// For each kind of write the parent test first runs, in this process, the
// cycle of writes the child will make (tag set B, then A, then B...) from
// the same starting file and records every state the file goes through until
// the cycle repeats: padding kept by an in-place write means A after B need
// not equal the first A. Then it runs this test program again as a child (the
// disabled helper test below, selected by the environment) that makes those
// writes through the program's own writers without end, kills it with SIGKILL
// at a random moment and checks the file against the recorded states. Each
// round starts from the original file, so the first write of the child is
// the large rewrite of the original.
//
// CQ_KILLWRITE_ROUNDS sets the number of kills per kind (default 12) and
// CQ_KILLWRITE_SEED the random seed (default from the clock, printed).

#include "AudioFixtures.h"
#include "TagTestSupport.h"

#include "core/SettingsModel.h"
#include "core/SettingsStore.h"
#include "tags/TFLACfile.h"
#include "tags/TID3v2.h"
#include "tags/TOggVorbis.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <sys/stat.h>

using namespace cq;
using tagtest::ReadAll;
using tagtest::RunTool;
using tagtest::WriteAll;

namespace {

const char kChildKind[] = "CQ_KILLWRITE_CHILD";
const char kChildFile[] = "CQ_KILLWRITE_FILE";
const QByteArray kWritingLine = "writing started";

// Text of about size bytes that differs between the two tag sets.
QString Filler(char set, int size)
{
    QString text;
    text.reserve(size);
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("%1 line %2 of the long note; ").arg(QLatin1Char(set)).arg(i);
    return text.left(size);
}

// One kind of write. step(path, set) makes the file at path carry tag set
// 'A' or 'B' through the program's writer; files are the file names (in the
// folder of path) the write may change, the first being path itself.
struct WriteKind
{
    const char *name;
    QStringList files;
    // Makes the original file(s) in folder.
    std::function<void(const QString &folder)> make;
    std::function<bool(const QString &path, char set)> step;
    // An outside check that the file at path is a valid file of its format.
    std::function<void(const QString &path)> validate;
    // Whether every write puts a new file in the old one's place (rather
    // than changing bytes of the old one).
    bool replaces = true;
};

// Encodes seconds of noise (which does not compress: a few seconds make a
// file of a few MB) with program into folder/name; args go before the files.
void EncodeNoise(const QString &folder, int seconds, const QString &name, const QString &program,
                 const QStringList &args)
{
    const QString wav = QDir(folder).filePath(QStringLiteral("noise.wav"));
    const QString out = QDir(folder).filePath(name);
    ASSERT_EQ(RunTool(QStringLiteral("ffmpeg"),
                      {"-v", "error", "-y", "-f", "lavfi", "-i",
                       QStringLiteral("anoisesrc=d=%1:c=white:a=0.4:r=44100").arg(seconds), "-ac",
                       "2", "-c:a", "pcm_s16le", wav}),
              0);
    const QStringList files = program == QLatin1String("lame") ? QStringList {wav, out}
                                                               : QStringList {"-o", out, wav};
    ASSERT_EQ(RunTool(program, args + files), 0) << program.toStdString();
    QFile::remove(wav);
}

bool StoreId3v2(const QString &path, char set, int commentSize)
{
    TID3v2 tag;
    if (!tag.LoadTag(path))
        return false;
    tag.ClearFields();
    tag.SetTitle(QStringLiteral("Title %1").arg(QLatin1Char(set)));
    tag.SetArtist(set == 'A' ? QStringLiteral("Artist") : QStringLiteral("Другой исполнитель"));
    tag.SetComment(Filler(set, commentSize));
    return tag.StoreTag(path);
}

bool StoreFlac(const QString &path, char set, int commentSize)
{
    TFLACfile flac;
    flac.SetField(TFLACfile::Title, QStringLiteral("Title %1").arg(QLatin1Char(set)));
    flac.SetField(TFLACfile::Comment, Filler(set, commentSize));
    return flac.StoreTag(path, false);
}

void ValidateMp3(const QString &path)
{
    QString out;
    EXPECT_EQ(RunTool(QStringLiteral("ffprobe"), {"-v", "error", "-show_format", path}, &out), 0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("format_name=mp3"))) << out.toStdString();
    const QString title = tagtest::Python(
        QStringLiteral(
            "import sys, mutagen.id3\nprint(mutagen.id3.ID3(sys.argv[1])['TIT2'].text[0])"),
        {path});
    EXPECT_EQ(title.trimmed(), QStringLiteral("Title B"));
}

void ValidateFlac(const QString &path)
{
    QString out;
    EXPECT_EQ(RunTool(QStringLiteral("flac"), {"-t", "-s", path}, &out), 0) << out.toStdString();
    EXPECT_EQ(RunTool(QStringLiteral("metaflac"), {"--show-tag=TITLE", path}, &out), 0);
    EXPECT_EQ(out.trimmed(), QStringLiteral("TITLE=Title B"));
}

const QList<WriteKind> &Kinds()
{
    static const QList<WriteKind> kinds = {
        // Tag A is small and padded to 4096 bytes, tag B far larger: every
        // write is a rewrite of the whole file.
        {"Id3v2Rewrite",
         {QStringLiteral("song.mp3")},
         [](const QString &folder) {
             EncodeNoise(folder, 25, "song.mp3", "lame", {"--silent", "-b", "320"});
         },
         [](const QString &path, char set) {
             return StoreId3v2(path, set, set == 'A' ? 100 : 60000);
         },
         ValidateMp3},
        // Both tags fit the 4096 bytes of the tag the original has: the
        // writes stay in place.
        {"Id3v2InPlace",
         {QStringLiteral("song.mp3")},
         [](const QString &folder) {
             EncodeNoise(folder, 3, "song.mp3", "lame", {"--silent", "-b", "320"});
             ASSERT_TRUE(StoreId3v2(QDir(folder).filePath("song.mp3"), 'O', 10));
         },
         [](const QString &path, char set) {
             const qint64 size = QFileInfo(path).size();
             return StoreId3v2(path, set, set == 'A' ? 1200 : 600)
                 && QFileInfo(path).size() == size;
         },
         ValidateMp3,
         false},
        // The original has no padding: the first write rewrites the file, the
        // later ones find room in the padding the rewrite left.
        {"FlacRewrite",
         {QStringLiteral("song.flac")},
         [](const QString &folder) {
             EncodeNoise(folder, 12, "song.flac", "flac", {"-s", "-f", "--no-padding"});
         },
         [](const QString &path, char set) {
             return StoreFlac(path, set, set == 'A' ? 200000 : 400000);
         },
         ValidateFlac},
        // Ample padding: every write keeps the file's length, but the
        // comment blocks span many pages: too much to change in place.
        {"FlacInPlace",
         {QStringLiteral("song.flac")},
         [](const QString &folder) {
             EncodeNoise(folder, 12, "song.flac", "flac", {"-s", "-f", "--padding=1000000"});
         },
         [](const QString &path, char set) {
             const qint64 size = QFileInfo(path).size();
             return StoreFlac(path, set, set == 'A' ? 300000 : 600000)
                 && QFileInfo(path).size() == size;
         },
         ValidateFlac},
        // An Ogg Vorbis comment is always written by rewriting the file.
        {"OggRewrite",
         {QStringLiteral("song.ogg")},
         [](const QString &folder) {
             EncodeNoise(folder, 25, "song.ogg", "oggenc", {"-Q", "-q", "10"});
         },
         [](const QString &path, char set) {
             TOggVorbis ogg;
             if (!ogg.LoadTag(path))
                 return false;
             ogg.SetTitle(QStringLiteral("Title %1").arg(QLatin1Char(set)));
             ogg.SetComment(Filler(set, set == 'A' ? 500 : 40000));
             return ogg.StoreTag(path);
         },
         [](const QString &path) {
             QString out;
             EXPECT_EQ(RunTool(QStringLiteral("ogginfo"), {"-q", path}, &out), 0)
                 << out.toStdString();
             EXPECT_EQ(RunTool(QStringLiteral("vorbiscomment"), {"-l", path}, &out), 0);
             EXPECT_TRUE(out.contains(QLatin1String("TITLE=Title B"))) << out.toStdString();
         }},
        // Two different settings, each written to Settings.ini and the
        // replacement list beside it.
        {"SettingsSave",
         {QStringLiteral("Settings.ini"), QStringLiteral("ReplaceStr.txt")},
         [](const QString &folder) {
             SettingsModel original;
             original.LastFolder = QStringLiteral("C:\\Music");
             ASSERT_TRUE(SaveSettingsFile(QDir(folder).filePath("Settings.ini"), original));
         },
         [](const QString &path, char set) {
             SettingsModel model;
             model.LettCase = set == 'A' ? 1 : 2;
             model.LastFolder = Filler(set, set == 'A' ? 50 : 30000);
             for (int i = 0; i < (set == 'A' ? 10 : 4000); ++i)
                 model.ReplaceStr.items
                     << QStringLiteral("%1%2=замена %3").arg(QLatin1Char(set)).arg(i).arg(i);
             return SaveSettingsFile(path, model);
         },
         [](const QString &path) {
             SettingsModel back;
             EXPECT_TRUE(LoadSettingsFile(path, back));
             EXPECT_EQ(back.LettCase, 2);
             EXPECT_EQ(back.ReplaceStr.items.size(), 4000);
         }},
    };
    return kinds;
}

const WriteKind *FindKind(const QString &name)
{
    for (const WriteKind &kind : Kinds())
        if (name == QLatin1String(kind.name))
            return &kind;
    return nullptr;
}

QByteArray Digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("missing");
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return hash.result().toHex();
}

ino_t Inode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The child: writes B, A, B, A... to the file named by the environment until
// it is killed.
TEST(InterruptedWriteChild, DISABLED_WriteWithoutEnd)
{
    const WriteKind *kind = FindKind(qEnvironmentVariable(kChildKind));
    const QString path = qEnvironmentVariable(kChildFile);
    ASSERT_TRUE(kind && !path.isEmpty());
    std::printf("%s\n", kWritingLine.constData());
    std::fflush(stdout);
    for (int i = 0;; ++i)
        ASSERT_TRUE(kind->step(path, i % 2 == 0 ? 'B' : 'A')) << "write " << i;
}

class InterruptedWrite : public ::testing::TestWithParam<const char *>
{
protected:
    QString Original(const QString &name) const { return QDir(m_originals.path()).filePath(name); }
    QString Live(const QString &name) const { return QDir(m_live.path()).filePath(name); }

    // Puts the original files in the live folder; what else is there stays.
    void Restore(const WriteKind &kind)
    {
        for (const QString &name : kind.files) {
            QFile::remove(Live(name));
            ASSERT_TRUE(QFile::copy(Original(name), Live(name)));
            QFile::setPermissions(Live(name),
                                  QFile::permissions(Live(name)) | QFileDevice::WriteOwner);
        }
    }

    // Runs the writes of the child's cycle here from the original files and
    // records the digests of every state of every file. Returns the time one
    // write takes on average, in milliseconds.
    double RecordStates(const WriteKind &kind)
    {
        Restore(kind);
        m_states.clear();
        for (const QString &name : kind.files)
            m_states[name].insert(Digest(Live(name)));
        QList<QByteArray> sequence {Digest(Live(kind.files[0]))};
        QElapsedTimer clock;
        clock.start();
        int steps = 0;
        bool periodic = false;
        for (; steps < 12 && !periodic; ++steps) {
            const ino_t inode = Inode(Live(kind.files[0]));
            if (!kind.step(Live(kind.files[0]), steps % 2 == 0 ? 'B' : 'A')) {
                ADD_FAILURE() << "write " << steps << " failed";
                return 0;
            }
            EXPECT_EQ(Inode(Live(kind.files[0])) != inode, kind.replaces) << "write " << steps;
            for (const QString &name : kind.files)
                m_states[name].insert(Digest(Live(name)));
            const QByteArray now = Digest(Live(kind.files[0]));
            // The same state after the same tag set: from here on it repeats.
            for (qsizetype j = sequence.size() - 2; j >= 1 && !periodic; j -= 2)
                periodic = sequence[j] == now;
            sequence << now;
        }
        EXPECT_TRUE(periodic) << "the writes never come back to a state they had";
        m_afterFirstWrite = sequence.value(1);
        std::printf("[ %s ] %d writes, %d states of %s\n", kind.name, steps,
                    int(m_states[kind.files[0]].size()), qPrintable(kind.files[0]));
        return double(clock.elapsed()) / steps;
    }

    // Starts the child, kills it killAfterUs microseconds after it began to
    // write, and returns whether it was still running then.
    bool RunAndKill(const WriteKind &kind, qint64 killAfterUs)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildKind), QString::fromLatin1(kind.name));
        env.insert(QString::fromLatin1(kChildFile), Live(kind.files[0]));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=InterruptedWriteChild.*")});
        EXPECT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        while (!out.contains(kWritingLine) && child.waitForReadyRead(20000))
            out += child.readAllStandardOutput();
        EXPECT_TRUE(out.contains(kWritingLine)) << out.toStdString();
        QThread::usleep(static_cast<unsigned long>(killAfterUs));
        const bool running = child.state() == QProcess::Running;
        child.kill();
        EXPECT_TRUE(child.waitForFinished(20000));
        out += child.readAll();
        EXPECT_TRUE(running) << "the child ended by itself: " << out.toStdString();
        return running;
    }

    // The names in the live folder besides the watched files.
    QStringList Leftovers(const WriteKind &kind) const
    {
        QStringList names
            = QDir(m_live.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString &name : kind.files)
            names.removeAll(name);
        return names;
    }

    QTemporaryDir m_originals;
    QTemporaryDir m_live;
    QHash<QString, QSet<QByteArray>> m_states;
    QByteArray m_afterFirstWrite;
};

TEST_P(InterruptedWrite, KilledWriterLeavesOldOrNewFile)
{
    const WriteKind &kind = *FindKind(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(m_originals.isValid() && m_live.isValid());
    kind.make(m_originals.path());
    if (HasFatalFailure())
        return;
    for (const QString &name : kind.files)
        ASSERT_TRUE(QFileInfo::exists(Original(name))) << name.toStdString();
    const double writeMs = RecordStates(kind);
    if (HasFailure())
        return;

    const int rounds = qEnvironmentVariableIsSet("CQ_KILLWRITE_ROUNDS")
        ? qEnvironmentVariableIntValue("CQ_KILLWRITE_ROUNDS")
        : 12;
    const quint32 seed = qEnvironmentVariableIsSet("CQ_KILLWRITE_SEED")
        ? quint32(qEnvironmentVariableIntValue("CQ_KILLWRITE_SEED"))
        : quint32(QDateTime::currentMSecsSinceEpoch());
    std::printf("[ %s ] seed %u (CQ_KILLWRITE_SEED), %d rounds, %.1f ms a write\n", kind.name, seed,
                rounds, writeMs);
    std::fflush(stdout);
    QRandomGenerator random(seed);
    // Kills fall over the first three writes of the child.
    const qint64 window = qMax<qint64>(qint64(writeMs * 3000), 2000);
    QStringList seenLeftovers;
    for (int round = 0; round < rounds; ++round) {
        Restore(kind);
        const qint64 killAfter = qint64(random.bounded(quint32(window)));
        SCOPED_TRACE(QStringLiteral("%1: seed %2, round %3, kill after %4 us")
                         .arg(QString::fromLatin1(kind.name))
                         .arg(seed)
                         .arg(round)
                         .arg(killAfter)
                         .toStdString());
        RunAndKill(kind, killAfter);
        for (const QString &name : kind.files) {
            ASSERT_TRUE(QFileInfo::exists(Live(name))) << name.toStdString() << " is missing";
            ASSERT_TRUE(m_states[name].contains(Digest(Live(name))))
                << name.toStdString() << " is neither the old nor the new file";
        }
        // A temporary gets its name only when it is complete, right before
        // it replaces the file: a kill in between leaves a whole new file
        // beside it, never a part of one. The next write takes it away.
        for (const QString &name : Leftovers(kind)) {
            seenLeftovers << name;
            EXPECT_TRUE(kind.files.contains(name.chopped(1)) && name.endsWith(QLatin1Char('~')))
                << "left behind: " << name.toStdString();
            bool whole = false;
            for (const QSet<QByteArray> &set : std::as_const(m_states))
                whole = whole || set.contains(Digest(Live(name)));
            EXPECT_TRUE(whole) << "left behind: " << name.toStdString();
        }
    }
    seenLeftovers.removeDuplicates();
    std::printf("[ %s ] left behind after the kills: %s\n", kind.name,
                seenLeftovers.isEmpty() ? "nothing"
                                        : qPrintable(seenLeftovers.join(QLatin1String(", "))));

    // One more write after all the kills, with whatever they left, makes
    // exactly the file it makes from the original, a valid file of its
    // format, and nothing beside it.
    Restore(kind);
    EXPECT_TRUE(kind.step(Live(kind.files[0]), 'B'));
    EXPECT_EQ(Digest(Live(kind.files[0])), m_afterFirstWrite);
    kind.validate(Live(kind.files[0]));
    EXPECT_EQ(Leftovers(kind), QStringList());
}

INSTANTIATE_TEST_SUITE_P(InterruptedWrites, InterruptedWrite,
                         ::testing::Values("Id3v2Rewrite", "Id3v2InPlace", "FlacRewrite",
                                           "FlacInPlace", "OggRewrite", "SettingsSave"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

} // namespace
