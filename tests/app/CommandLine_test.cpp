// The command line of CQ_Quillon, run as the built program: arguments taken
// as bytes, options with their values after "=", unknown options in both
// fronts, a display that does not answer, and the shell completion.

#include "app/ArgumentFileLinks.h"
#include "support/EdgeTree.h"
#include "support/QuillonRun.h"
#include "textformat/KeptBytes.h"
#include "textformat/Tsv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using cq::test::QuillonRun;
using cq::test::RunQuillon;
using cq::test::ShowRun;

// A word for "sh -c" that gives these very bytes, whatever they are.
QString ShellBytes(const QByteArray &bytes)
{
    // Each byte becomes a three-digit octal escape for printf, so 0x41 turns into \101 and a byte
    // that is not UTF-8 survives unchanged; the double quotes around the command substitution keep
    // the result one shell word, even with spaces.
    QString octal;
    for (const char c : bytes)
        octal += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
    return QStringLiteral("\"$(printf '%1')\"").arg(octal);
}

// CQ_Quillon with arguments given as bytes, through the shell (QProcess
// passes text, which cannot hold a name that is not UTF-8).
QuillonRun RunWithBytes(const QList<QByteArray> &args, const QString &workingDirectory,
                        const QProcessEnvironment &extraEnv = {})
{
    // exec runs the word sh -c receives as $0, which is the first word after the script, in place
    // of the shell, so the exit code, standard output and standard error are the program's own.
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray &arg : args)
        script += QLatin1Char(' ') + ShellBytes(arg);
    // The launcher carries every argument inside the script, so RunQuillon gets an empty argument
    // list and only the working directory and environment are passed through the options.
    cq::test::QuillonRunOptions options;
    options.workingDirectory = workingDirectory;
    options.extraEnv = extraEnv;
    options.launcher = QStringList {QStringLiteral("sh"), QStringLiteral("-c"), script};
    return RunQuillon({}, options);
}

bool ExistsByBytes(const QByteArray &path)
{
    // Zero-initialised stat; lstat looks at the name itself and does not follow a link, so a link
    // whose target is gone still counts as existing.
    struct stat st
    { };
    return ::lstat(path.constData(), &st) == 0;
}

// A folder holding names that are not UTF-8, removed by their bytes at the
// end (Qt's removal cannot name them).
class OddNames
{
public:
    // The temporary folder's path is kept as local 8-bit bytes, and every byte path below is built
    // from it.
    OddNames()
    {
        EXPECT_TRUE(m_dir.isValid());
        m_root = QFile::encodeName(m_dir.path());
    }
    ~OddNames()
    {
        // Names are removed newest first, so files and inner folders go before the folders that
        // hold them; when unlink fails, as it does on a folder, rmdir is tried instead.
        for (auto it = m_made.crbegin(); it != m_made.crend(); ++it) {
            if (::unlink(it->constData()) != 0)
                ::rmdir(it->constData());
        }
    }
    QString Root() const { return m_dir.path(); }
    // Raw bytes joined with no conversion, so a relative name that is not UTF-8 reaches the system
    // calls as it was given.
    QByteArray Path(const QByteArray &relative) const { return m_root + '/' + relative; }
    void Folder(const QByteArray &relative)
    {
        // ASSERT in a void function returns at once, so a folder that could not be made is never
        // recorded for removal.
        ASSERT_EQ(::mkdir(Path(relative).constData(), 0755), 0);
        m_made << Path(relative);
    }
    // Qt writes the content under a plain ASCII name, and POSIX rename then gives it the byte name
    // that QFile cannot express; because rename moves plain.tmp away, the next call can reuse the
    // same scratch name.
    void File(const QByteArray &relative, const QByteArray &bytes)
    {
        QFile file(QStringLiteral("%1/plain.tmp").arg(Root()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_EQ(
            ::rename(QFile::encodeName(file.fileName()).constData(), Path(relative).constData()),
            0);
        m_made << Path(relative);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_root;
    QList<QByteArray> m_made;
};

// A FLAC with an artist and a title, made by the real tools.
QByteArray TaggedFlac()
{
    // Writes the small FLAC into a scratch folder and has metaflac set Cyrillic ARTIST and TITLE
    // tags, then reads the file back; the scratch folder goes away when the function returns, and
    // a file that cannot be created yields empty bytes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.flac"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(cq::test::SmallFlac());
    file.close();
    QProcess tagger;
    tagger.start(
        QStringLiteral("metaflac"),
        {QStringLiteral("--set-tag=ARTIST=Кино"), QStringLiteral("--set-tag=TITLE=Звезда"), path});
    tagger.waitForFinished(60000);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same relative and absolute names that are not UTF-8 are run under both locales, and each
// time they must come back byte for byte in the output.
TEST(CommandLine, FileArgumentsAreTakenAsBytes)
{
    const QByteArray flac = TaggedFlac();
    ASSERT_FALSE(flac.isEmpty()) << "metaflac, flac and ffmpeg make the fixture";
    OddNames tree;
    // Only the bytes matter here: neither name is valid UTF-8, so the program must read its
    // arguments as bytes.
    tree.File("T\xE9st.flac", flac);
    tree.Folder("\xCF\xEB\xE5\xE9");
    tree.File("\xCF\xEB\xE5\xE9/01.flac", flac);
    const QByteArray absolute = tree.Path("\xCF\xEB\xE5\xE9/01.flac");

    // Under a UTF-8 locale and under the C locale alike.
    for (const char *locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        QProcessEnvironment env;
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));

        // One run takes a name relative to the working folder and an absolute path, so there is
        // one row for each of them.
        const QuillonRun tags = RunWithBytes({"--batch", "tags", "T\xE9st.flac", absolute},
                                             tree.Root(), env);
        ASSERT_EQ(tags.exitCode, 0) << ShowRun(tags).toStdString();
        // The File cell, its escapes undone byte by byte, is the argument.
        const QStringList lines = tags.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A header row plus one row for each of the two files.
        ASSERT_EQ(lines.size(), 3) << ShowRun(tags).toStdString();
        // The relative name is printed escaped, followed by the artist, four empty cells, the
        // title and a trailing empty cell.
        EXPECT_EQ(lines[1], QStringLiteral("T\\xE9st.flac\tКино\t\t\t\tЗвезда\t"));
        // Undoing the escapes of the first cell and taking the bytes kept in it must give back the
        // exact absolute argument.
        EXPECT_EQ(tsv::BytesKeptIn(tsv::UnescapedField(lines[2].section(QLatin1Char('\t'), 0, 0))),
                  absolute);
        EXPECT_EQ(lines[2].section(QLatin1Char('\t'), 1), QStringLiteral("Кино\t\t\t\tЗвезда\t"));
        EXPECT_TRUE(tags.err.isEmpty()) << ShowRun(tags).toStdString();

        const QuillonRun duration = RunWithBytes({"--batch", "duration", absolute}, tree.Root(),
                                                 env);
        EXPECT_EQ(duration.exitCode, 0) << ShowRun(duration).toStdString();
        // The fixture's length, printed with three decimals and a line end.
        EXPECT_EQ(duration.out, QStringLiteral("0.300\n"));

        // A name by bytes that names nothing: said with its bytes spelled.
        const QuillonRun missing = RunWithBytes({"--batch", "tags", "N\xE9.flac"}, tree.Root(),
                                                env);
        // A name that matches nothing is a usage error (exit 2), and the message spells the
        // missing name's bytes as escapes.
        EXPECT_EQ(missing.exitCode, 2);
        EXPECT_EQ(missing.err,
                  QStringLiteral("CQ_Quillon: no such file: N\\xE9.flac usage: "
                                 "CQ_Quillon --batch tags FILE...\n"));
    }
    // Nothing of the links the readers were given is left behind.
    EXPECT_TRUE(QDir(QDir::tempPath())
                    .entryList({QStringLiteral("CQ_Quillon-??????")}, QDir::AllEntries)
                    .isEmpty());
}

TEST(CommandLine, SettingsFileByBytesReadsItsReplaceListBeside)
{
    OddNames tree;
    tree.Folder("S\xE9");
    tree.File("S\xE9/Set\xE9.ini", "[Controls]\r\nLettCase=3\r\n");
    tree.File("S\xE9/ReplaceStr.txt", "abc=xyz\r\n");
    // The byte path is turned into text that still carries its bytes, in the form the program
    // receives arguments.
    const QString argument = tsv::TextKeepingBytes(tree.Path("S\xE9/Set\xE9.ini"));
    QString folder;
    {
        cq::ArgumentFileLinks links;
        // The second argument names files that must appear beside the readable link, so the
        // settings' neighbouring replace list is found too.
        const QString path = links.ReadablePath(argument, {QStringLiteral("ReplaceStr.txt")});
        ASSERT_FALSE(path.isEmpty());
        // The expected link name has an underscore where the name's non-UTF-8 byte stood.
        EXPECT_TRUE(path.endsWith(QStringLiteral("/Set_.ini"))) << path.toStdString();
        QFile ini(path);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(ini.readAll(), QByteArray("[Controls]\r\nLettCase=3\r\n"));
        QFile rules(QFileInfo(path).dir().filePath(QStringLiteral("ReplaceStr.txt")));
        ASSERT_TRUE(rules.open(QIODevice::ReadOnly));
        EXPECT_EQ(rules.readAll(), QByteArray("abc=xyz\r\n"));
        // A UTF-8 path is given as it is.
        EXPECT_EQ(links.ReadablePath(QStringLiteral("/a/b.ini")), QStringLiteral("/a/b.ini"));
        // Remembered so the folder's removal can be checked after the destructor has run.
        folder = QFileInfo(path).dir().absolutePath();
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Only the links are removed; the user's own byte-named files must still be in place.
    EXPECT_TRUE(ExistsByBytes(tree.Path("S\xE9/ReplaceStr.txt"))); // the user's files stay

    // The relative value after "=" is resolved against the working folder, tree.Root().
    const QuillonRun run = RunWithBytes({"--batch", "--settings=S\xE9/Set\xE9.ini", "settings"},
                                        tree.Root());
    EXPECT_EQ(run.exitCode, 0) << ShowRun(run).toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\nLettCase=3\n"))) << run.out.toStdString();
}

TEST(CommandLine, StartFolderByBytesIsRefusedByName)
{
    const QByteArray flac = TaggedFlac();
    ASSERT_FALSE(flac.isEmpty());
    OddNames tree;
    tree.Folder("F\xE9");
    tree.Folder("F\xE9/Artist - 2001 - Album");
    tree.File("F\xE9/Artist - 2001 - Album/01 - a.flac", flac);
    // Read-only commands and --yes commands that would change files alike; each must refuse the
    // byte-named start folder.
    const QList<QList<QByteArray>> commands {
        {"scan", "renamer"}, {"albums"},           {"--yes", "rename"}, {"--yes", "tag"},
        {"--yes", "clean"},  {"--yes", "arrange"}, {"discid"},
    };
    for (const QList<QByteArray> &command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const QuillonRun run = RunWithBytes(
            QList<QByteArray> {"--batch"} + command + QList<QByteArray> {"F\xE9"}, tree.Root());
        // A refusal is exit 2 with nothing on standard output and exactly one error line, which
        // ends with the folder's name quoted and escaped.
        EXPECT_EQ(run.exitCode, 2) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << ShowRun(run).toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.err.endsWith(QStringLiteral(": \"F\\xE9\"\n")))
            << ShowRun(run).toStdString();
        // The refusal comes before any work, so the track keeps its name and place.
        EXPECT_TRUE(ExistsByBytes(tree.Path("F\xE9/Artist - 2001 - Album/01 - a.flac")));
    }
}

TEST(CommandLine, OptionValuesAfterAnEqualsSignAndUnknownOptions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("Settings.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Controls]\r\nLettCase=3\r\n");
    file.close();
    const QString start = dir.path();
    const QString tagUsage = QStringLiteral(
        " usage: CQ_Quillon --batch tag START [--mode full|fill|comment]\n");
    const QString tryHelp = QStringLiteral(" Try CQ_Quillon --help.\n");
    struct Case
    {
        QStringList args;
        int exitCode;
        // "*" means the wording is not checked, only the exit code and, for exit 2, an empty
        // standard output.
        QString err; // all of standard error; "*" for any
    } cases[] = {
        // The value after "=" or as the next argument, alike.
        {{"--batch", "--settings=" + ini, "show-layout", "renamer"}, 0, ""},
        {{"--batch", "--dry-run", "tag", start, "--mode=fill"}, 0, "*"},
        {{"--batch", "--dry-run", "tag", "--mode", "comment", start}, 0, "*"},
        {{"--batch", "tag", start, "--mode=loud"},
         2,
         "CQ_Quillon: --mode expects full, fill or comment" + tagUsage},
        {{"--batch", "tag", start, "--mode="},
         2,
         "CQ_Quillon: --mode needs a value (MODE)" + tagUsage},
        {{"--batch", "tag", start, "--mode"},
         2,
         "CQ_Quillon: --mode needs a value (MODE)" + tagUsage},
        {{"--batch", "freedb", start, "--read=0"},
         2,
         "CQ_Quillon: --read needs a match number from 1 usage: CQ_Quillon --batch freedb ALBUM "
         "[--read N [--xmcd]] [--server URL]\n"},
        {{"--batch", "freedb", start, "--xmcd", "--server=http://127.0.0.1:9/"},
         2,
         "CQ_Quillon: --xmcd needs --read N usage: CQ_Quillon --batch freedb ALBUM "
         "[--read N [--xmcd]] [--server URL]\n"},
        {{"--batch", "freedb", start, "--xmcd=1"}, 2, "*"},
        // Unknown options, and options of another command.
        {{"--batch", "tag", start, "--frob"},
         2,
         "CQ_Quillon: unknown option \"--frob\" for tag" + tagUsage},
        {{"--batch", "tag", start, "--frob=1"},
         2,
         "CQ_Quillon: unknown option \"--frob\" for tag" + tagUsage},
        {{"--batch", "show-layout", "--mode=fill", "renamer"},
         2,
         "CQ_Quillon: unknown option \"--mode\" for show-layout usage: CQ_Quillon --batch "
         "show-layout renamer|tagger|cleaner\n"},
        {{"--batch", "-x", "show-layout", "renamer"},
         2,
         "CQ_Quillon: unknown option \"-x\"" + tryHelp},
        {{"--batch", "--yes=no", "show-layout", "renamer"},
         2,
         "CQ_Quillon: --yes takes no value" + tryHelp},
        {{"--batch", "--settings=", "show-layout", "renamer"},
         2,
         "CQ_Quillon: --settings needs a path to a Settings.ini file" + tryHelp},
        // After "--" every word is an argument.
        {{"--batch", "tags", "--", "--mode=fill"},
         2,
         "CQ_Quillon: no such file: --mode=fill usage: CQ_Quillon --batch tags FILE...\n"},
        // The window's front: one start folder, no option.
        {{"--frobnicate"},
         2,
         "CQ_Quillon: unknown option \"--frobnicate\"; see CQ_Quillon --help\n"},
        {{"--yes", start}, 2, "CQ_Quillon: --yes goes with --batch; see CQ_Quillon --help\n"},
        {{"--mode=fill"}, 2, "CQ_Quillon: unknown option \"--mode\"; see CQ_Quillon --help\n"},
        {{start, start},
         2,
         "CQ_Quillon: the window takes one start folder, not \"" + start
             + "\" too; see CQ_Quillon --help\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const QuillonRun run = RunQuillon(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << ShowRun(run).toStdString();
        if (c.err != QLatin1String("*")) {
            EXPECT_EQ(run.err, c.err);
        }
        // A usage error must not print a partial table or anything else on standard output.
        if (c.exitCode == 2) {
            EXPECT_TRUE(run.out.isEmpty()) << ShowRun(run).toStdString();
        }
    }
}

// A display server of this number is not there (no socket, no lock).
int AbsentDisplay()
{
    // Tries display numbers 55 to 98 and returns the first with neither an X socket nor a lock
    // file; -1 when all are taken, which the test asserts against.
    for (int n = 55; n < 99; ++n) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return n;
    }
    return -1;
}

TEST(CommandLine, ADisplayThatDoesNotAnswerIsOneLineAndExitTwo)
{
    const int display = AbsentDisplay();
    ASSERT_GT(display, 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        QString program;
        QString variable;
        QString value;
        QString settings; // as the message names them
    } cases[] = {
        {cq::test::QuillonProgram(), "DISPLAY", QStringLiteral(":%1").arg(display),
         QStringLiteral("DISPLAY=:%1").arg(display)},
        {cq::test::QuillonProgram(), "QT_QPA_PLATFORM", "no-such-platform",
         "QT_QPA_PLATFORM=no-such-platform"},
        {QStringLiteral(TONVIK_BIN_DIR_PATH "/Tonvik"), "DISPLAY",
         QStringLiteral(":%1").arg(display), QStringLiteral("DISPLAY=:%1").arg(display)},
        {QStringLiteral(TONVIK_BIN_DIR_PATH "/Tonvik"), "QT_QPA_PLATFORM", "no-such-platform",
         "QT_QPA_PLATFORM=no-such-platform"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.program + ' ' + c.settings).toStdString());
        cq::test::QuillonRunOptions options;
        options.program = c.program;
        // All three display variables are unset except the one under test, so only that variable
        // decides which platform the program tries; XDG_RUNTIME_DIR points at an empty scratch
        // folder.
        options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
        options.unsetEnv.removeAll(c.variable);
        options.extraEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        options.extraEnv.insert(c.variable, c.value);
        // A single start folder makes the program try to open its window, which is the step that
        // must fail.
        const QuillonRun run = RunQuillon({dir.path()}, options);
        EXPECT_EQ(run.exitCode, 2) << ShowRun(run).toStdString(); // -1: an abort
        const QString name = QFileInfo(c.program).fileName();
        EXPECT_TRUE(run.err.startsWith(
            QStringLiteral("%1: cannot open the window (%2): ").arg(name, c.settings)))
            << ShowRun(run).toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("see %1 --help").arg(name)));
        // The failure is one line naming the program and the variable, with a pointer to --help.
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

} // namespace
