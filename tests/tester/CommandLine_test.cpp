// Tonvik's command line through the built program: options with their
// values after "=", options the window does not take, and the shell
// completion made from the same options.

#include "Fixtures.h"
#include "TonvikRun.h"
#include "support/CompletionRun.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace tonvik_test;

namespace {

// Runs the built program once per case and checks its exit code and standard error: 0 for a batch
// that runs, 2 for bad usage.
TEST(TonvikCommandLine, OptionValuesAfterAnEqualsSignAndUnknownOptions)
{
    // Gives the cases a real folder holding one valid FLAC, so a failure can come only from the
    // options around it.
    const QString dir = fixtures::ScratchDir("command-line");
    fixtures::WriteAll(dir + "/good.flac", fixtures::ReadAll(fixtures::Flac(1)));
    // Batch-mode usage errors end with this usage line; errors outside batch mode end with the
    // pointer to --help instead.
    const QString usage = "; usage: Tonvik --batch [--jobs N] [--tsv] [--quiet] PATH...\n";
    const QString help = "; see Tonvik --help\n";
    struct Case
    {
        QStringList args;
        int exitCode;
        // The passing case uses "*" because its standard error carries the batch summary, which
        // the test does not pin down.
        QString err; // "*": any
    } cases[] = {
        {{"--batch", "--jobs=2", "--quiet", dir}, 0, "*"},
        {{"--batch", "--jobs=0", dir}, 2, "Tonvik: --jobs needs a number from 1 to 64" + usage},
        {{"--batch", "--tsv=1", dir}, 2, "Tonvik: --tsv takes no value" + usage},
        {{"--batch", "--fast", dir}, 2, "Tonvik: unknown option \"--fast\"" + usage},
        {{"--batch", "-x", dir}, 2, "Tonvik: unknown option \"-x\"" + usage},
        // The window takes a path and no option.
        {{"--frobnicate"}, 2, "Tonvik: unknown option \"--frobnicate\"" + help},
        {{dir, "--jobs=2"}, 2, "Tonvik: --jobs goes with --batch" + help},
        {{"-q", dir}, 2, "Tonvik: -q goes with --batch" + help},
        {{"--help=1"}, 2, "Tonvik: --help takes no value" + help},
        {{"--completion", "fish"}, 2, "Tonvik: --completion takes bash or zsh" + help},
    };
    // SCOPED_TRACE labels each failure with its argument line, since every case runs through the
    // same assertions.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const cq::test::QuillonRun run = RunTonvik(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << Show(run);
        if (c.err != "*") {
            EXPECT_EQ(run.err, c.err) << Show(run);
        }
    }
}

// Asks each installed shell to complete partial command lines, using the script the program writes
// for that shell.
TEST(TonvikCommandLine, CompletionOffersTheOptionsAndPaths)
{
    struct Case
    {
        const char *line;
        // An empty list means nothing is offered, as after "--jobs" or "--jobs=" while a number is
        // expected; after "--", a word starting with "-" is completed as a path.
        QStringList offered;
    } cases[] = {
        {"Tonvik --", {"--batch", "--help", "--jobs", "--quiet", "--tsv", "--version"}},
        {"Tonvik --batch --j", {"--jobs"}},
        {"Tonvik --batch --jobs ", {}},
        {"Tonvik --batch --jobs=", {}},
        {"Tonvik --batch --jobs 4 ", {"<files>"}},
        {"Tonvik --batch a.flac b.flac ", {"<files>"}},
        {"Tonvik ", {"<files>"}},
        {"Tonvik -- -", {"<files>"}},
    };
    for (const cq::test::Shell shell : {cq::test::Shell::Bash, cq::test::Shell::Zsh}) {
        if (!cq::test::ShellInstalled(shell)) {
            std::printf("zsh is not installed: its completion is not run\n");
            continue;
        }
        SCOPED_TRACE(shell == cq::test::Shell::Bash ? "bash" : "zsh");
        // The script comes from the program under test, so its options and completion stay in
        // step.
        const QString script = cq::test::CompletionScriptOf(Tonvik(), shell);
        ASSERT_TRUE(script.contains("Tonvik")) << script.toStdString();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.line);
            // split(' ') turns a trailing space into an empty last word, so "Tonvik " completes a
            // new word. Joining both lists with spaces makes the order of the offered words count.
            EXPECT_EQ(cq::test::OfferedWords(shell, script, QString(c.line).split(' '))
                          .join(' ')
                          .toStdString(),
                      c.offered.join(' ').toStdString());
        }
    }
}

} // namespace
