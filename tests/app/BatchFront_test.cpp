// The command-line front, run as the built program.

#include "app/ConsoleFrontend.h"
#include "core/OperationFrame.h"
#include "core/TableLayout.h"
#include "support/QuillonRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using ProcessResult = cq::test::QuillonRun;
using cq::test::RunQuillon;

// Writes a file the test needs; false when it cannot.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    // The result is true only if the file opens and every byte is written, so a short write also
    // fails. Callers wrap it in ASSERT_TRUE, which stops a test whose setup went wrong before it
    // can run.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray ReadAll(const QString &path)
{
    // A file that cannot be opened reads as "<missing>" rather than as empty bytes, so a file that
    // vanished never compares equal to its earlier contents.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(BatchFront, HelpAndVersion)
{
    const ProcessResult help = RunQuillon({"--batch", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(
        help.out.contains("--batch [--settings PATH] [--yes | --no | --dry-run] [--quiet]\n"))
        << help.out.toStdString();
    // Each command's synopsis on a line, its summary indented beneath, no
    // line past 80 columns.
    EXPECT_TRUE(help.out.contains(
        QRegularExpression("\n  show-layout renamer\\|tagger\\|cleaner\n      print \\S")))
        << help.out.toStdString();
    // Each line of the general help is checked, including the empty piece after the final newline;
    // size() counts UTF-16 units.
    for (const QString &line : help.out.split('\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
    EXPECT_TRUE(help.err.isEmpty());
    // --help without --batch also prints to standard output, and the text must match the batch
    // help byte for byte.
    EXPECT_EQ(RunQuillon({"--help"}).out, help.out); // without --batch: still no window

    // --version, like --help, works without --batch.
    const ProcessResult version = RunQuillon({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version the window's caption shows.
    EXPECT_EQ(version.out, "CQ_Quillon 1.0.8a [build 29.12.07]\n");
}

TEST(BatchFront, OptionsStandBeforeOrAfterTheCommand)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("Settings.ini");
    ASSERT_TRUE(WriteFile(ini, "[Controls]\r\n"));
    // The bare command gives the reference output. Each spelling below must reproduce it byte for
    // byte, so where an option stands never changes the result.
    const QString layout = RunQuillon({"--batch", "show-layout", "tagger"}).out;
    ASSERT_TRUE(layout.startsWith("Column\tName\tCaption\n")) << layout.toStdString();
    // The spellings cover options before and after the command, the "--settings=PATH" form, a lone
    // "--" before the command, an option between the command and its argument, and --batch written
    // last.
    const QStringList spellings[] = {
        {"--batch", "--settings", ini, "--yes", "show-layout", "tagger"},
        {"--batch", "show-layout", "tagger", "--settings", ini, "--yes"},
        {"show-layout", "--settings=" + ini, "tagger", "--batch"},
        {"--batch", "--", "show-layout", "tagger"},
        {"--batch", "show-layout", "--no", "tagger"},
    };
    for (const QStringList &args : spellings) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProcessResult run = RunQuillon(args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, layout);
    }
    // After "--" an option's spelling is a name: here a second layout name.
    const ProcessResult named = RunQuillon({"--batch", "show-layout", "--", "--yes"});
    // Exit code 2 marks a usage error, the same code every malformed call gets in
    // BadUsageGivesTwoAndOneMessageLine.
    EXPECT_EQ(named.exitCode, 2);
    EXPECT_TRUE(named.err.contains("unknown layout \"--yes\"")) << named.err.toStdString();
}

TEST(BatchFront, EachCommandHasItsOwnHelp)
{
    const ProcessResult general = RunQuillon({"--batch", "--help"});
    // In the general help, a command's synopsis line is a newline, two spaces, a lowercase name
    // that may contain hyphens, and then a space. The names captured here are whatever commands
    // the help lists, so no second list has to be kept in step.
    const QRegularExpression commandLine("\n  ([a-z][a-z-]*) ");
    QStringList names;
    for (auto it = commandLine.globalMatch(general.out); it.hasNext();)
        names << it.next().captured(1);
    // Requiring at least ten names keeps the test from passing with an empty loop if the pattern
    // stops matching.
    ASSERT_GE(names.size(), 10) << general.out.toStdString();
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // There are two spellings: --help after the command name, and -h written before --batch.
        // Each must give the command's own help.
        for (const QStringList &args :
             {QStringList {"--batch", name, "--help"}, QStringList {"-h", "--batch", name}}) {
            const ProcessResult help = RunQuillon(args);
            EXPECT_EQ(help.exitCode, 0);
            EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
            EXPECT_TRUE(help.out.startsWith(
                "Usage: CQ_Quillon --batch [--settings PATH] [--yes | --no | --dry-run] [--quiet] "
                + name))
                << help.out.toStdString();
            // What standard output gets: a table's columns or what else it prints.
            EXPECT_TRUE(help.out.contains("\n\nOutput: ")) << help.out.toStdString();
            // The example has to start the way a real batch call does, and it must contain the
            // command name with a space on each side.
            EXPECT_TRUE(help.out.contains("\nExample:\n  CQ_Quillon --batch ")
                        && help.out.contains(" " + name + " "))
                << help.out.toStdString();
            // A command's help must differ from the general text, so falling back to the general
            // help fails here.
            EXPECT_NE(help.out, general.out);
        }
    }
    // -h alone, with neither --batch nor a command, gives the general help.
    EXPECT_EQ(RunQuillon({"-h"}).out, general.out);
    // --help after an unknown command is still a usage error, not a request for help.
    EXPECT_EQ(RunQuillon({"--batch", "frob", "--help"}).exitCode, 2);
}

TEST(BatchFront, WithoutADisplayTheWindowIsRefusedInOneLine)
{
    cq::test::QuillonRunOptions options;
    // With these three variables removed from the child's environment, Qt has no display to open a
    // window on. Both the bare call and a call with a folder argument start the window front.
    options.unsetEnv = QStringList {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QStringList &args : {QStringList {}, QStringList {dir.path()}}) {
        const ProcessResult run = RunQuillon(args, options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith("CQ_Quillon: no display to open the window on"))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("--batch"));
        // One newline means the refusal is a single line; the check above shows it names --batch
        // as the way to run without a display.
        EXPECT_EQ(run.err.count('\n'), 1);
        EXPECT_TRUE(run.out.isEmpty());
    }
    // The batch front needs none.
    EXPECT_EQ(RunQuillon({"--batch", "show-layout", "renamer"}, options).exitCode, 0);
}

// A record a column: its number, the name the printed tables give it and the
// window's caption, which stays the program's own text.
TEST(BatchFront, ShowLayoutNamesEachColumnBesideItsCaption)
{
    struct Case
    {
        const char *name;
        cq::TableMode mode;
        const char *names;
    } cases[] = {
        {"renamer", cq::TableMode::Renamer,
         "Kind Check Name Ext NewName Status Number Title Artist Year Album Path Mask"},
        {"Tagger", cq::TableMode::Tagger,
         "Kind Check Name Ext Number Title Artist Year Album Genre Status Path"},
        {"CLEANER", cq::TableMode::Cleaner,
         "Kind Check Name Ext Size Attributes Date Status Folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult run = RunQuillon({"--batch", "show-layout", c.name});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
        QStringList lines = run.out.split('\n');
        // The output ends with a newline, so split() leaves an empty last element. Removing it
        // first lets the row count match the caption count.
        ASSERT_EQ(lines.takeLast(), "");
        ASSERT_EQ(lines.takeFirst(), "Column\tName\tCaption");
        const QStringList captions = cq::ColumnCaptions(c.mode);
        ASSERT_EQ(lines.size(), captions.size());
        QStringList names;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QStringList cells = lines[i].split('\t');
            ASSERT_EQ(cells.size(), 3) << lines[i].toStdString();
            // Column numbers start at 0 and follow the row order.
            EXPECT_EQ(cells[0], QString::number(i));
            // The third cell must equal the window's caption for the same column, taken from
            // ColumnCaptions for that mode.
            EXPECT_EQ(cells[2], captions[i]);
            names << cells[1];
        }
        EXPECT_EQ(names.join(' '), c.names);
    }

    // Output that never reaches standard output (a full disk) is a failure.
    cq::test::QuillonRunOptions toFullDisk;
    // sh runs the program with standard output sent to /dev/full, where every write fails for lack
    // of space. "$0" and "$@" pass the program and its arguments through unchanged. Exit code 1,
    // not 2, tells a failed write apart from a usage error.
    toFullDisk.launcher = QStringList {"sh", "-c", "exec \"$0\" \"$@\" > /dev/full"};
    const ProcessResult lost = RunQuillon({"--batch", "show-layout", "renamer"}, toFullDisk);
    EXPECT_EQ(lost.exitCode, 1);
    EXPECT_EQ(lost.err, "CQ_Quillon: cannot write to standard output\n");
}

TEST(BatchFront, BadUsageGivesTwoAndOneMessageLine)
{
    // This tail ends the messages about the command line as a whole. A settings file that cannot
    // be found, and show-layout's own argument errors, end differently: the first without it, the
    // others with show-layout's usage line.
    const QString tryHelp = " Try CQ_Quillon --help.\n";
    struct Case
    {
        QStringList args;
        QString err;
    } cases[] = {
        {{"--batch"}, "CQ_Quillon: no command given" + tryHelp},
        {{"--batch", "frob"}, "CQ_Quillon: unknown command \"frob\"" + tryHelp},
        {{"--batch", "--frob", "show-layout", "renamer"},
         "CQ_Quillon: unknown option \"--frob\"" + tryHelp},
        {{"--batch", "--settings"},
         "CQ_Quillon: --settings needs a path to a Settings.ini file" + tryHelp},
        {{"--batch", "--yes", "show-layout", "renamer", "--no"},
         "CQ_Quillon: --yes and --no exclude each other" + tryHelp},
        {{"--batch", "--settings", "/nonexistent/Settings.ini", "show-layout", "renamer"},
         "CQ_Quillon: settings file not found: /nonexistent/Settings.ini\n"},
        {{"--batch", "show-layout"},
         "CQ_Quillon: expects one layout name usage: CQ_Quillon --batch show-layout "
         "renamer|tagger|cleaner\n"},
        {{"--batch", "show-layout", "mixer"},
         "CQ_Quillon: unknown layout \"mixer\" usage: CQ_Quillon --batch show-layout "
         "renamer|tagger|cleaner\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProcessResult run = RunQuillon(c.args);
        // Every case must exit with 2, write exactly its message to standard error, and write
        // nothing to standard output.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

TEST(BatchFront, SettingsFileIsReadButNeverWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("Settings.ini");
    const QString rules = dir.filePath("ReplaceStr.txt");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Out of the order a save would write, so a rewrite would show.
        f.write("[Controls]\r\nLettCase=3\r\n[GenMasks]\r\nA=%B - %A\r\n");
        QFile r(rules);
        ASSERT_TRUE(r.open(QIODevice::WriteOnly));
        r.write("a=b\r\n");
    }
    // Byte copies are taken before the run. Any rewrite, reordering or change of line endings
    // would show in the comparisons afterwards.
    const QByteArray iniBefore = ReadAll(ini);
    const QByteArray rulesBefore = ReadAll(rules);

    const ProcessResult run = RunQuillon({"--batch", "--settings", ini, "show-layout", "tagger"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(ReadAll(ini), iniBefore);
    // ReplaceStr.txt sits beside Settings.ini and must stay untouched as well.
    EXPECT_EQ(ReadAll(rules), rulesBefore);
    // Counting every file, hidden ones included, shows the run created nothing new next to the
    // settings, such as a backup copy.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              2);
}

TEST(ConsoleFrontend, OneLinePerMessageAndTheAnswerGiven)
{
    struct Case
    {
        bool yes;
        QString expected;
    } cases[] = {
        {true,
         "CQ_Quillon: Внимание!: two lines and a third \\x1B[31mred\\x07\\x00\\x7F\\x09\n"
         "CQ_Quillon: Запрос: Delete? -> Yes\n"
         "CQ_Quillon: Запрос: Go on? -> OK\n"
         "CQ_Quillon: said once\n"
         "CQ_Quillon: delete duplicate CUE sheet \"/m/b.cue\"\n"
         "CQ_Quillon: clear the read-only attribute of \"/m/\\x1B.mp3\"\n"},
        {false,
         "CQ_Quillon: Внимание!: two lines and a third \\x1B[31mred\\x07\\x00\\x7F\\x09\n"
         "CQ_Quillon: Запрос: Delete? -> No\n"
         "CQ_Quillon: Запрос: Go on? -> Cancel\n"
         "CQ_Quillon: said once\n"
         "CQ_Quillon: would delete duplicate CUE sheet \"/m/b.cue\" (needs --yes)\n"
         "CQ_Quillon: would clear the read-only attribute of \"/m/\\x1B.mp3\" (needs --yes)\n"},
    };
    for (const Case &c : cases) {
        // tmpfile() gives an unnamed stream that disappears on fclose. Here it takes the place of
        // standard error.
        std::FILE *sink = std::tmpfile();
        ASSERT_NE(sink, nullptr);
        // The flag is the answer to every question and side change. true answers Yes or OK and
        // allows the change; false answers No or Cancel and gives the "would ... (needs --yes)"
        // form.
        cq::ConsoleFrontend fe(c.yes, sink);
        fe.Message(cq::CaptionAttention(),
                   QString("two\r\nlines\nand a\rthird \x1b[31mred\a") + QChar(0) + "\x7f\t",
                   cq::MessageIcon::Warning);
        EXPECT_EQ(fe.Ask(cq::CaptionRequest(), "Delete?", cq::QuestionButtons::YesNo), c.yes);
        // The expected text has nothing from this open, set and close sequence; only messages and
        // answers reach the sink.
        fe.ProgressOpen("op");
        fe.ProgressSet(50);
        fe.ProgressClose();
        EXPECT_EQ(fe.Ask(cq::CaptionRequest(), "Go on?", cq::QuestionButtons::OkCancel), c.yes);
        fe.Message("CQ_Quillon", "said once"); // the program's name as the caption: not twice
        EXPECT_EQ(fe.AllowSideChange(cq::SideChange::DeleteDuplicateCue, "/m/b.cue"), c.yes);
        EXPECT_EQ(fe.AllowSideChange(cq::SideChange::ResetAttributes, "/m/\x1b.mp3"), c.yes);
        std::rewind(sink);
        // One fread of up to 4096 bytes is enough for the six expected lines. resize() then trims
        // the buffer to the bytes actually read.
        QByteArray written(4096, '\0');
        written.resize(qsizetype(std::fread(written.data(), 1, std::size_t(written.size()), sink)));
        std::fclose(sink);
        EXPECT_EQ(QString::fromUtf8(written), c.expected);
    }
}

// A stop signal becomes the stop request of the operation that runs, and of
// every one that opens after it, as the progress window's Stop would.
TEST(ConsoleFrontend, StopSignalStopsEveryOperationFromThenOn)
{
    std::FILE *sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    cq::ConsoleFrontend fe(true, sink);
    cq::OperationState state;
    bool signalled = false;
    // The frontend polls this predicate for the state. Because the lambda reads signalled by
    // reference, setting the flag acts as the signal arriving.
    fe.StopWhen(&state, [&signalled] { return signalled; });
    {
        cq::OperationFrame frame(state, fe, "first");
        frame.ProcessEvents();
        EXPECT_FALSE(frame.StopRequested());
        signalled = true;
        EXPECT_FALSE(frame.StopRequested()); // only at the next chance for events
        frame.ProcessEvents();
        // The stop request is made during ProcessEvents once the predicate returns true.
        EXPECT_TRUE(frame.StopRequested());
    }
    // Leaving the frame's scope ends the operation.
    EXPECT_FALSE(state.Running());
    cq::OperationFrame later(state, fe, "second");
    // The request stays on the state: a new frame reports a stop at once, before any ProcessEvents
    // call.
    EXPECT_TRUE(later.StopRequested());
    std::fclose(sink);
}

// The settings command prints the effective settings as a commented file;
// fed back through --settings it gives the same settings again, and a key
// the given file set shows its value.
TEST(BatchFront, SettingsPrintsAFileThatReadsBackTheSame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString given = dir.filePath("given.ini");
    // The given file uses CRLF and a Cyrillic folder name. The printed file is matched with LF
    // lines and must keep the UTF-8 text intact.
    ASSERT_TRUE(WriteFile(given,
                          QStringLiteral("[Controls]\r\nLettCase=3\r\nCoverFold=Обложки\r\n"
                                         "[NewTrkMasks]\r\nMask0=%N. %T\r\n[IDXs]\r\n"
                                         "NewTrkMaskIDX=0\r\n")
                              .toUtf8()));
    const ProcessResult first = RunQuillon({"--batch", "--settings", given, "settings"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();
    // The keys from the given file appear with their values. A comment line starting "; letter
    // case: " appears, and FreeDBUser shows up though the given file never set it, so unset keys
    // are printed too.
    for (const char *line : {"\n[Controls]\n", "\nLettCase=3\n", "\nCoverFold=Обложки\n",
                             "\nMask0=%N. %T\n", "\n; letter case: ", "\nFreeDBUser="})
        EXPECT_TRUE(first.out.contains(QString::fromUtf8(line))) << line;
    // Every key line has its comment above it, or belongs to a commented list.
    const QStringList lines = first.out.split('\n');
    // The loop starts at 1 because each key line is checked against the line above it. That line
    // may be a comment, another key (entries of a list such as Mask0), or a section header.
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].contains('=') && !lines[i].startsWith(';')) {
            EXPECT_TRUE(lines[i - 1].startsWith(';') || lines[i - 1].contains('=')
                        || lines[i - 1].startsWith('['))
                << lines[i].toStdString();
        }
    }

    const QString saved = dir.filePath("saved.ini");
    ASSERT_TRUE(WriteFile(saved, first.out.toUtf8()));
    // The printed file is fed back with the options written after the command. Printing again must
    // give the same text, so the file reads back to the same settings.
    const ProcessResult again = RunQuillon({"settings", "--settings", saved, "--batch"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, first.out);

    // settings takes no argument; an extra one is a usage error.
    EXPECT_EQ(RunQuillon({"--batch", "settings", "extra"}).exitCode, 2);
}
