// The shell completion of CQ_Quillon, as the built program prints it and as
// bash and zsh run it.

#include "app/BatchCommand.h"
#include "support/CompletionRun.h"
#include "support/QuillonRun.h"

#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

using cq::test::OfferedWords;
using cq::test::Shell;

// Splits at single spaces only, so a line that ends in a space gives an empty last word:
// "CQ_Quillon --batch " becomes three words, the last one empty, which stands for a word not yet
// begun.
QStringList Words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

// The script loads: the shell reads it without a syntax error.
bool Loads(Shell shell, const QString &script)
{
    // The script goes to a temporary file so that the shell can parse it with -n, which checks the
    // syntax without running any of it.
    QTemporaryFile file;
    if (!file.open())
        return false;
    file.write(script.toUtf8());
    file.close();
    QProcess p;
    p.start(shell == Shell::Bash ? QStringLiteral("bash") : QStringLiteral("zsh"),
            {QStringLiteral("-n"), file.fileName()});
    p.waitForFinished(60000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(ShellCompletion, OffersCommandsOptionsAndValuesFromTheRegistry)
{
    // The expected command names come from the registry, so a command added there must also be
    // offered after --batch without this test changing.
    QStringList commands;
    for (const cq::BatchCommand &command : cq::BatchCommands())
        commands << command.name;
    commands.sort();
    const QStringList all = Words("--batch --dry-run --help --no --quiet --settings --version "
                                  "--yes");
    struct Case
    {
        // Each case expects the sorted list of words the shell would offer for the last word; an
        // empty list means nothing is offered.
        const char *line; // the last word is the one being typed
        QStringList offered;
    } cases[] = {
        {"CQ_Quillon --batch ", commands},
        {"CQ_Quillon --batch --yes ta", {"tag", "tags"}},
        {"CQ_Quillon --batch ren", {"rename"}},
        {"CQ_Quillon --batch --settings=", {"<files>"}},
        {"CQ_Quillon --batch --settings S scan ", {"cleaner", "renamer", "tagger"}},
        {"CQ_Quillon --batch scan tagger ", {"<folders>"}},
        {"CQ_Quillon --batch show-layout t", {"tagger"}},
        {"CQ_Quillon --batch tag ~/Music --mode ", {"comment", "fill", "full"}},
        {"CQ_Quillon --batch tag ~/Music --mode=f", {"fill", "full"}},
        {"CQ_Quillon --batch tag --mode fill ", {"<folders>"}},
        {"CQ_Quillon --batch tag --m", {"--mode"}},
        {"CQ_Quillon --batch freedb ~/Music/A --",
         {"--batch", "--dry-run", "--help", "--no", "--quiet", "--read", "--server", "--settings",
          "--version", "--xmcd", "--yes"}},
        {"CQ_Quillon --batch freedb ~/Music/A --read ", {}},
        {"CQ_Quillon --batch tags a.flac b.flac ", {"<files>"}},
        {"CQ_Quillon --batch duration ", {"<files>"}},
        {"CQ_Quillon --batch duration a.flac ", {}},
        {"CQ_Quillon --batch undo ", {}},
        {"CQ_Quillon --batch tags -- --", {"<files>"}},
        {"CQ_Quillon --", all},
        {"CQ_Quillon ", {"<folders>"}},
    };
    // Stays false when neither shell is installed, so the final check fails rather than passing
    // with nothing run.
    bool ran = false;
    for (const Shell shell : {Shell::Bash, Shell::Zsh}) {
        if (!cq::test::ShellInstalled(shell)) {
            std::printf("zsh is not installed: its completion is not run\n");
            continue;
        }
        ran = true;
        SCOPED_TRACE(shell == Shell::Bash ? "bash" : "zsh");
        // Both the syntax check and every case use the script that the built program prints for
        // this shell.
        const QString script = cq::test::CompletionScriptOf(cq::test::QuillonProgram(), shell);
        ASSERT_FALSE(script.isEmpty());
        EXPECT_TRUE(Loads(shell, script)) << script.toStdString();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.line);
            // Both sides are sorted and joined with spaces, so a case may list its words in any
            // order, and an empty expectation compares as an empty string.
            QStringList expected = c.offered;
            expected.sort();
            EXPECT_EQ(OfferedWords(shell, script, Words(c.line)).join(' ').toStdString(),
                      expected.join(' ').toStdString());
        }
    }
    EXPECT_TRUE(ran);

    // An unsupported shell name is a usage error: exit code 2 and one line on stderr naming the
    // rejected value.
    const cq::test::QuillonRun wrong = cq::test::RunQuillon({"--completion", "fish"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.err, "CQ_Quillon: --completion takes bash or zsh, not \"fish\"\n");
}

} // namespace
