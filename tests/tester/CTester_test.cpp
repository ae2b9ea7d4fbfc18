/*
 * Tests the batch tester and the command-line batch front end. RunToSummary starts a batch with
 * AddPaths and runs a local event loop. It sorts ReportChanged texts into per-file lines and the
 * summary, records titles, and stops on BatchFinished or after a minute. A fake decoder gives
 * slow, failing and unopenable files without any real audio, so counting, duplicates and stopping
 * can be checked. The rest checks ParseBatchArguments against a table of argument lists, and runs
 * the built program in batch mode and without a display, checking its output streams and exit
 * codes.
 */
#include "BatchFront.h"
#include "CDecoders.h"
#include "CTester.h"
#include "Fixtures.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

using namespace tonvik;

namespace {

// Runs the tester's batch to its summary and collects what it announced.
struct BatchRun
{
    QStringList lines;
    QString summary;
    // Stays -1, like passed, unless BatchFinished arrived, which also sets finished.
    int failed = -1;
    int passed = -1;
    QStringList titles;
    // False after RunToSummary means the minute ran out before the batch ended.
    bool finished = false;
};

BatchRun RunToSummary(CTester &tester, const QStringList &paths,
                      const std::function<void(CTester &)> &afterFirstResult = nullptr)
{
    BatchRun run;
    // Every connection uses the loop as its context, so all are dropped when the loop goes out of
    // scope and the same tester can serve another run.
    QEventLoop loop;
    QObject::connect(&tester, &CTester::ReportChanged, &loop, [&](const QString &text) {
        // Per-file results start with '[', as in "[1/1]\tOK\t..."; any other report text is kept
        // as the summary.
        if (text.startsWith('['))
            run.lines << text;
        else
            run.summary = text;
        // The callback runs on each report that arrives while exactly one result line has been
        // collected.
        if (run.lines.size() == 1 && afterFirstResult)
            afterFirstResult(tester);
    });
    QObject::connect(&tester, &CTester::TitleChanged, &loop,
                     [&](const QString &t) { run.titles << t; });
    QObject::connect(&tester, &CTester::BatchFinished, &loop, [&](int failed, int passed) {
        run.failed = failed;
        run.passed = passed;
        run.finished = true;
        loop.quit();
    });
    // After 60 seconds the loop quits anyway, so a batch that never ends fails the test instead of
    // hanging it.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // Paths are added only once every connection exists, so no early signal is lost.
    tester.AddPaths(paths);
    loop.exec();
    return run;
}

// A format that needs no file: "*.slow" takes three steps of 60 ms, files
// named "noopen.*" cannot be opened, files named "bad*" fail with a text.
class FakeDecoder : public CDecoder
{
public:
    QStringList GetExtensions() const override { return {"slow"}; }
    std::unique_ptr<CDecoder> Open(const QString &path) const override
    {
        // A null decoder is reported as UNABLE TO OPEN DECODER, as the tests below expect.
        if (path.contains("noopen"))
            return nullptr;
        auto d = std::make_unique<FakeDecoder>();
        // The slash limits the match to a path part starting with "bad", so good.slow and
        // noopen.slow never fail here.
        d->m_bad = path.contains("/bad");
        return d;
    }
    // Matches the three steps of 1024 below.
    uint64_t GetLength() const override { return 3 * 1024; }
    int64_t Step() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        // Steps one to three return 1024; the fourth returns 0 to end a good file or the failure
        // text for a bad one. With the 60 ms sleep, each file takes at least 240 ms.
        if (++m_steps <= 3)
            return 1024;
        return m_bad ? Fail("BROKEN") : 0;
    }

private:
    int m_steps = 0;
    bool m_bad = false;
};

std::unique_ptr<CDecoders> FakeRegistry()
{
    // Only the fake is added to this registry.
    auto registry = std::make_unique<CDecoders>(false);
    registry->Add(std::make_unique<FakeDecoder>());
    return registry;
}

TEST(CTesterTest, FolderOfThreeFlacFilesAndATextFile)
{
    const QString dir = fixtures::ScratchDir("three");
    QDir().mkpath(dir + "/CD2");
    QDir().mkpath(dir + "/.thumbs");
    const QString flac = fixtures::Flac(1);
    fixtures::CopyTo(flac, dir, "01.flac");
    // Extensions match regardless of case, and ".fla" is taken as FLAC too.
    fixtures::CopyTo(flac, dir, "02.FLAC");
    fixtures::CopyTo(flac, dir + "/CD2", "03.fla");
    fixtures::CopyTo(flac, dir + "/.thumbs", "hidden.flac"); // folder with a dot: skipped
    fixtures::CopyTo(flac, dir, "noextension");              // never queued
    fixtures::CopyTo(flac, dir, "flac.unknown");
    fixtures::WriteAll(dir + "/notes.txt", "not audio");

    CTester tester(2);
    const BatchRun run = RunToSummary(tester, {dir});
    ASSERT_TRUE(run.finished);
    // Three results: 01.flac, 02.FLAC and CD2/03.fla.
    EXPECT_EQ(run.lines.size(), 3);
    for (const QString &line : run.lines)
        EXPECT_TRUE(line.contains("\tOK\t" + QDir::toNativeSeparators(dir))) << line.toStdString();
    EXPECT_TRUE(run.summary.startsWith("3 files scanned in ")) << run.summary.toStdString();
    EXPECT_TRUE(run.summary.contains("\r\n---\r\n0 files failed\r\n---\r\n3 files passed\r\n"));
    // The summary lists every passed file by full path, one per CRLF-ended line.
    EXPECT_TRUE(run.summary.contains(QDir::toNativeSeparators(dir + "/CD2/03.fla") + "\r\n"));
    EXPECT_FALSE(run.summary.contains("hidden.flac"));
    EXPECT_EQ(run.titles.last(), QStringLiteral("Tonvik"));
    // While the batch runs the title shows a percentage, and at the end it returns to the plain
    // name.
    EXPECT_TRUE(run.titles.contains(QStringLiteral("Tonvik - 100%")));
    EXPECT_EQ(tester.Report().Done(), 0); // reset for the next batch
}

TEST(CTesterTest, FailuresCarryTheirTextsAndUnopenableFilesAreReported)
{
    const QString dir = fixtures::ScratchDir("fake");
    fixtures::WriteAll(dir + "/good.slow", "x");
    fixtures::WriteAll(dir + "/bad.slow", "x");
    fixtures::WriteAll(dir + "/noopen.slow", "x");
    CTester tester(2, FakeRegistry());
    // The same failing file given twice is listed once.
    const BatchRun run = RunToSummary(tester, {dir, dir + "/bad.slow", dir + "/missing-folder"});
    ASSERT_TRUE(run.finished);
    // Four results: good, bad and noopen from the folder, plus bad.slow named again; the missing
    // folder adds none. The failed count of 2 counts bad.slow once.
    EXPECT_EQ(run.lines.size(), 4);
    EXPECT_EQ(run.failed, 2);
    EXPECT_EQ(run.passed, 1);
    EXPECT_TRUE(run.summary.startsWith("4 files scanned in "));
    // Failed files are listed with their failure text in brackets, bad.slow before noopen.slow.
    EXPECT_TRUE(
        run.summary.contains("---\r\n2 files failed\r\n" + QDir::toNativeSeparators(dir)
                             + "/bad.slow\t(BROKEN)\r\n" + QDir::toNativeSeparators(dir)
                             + "/noopen.slow\t(UNABLE TO OPEN DECODER)\r\n---\r\n1 file passed"))
        << run.summary.toStdString();
}

#if !defined(_WIN32)
// Whatever is named like audio is queued, and what no decoder can read fails
// with the opening text instead of missing from the report: a FIFO (never
// opened: it would hold the worker until a writer came) and a link that leads
// nowhere, in a folder or named on their own. A link to a folder is not
// followed and is no file.
TEST(CTesterTest, EntriesThatAreNoFilesFailInsteadOfMissing)
{
    const QString dir = fixtures::ScratchDir("nofiles");
    fixtures::CopyTo(fixtures::Flac(1), dir, "good.flac");
    const QString pipe = dir + "/pipe.flac";
    const QString dangling = dir + "/dangling.flac";
    // A named pipe whose opening would block until a writer appeared.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir + "/nothing-here", dangling));
    QDir().mkpath(dir + "/sub");
    // folder.flac links to a folder, which must be neither checked nor listed.
    ASSERT_TRUE(QFile::link(dir + "/sub", dir + "/folder.flac"));

    CTester tester(2);
    const BatchRun run = RunToSummary(tester, {dir});
    ASSERT_TRUE(run.finished) << "a worker blocked";
    // Three results: good.flac, pipe.flac and dangling.flac.
    EXPECT_EQ(run.lines.size(), 3) << run.summary.toStdString();
    EXPECT_EQ(run.failed, 2);
    EXPECT_EQ(run.passed, 1);
    // The paths need no native separators here, since this test is built only outside Windows.
    EXPECT_TRUE(run.summary.contains("\r\n2 files failed\r\n" + dangling
                                     + "\t(UNABLE TO OPEN DECODER)\r\n" + pipe
                                     + "\t(UNABLE TO OPEN DECODER)\r\n---\r\n"))
        << run.summary.toStdString();

    // Named directly instead of found in a folder, both entries still fail instead of being
    // dropped.
    const BatchRun named = RunToSummary(tester, {pipe, dangling});
    ASSERT_TRUE(named.finished) << "a worker blocked";
    EXPECT_EQ(named.failed, 2) << named.summary.toStdString();
    EXPECT_EQ(named.passed, 0);
}
#endif

TEST(CTesterTest, StopEndsTheBatchAfterTheFilesBeingChecked)
{
    const QString dir = fixtures::ScratchDir("stop");
    // A hundred fake files at 240 ms each take about 100 * 240 / 2 = 12 seconds on two workers, so
    // Stop comes well before the end.
    for (int i = 0; i < 100; ++i)
        fixtures::WriteAll(dir + QStringLiteral("/%1.slow").arg(i), "x");
    CTester tester(2, FakeRegistry());
    // Stop is called from the handler of the first result line.
    const BatchRun run = RunToSummary(tester, {dir}, [](CTester &t) { t.Stop(); });
    ASSERT_TRUE(run.finished);
    // The first result plus whatever the two workers had already taken.
    EXPECT_GE(run.lines.size(), 1);
    EXPECT_LE(run.lines.size(), 4);
    EXPECT_TRUE(run.summary.startsWith(
        QStringLiteral("%1 files scanned in ").arg(run.lines.size()).replace("1 files", "1 file")));
    // Every file that finished before the batch ended passed.
    EXPECT_EQ(run.passed, run.lines.size());

    // The tester is idle again and a new batch starts from zero.
    const BatchRun again = RunToSummary(tester, {dir + "/7.slow"});
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.lines,
              QStringList {"[1/1]\tOK\t" + QDir::toNativeSeparators(dir + "/7.slow") + "\r\n"});
}

TEST(CTesterTest, EmptyBatchStillEndsWithASummary)
{
    CTester tester(1);
    const BatchRun run = RunToSummary(tester, {fixtures::ScratchDir("empty")});
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.lines.isEmpty());
    // Even with no files the summary is written in full, with a time of 0.00 seconds.
    EXPECT_EQ(run.summary,
              QStringLiteral("0 files scanned in 0.00 seconds\r\n---\r\n0 files failed"
                             "\r\n---\r\n0 files passed\r\n"));
}

TEST(BatchFrontTest, ArgumentsAreCheckedBeforeAnythingRuns)
{
    // Each case gives the arguments, the expected verdict and, on success, the parsed values; a
    // jobs value of 0 marks a case with no --jobs.
    struct Case
    {
        QStringList args;
        bool ok;
        int jobs;
        QStringList paths;
        bool tsv = false;
        bool quiet = false;
    } cases[] = {
        {{"--batch", "/a", "/b"}, true, 0, {"/a", "/b"}},
        {{"--batch", "--jobs", "3", "/a"}, true, 3, {"/a"}},
        {{"--batch", "--jobs=3", "/a", "-"}, true, 3, {"/a", "-"}},
        {{"--batch", "--jobs=", "/a"}, false, 0, {}},
        {{"--batch", "--tsv=yes", "/a"}, false, 0, {}},
        {{"--batch", "-x", "/a"}, false, 0, {}},
        {{"/a", "--batch", "--", "--jobs"}, true, 0, {"/a", "--jobs"}},
        {{"--batch", "--tsv", "/a"}, true, 0, {"/a"}, true, false},
        {{"--batch", "/a", "--quiet", "/b", "--tsv"}, true, 0, {"/a", "/b"}, true, true},
        {{"-q", "--batch", "/a"}, true, 0, {"/a"}, false, true},
        {{"--batch", "--", "--tsv", "-q"}, true, 0, {"--tsv", "-q"}},
        {{"--batch"}, false, 0, {}},
        {{"--batch", "--tsv", "-q"}, false, 0, {}},
        {{"--batch", "--jobs", "0", "/a"}, false, 0, {}},
        {{"--batch", "--jobs", "x", "/a"}, false, 0, {}},
        {{"--batch", "/a", "--jobs"}, false, 0, {}},
        {{"--batch", "--fast", "/a"}, false, 0, {}},
        {{"--batch", "--TSV", "/a"}, false, 0, {}},
        {{"/a"}, false, 0, {}},
    };
    // The table shows --batch and options allowed anywhere, "--" ending options, "-" kept as a
    // path and option names matched case-sensitively. It also shows errors for a missing path, a
    // zero or non-numeric job count, an empty or unexpected "=" value, and an unknown option.
    for (const Case &c : cases) {
        BatchOptions options;
        QString error;
        EXPECT_EQ(ParseBatchArguments(c.args, options, error), c.ok)
            << c.args.join(' ').toStdString();
        if (c.ok) {
            EXPECT_EQ(options.jobs, c.jobs);
            EXPECT_EQ(options.paths, c.paths);
            EXPECT_EQ(options.tsv, c.tsv) << c.args.join(' ').toStdString();
            EXPECT_EQ(options.quiet, c.quiet) << c.args.join(' ').toStdString();
        } else {
            // Every rejected list must come with an error text.
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// Into pipes the program prints TSV and the summary goes to standard error;
// the exit status follows the outcome all the same.
TEST(BatchFrontTest, ProgramPrintsTheReportAndExitsByTheOutcome)
{
    const QString program = QStringLiteral(TONVIK_BIN_DIR_PATH "/Tonvik");
    ASSERT_TRUE(QFile::exists(program)) << "build the Tonvik target first";
    const QString dir = fixtures::ScratchDir("front");
    const QByteArray flac = fixtures::ReadAll(fixtures::Flac(1));
    fixtures::WriteAll(dir + "/good.flac", flac);

    QProcess process;
    process.start(program, {"--batch", "--jobs", "2", dir});
    ASSERT_TRUE(process.waitForFinished(60000));
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    QString err = QString::fromUtf8(process.readAllStandardError());
    // Exit status 0 means every file passed; both streams are printed if it differs.
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString() << err.toStdString();
    // Standard output holds a header row, then one row per file: path, result and an empty error
    // column.
    EXPECT_EQ(out, "Path\tResult\tError\n" + dir + "/good.flac\tpassed\t\n");
    EXPECT_TRUE(err.startsWith("1 file scanned in ")) << err.toStdString();
    // Standard error ends with the passed list, separated by plain newlines.
    EXPECT_TRUE(err.endsWith("\n1 file passed\n" + dir + "/good.flac\n")) << err.toStdString();

    // Half of a FLAC file is written so that decoding fails partway.
    fixtures::WriteAll(dir + "/cut.flac", flac.left(flac.size() / 2));
    process.start(program, {"--batch", dir});
    ASSERT_TRUE(process.waitForFinished(60000));
    out = QString::fromUtf8(process.readAllStandardOutput());
    err = QString::fromUtf8(process.readAllStandardError());
    // Any failed file makes the exit status 1.
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(out.startsWith("Path\tResult\tError\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("\n" + dir + "/good.flac\tpassed\t\n")) << out.toStdString();
    const qsizetype cut = out.indexOf("\n" + dir + "/cut.flac\tfailed\t");
    ASSERT_GE(cut, 0) << out.toStdString();
    // The third column of the cut file's row is its damage text, taken up to the end of the line.
    const QString damage = out.mid(cut).section('\t', 2, 2).section('\n', 0, 0);
    EXPECT_FALSE(damage.isEmpty()) << out.toStdString();
    // Three lines: the header and one row for each of the two files.
    EXPECT_EQ(out.count('\n'), 3) << out.toStdString();
    // The summary on standard error shows the same damage text in brackets after the path.
    EXPECT_TRUE(err.contains("\n1 file failed\n" + dir + "/cut.flac\t(" + damage + ")\n"))
        << err.toStdString();
    EXPECT_FALSE(out.contains("scanned")) << out.toStdString();

    process.start(program, {"--batch", "--jobs"});
    ASSERT_TRUE(process.waitForFinished(60000));
    // A --jobs with no value is bad usage: status 2 and nothing on standard output.
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(process.readAllStandardError().contains("; usage: Tonvik --batch"));

    // A path that is not there is bad usage, not an empty batch that passed.
    process.start(program, {"--batch", dir, dir + "/missing"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              "Tonvik: no such file or folder: " + dir + "/missing\n");
}

TEST(BatchFrontTest, WithoutADisplayTheWindowIsRefusedInOneLine)
{
    const QString program = QStringLiteral(TONVIK_BIN_DIR_PATH "/Tonvik");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With all three variables removed, Qt has no display to use.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    // Without --batch, a folder argument asks for the window.
    process.start(program, {fixtures::ScratchDir("nodisplay")});
    ASSERT_TRUE(process.waitForFinished(60000));
    // The refusal is a normal exit with status 2, not a crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.startsWith("Tonvik: no display to open the window on")) << err.toStdString();
    EXPECT_TRUE(err.contains("--batch"));
    // The refusal is a single line that also points at --batch.
    EXPECT_EQ(err.count('\n'), 1);

    process.start(program, {"-h"}); // help needs no display
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().startsWith("Usage: Tonvik"));
}

} // namespace
