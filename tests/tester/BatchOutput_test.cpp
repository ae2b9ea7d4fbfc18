// What the batch front prints where: TSV into pipes and files, read back by
// the tools a script would use; the report's lines on a terminal; and the
// progress line, which only a terminal's standard error gets.

#include "BatchFront.h"
#include "Fixtures.h"
#include "TonvikRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>

using cq::test::QuillonRun;
using tonvik::ProgressText;
using tonvik_test::RunTonvik;
using tonvik_test::RunTonvikOnTerminal;
using tonvik_test::Show;
using tonvik_test::TsvRecords;

namespace {

// A folder with a good FLAC and one cut in half.
QString GoodAndCut(const QString &name)
{
    const QString dir = fixtures::ScratchDir(name);
    const QByteArray flac = fixtures::ReadAll(fixtures::Flac(1));
    fixtures::WriteAll(dir + "/good.flac", flac);
    fixtures::WriteAll(dir + "/cut.flac", flac.left(flac.size() / 2));
    return dir;
}

// Reads a TSV file the way the help text shows: Python's csv module with
// tabs and no quoting, then the cell escapes undone. Prints the rows as JSON.
const char kPythonReader[] = R"py(
import csv, json, re, sys
letters = {'\\': '\\', 't': '\t', 'n': '\n', 'r': '\r'}
def unescape(cell):
    return re.sub(r'\\(\\|t|n|r|x[0-9A-Fa-f]{2})',
                  lambda m: letters.get(m.group(1)) or chr(int(m.group(1)[1:], 16)), cell)
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = [[unescape(c) for c in row]
            for row in csv.reader(f, delimiter='\t', quoting=csv.QUOTE_NONE)]
json.dump(rows, sys.stdout)
)py";

// The same with awk -F'\t': the name and the result of every record,
// unescaped, each followed by a NUL byte.
const char kAwkReader[] = R"awk(
function hex(h) {
    return (index("0123456789ABCDEF", substr(h, 1, 1)) - 1) * 16 \
        + index("0123456789ABCDEF", substr(h, 2, 1)) - 1
}
function unescape(s,    out, i, c, n) {
    out = ""
    for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1); n = substr(s, i + 1, 1)
        if (c != "\\" || n == "") out = out c
        else if (n == "t") { out = out "\t"; i++ }
        else if (n == "n") { out = out "\n"; i++ }
        else if (n == "r") { out = out "\r"; i++ }
        else if (n == "\\") { out = out "\\"; i++ }
        else if (n == "x") { out = out sprintf("%c", hex(substr(s, i + 2, 2))); i += 3 }
        else out = out c
    }
    return out
}
BEGIN { ORS = "\0" }
NR > 1 { print unescape($1); print $2 }
)awk";

TEST(BatchOutputTest, ProgressTextFitsItsWidth)
{
    const QString longName = "/music/" + QString(150, 'x') + "/01 - end.flac";
    // An emoji is two UTF-16 units: the cut must not split one.
    const QString emojis = "/m/" + QString::fromUtf8("🎵").repeated(40) + ".flac";
    struct Case
    {
        int done, total;
        qint64 ms;
        QString file;
        int width;
        QString expected;
    } cases[] = {
        {0, 2, 0, "/m/a.flac", 100, "  0%  0/2  0:00  /m/a.flac"},
        {1, 3, 65999, "/m/a.flac", 100, " 33%  1/3  1:05  /m/a.flac"},
        {7, 7, 3605000, "/m/a.flac", 100, "100%  7/7  60:05  /m/a.flac"},
        {0, 0, 0, QString(), 100, "  0%  0/0  0:00"},
        {1, 2, 0, "/m/a\x1b[2J\t\x7f.flac", 100, " 50%  1/2  0:00  /m/a\\x1B[2J\\x09\\x7F.flac"},
        {1, 2, 0, longName, 40, " 50%  1/2  0:00  ...xxxxxx/01 - end.flac"},
        {1, 2, 0, "/m/a.flac", 18, " 50%  1/2  0:00"}, // no room for a name
    };
    for (const Case &c : cases) {
        const QString text = ProgressText(c.done, c.total, c.ms, c.file, c.width);
        EXPECT_EQ(text, c.expected) << c.file.toStdString();
        EXPECT_LE(text.size(), c.width);
    }
    for (int width = 30; width < 40; ++width) {
        const QString text = ProgressText(1, 2, 0, emojis, width);
        EXPECT_LE(text.size(), width);
        EXPECT_TRUE(text.endsWith(QString::fromUtf8("🎵.flac"))) << text.toStdString();
        EXPECT_TRUE(text.contains("  ...")) << text.toStdString();
        for (qsizetype i = 0; i < text.size(); ++i)
            EXPECT_FALSE(text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
                << width << " " << text.toStdString();
    }
}

// Names with a tab, a line break, a double quote, a backslash and another
// control character come back exact through Python's csv module and awk;
// only the TSV is on standard output, the summary is on standard error.
TEST(BatchOutputTest, TsvReadsBackExactThroughPythonAndAwk)
{
    const QString dir = fixtures::ScratchDir("roundtrip");
    const QByteArray flac = fixtures::ReadAll(fixtures::Flac(1));
    const QString clean = dir + QStringLiteral("/clean\t\"q\"\\é\x01\nend.flac");
    const QString damaged = dir + QStringLiteral("/dam\"aged\\\t\x01\n.flac");
    fixtures::WriteAll(clean, flac);
    fixtures::WriteAll(damaged, flac.left(flac.size() / 2));

    const QuillonRun run = RunTonvik({"--batch", "--jobs", "2", dir});
    ASSERT_EQ(run.exitCode, 1) << Show(run);
    EXPECT_TRUE(run.out.startsWith("Path\tResult\tError\n")) << Show(run);
    EXPECT_EQ(run.out.count('\n'), 3) << Show(run);
    EXPECT_FALSE(run.out.contains("scanned")) << Show(run);
    EXPECT_TRUE(run.err.startsWith("2 files scanned in ")) << Show(run);
    EXPECT_TRUE(run.err.contains("\n1 file failed\n")) << Show(run);
    // Nothing but the summary: no progress line into a pipe.
    EXPECT_FALSE(run.err.contains('\r') || run.err.contains('\x1b')) << Show(run);

    const QString tsvFile = dir + "/report.tsv";
    fixtures::WriteAll(tsvFile, run.out.toUtf8());

    QByteArray json;
    ASSERT_TRUE(fixtures::Run("/usr/bin/python3", {"-c", kPythonReader, tsvFile}, &json));
    const QJsonArray rows = QJsonDocument::fromJson(json).array();
    ASSERT_EQ(rows.size(), 3) << json.toStdString();
    EXPECT_EQ(rows[0].toArray(), (QJsonArray {"Path", "Result", "Error"}));
    std::map<QString, QJsonArray> byName;
    for (int r = 1; r < rows.size(); ++r)
        byName[rows[r].toArray()[0].toString()] = rows[r].toArray();
    ASSERT_EQ(byName.count(clean), 1u) << json.toStdString();
    ASSERT_EQ(byName.count(damaged), 1u) << json.toStdString();
    EXPECT_EQ(byName[clean], (QJsonArray {clean, "passed", ""}));
    EXPECT_EQ(byName[damaged][1].toString(), "failed");
    const QString damage = byName[damaged][2].toString();
    EXPECT_FALSE(damage.isEmpty());
    EXPECT_TRUE(run.err.contains("\t(" + damage + ")\n")) << Show(run);

    QByteArray awk;
    ASSERT_TRUE(fixtures::Run("awk", {"-F\\t", kAwkReader, tsvFile}, &awk));
    QList<QByteArray> fields = awk.split('\0');
    ASSERT_EQ(fields.size(), 5) << awk.toStdString(); // four and what follows the last NUL
    std::map<QString, QString> results;
    for (int i = 0; i + 1 < fields.size(); i += 2)
        results[QString::fromUtf8(fields[i])] = QString::fromUtf8(fields[i + 1]);
    EXPECT_EQ(results, (std::map<QString, QString> {{clean, "passed"}, {damaged, "failed"}}));

    // Nothing to check is the header line alone.
    const QuillonRun empty = RunTonvik({"--batch", fixtures::ScratchDir("roundtrip-empty")});
    EXPECT_EQ(empty.exitCode, 0) << Show(empty);
    EXPECT_EQ(empty.out, "Path\tResult\tError\n") << Show(empty);
    EXPECT_TRUE(empty.err.startsWith("0 files scanned in ")) << Show(empty);

    // A report that cannot be written (a full disk) fails the run, though
    // every file passed.
    const QString good = fixtures::ScratchDir("roundtrip-full");
    fixtures::WriteAll(good + "/clean.flac", flac);
    const QuillonRun full = RunTonvik({"--batch", good, "--tsv"});
    ASSERT_EQ(full.exitCode, 0) << Show(full);
    cq::test::QuillonRunOptions toFullDisk;
    toFullDisk.program = tonvik_test::Tonvik();
    toFullDisk.launcher = QStringList {"sh", "-c", "exec \"$0\" \"$@\" > /dev/full"};
    const QuillonRun lost = cq::test::RunQuillon({"--batch", good}, toFullDisk);
    EXPECT_EQ(lost.exitCode, 1) << Show(lost);
    EXPECT_TRUE(lost.err.contains("the report could not be written in full")) << Show(lost);
}

// A terminal gets the report's own lines; --tsv asks for TSV there too.
TEST(BatchOutputTest, TerminalGetsTheReportLinesAndTsvOnlyOnRequest)
{
    const QString dir = GoodAndCut("terminal");
    QuillonRun human = RunTonvikOnTerminal({"--batch", "--quiet", dir});
    human.out.replace("\r\n", "\n");
    EXPECT_EQ(human.exitCode, 1) << Show(human);
    EXPECT_TRUE(human.out.contains(QRegularExpression(
        "^\\[[12]/2\\]\tOK\t" + QRegularExpression::escape(dir) + "/good\\.flac\n",
        QRegularExpression::MultilineOption)))
        << Show(human);
    EXPECT_TRUE(human.out.contains("/2]\tFAIL\t" + dir + "/cut.flac\n")) << Show(human);
    EXPECT_TRUE(human.out.contains("\n2 files scanned in ")) << Show(human);
    EXPECT_TRUE(human.out.contains("\n1 file failed\n" + dir + "/cut.flac\t(")) << Show(human);
    EXPECT_FALSE(human.out.contains("Path\tResult")) << Show(human);

    QuillonRun tsv = RunTonvikOnTerminal({"--batch", dir, "--tsv", "-q"});
    tsv.out.replace("\r\n", "\n");
    EXPECT_EQ(tsv.exitCode, 1) << Show(tsv);
    // Standard error shares the terminal: the summary follows the records.
    const QString records = tsv.out.left(tsv.out.indexOf("2 files scanned in "));
    std::map<QString, QString> results;
    QStringList header;
    for (const QStringList &record : TsvRecords(records, &header))
        results[record.value(0)] = record.value(1);
    EXPECT_EQ(header, (QStringList {"Path", "Result", "Error"})) << Show(tsv);
    EXPECT_EQ(results,
              (std::map<QString, QString> {{dir + "/good.flac", "passed"},
                                           {dir + "/cut.flac", "failed"}}))
        << Show(tsv);
    EXPECT_FALSE(tsv.out.contains("]\tOK\t")) << Show(tsv);
}

// Only a terminal's standard error shows the progress line, unless --quiet;
// it is taken off before anything else is printed there, and at the end.
TEST(BatchOutputTest, ProgressLineOnlyOnATerminalsStandardError)
{
    const QString dir = fixtures::ScratchDir("progress");
    const QByteArray flac = fixtures::ReadAll(fixtures::Flac(1));
    fixtures::WriteAll(dir + "/a.flac", flac);
    fixtures::WriteAll(dir + "/b.flac", flac);
    // A drawn line: carriage return, text, clear to the end of the line.
    const QRegularExpression drawn("\r([^\r\n\x1b]+)\x1b\\[K");
    // A drawn line that something other than a clear or a new line of its
    // own follows: the next text would land on it.
    const QRegularExpression overwritten("\r[^\r\n\x1b]+\x1b\\[K(?!\r(?!\n))");

    const QuillonRun shown = RunTonvikOnTerminal({"--batch", "--jobs", "1", dir});
    EXPECT_EQ(shown.exitCode, 0) << Show(shown);
    // The first file's start draws the line at once.
    EXPECT_TRUE(shown.out.contains(QRegularExpression(
        "\r  0%  0/2  0:0\\d  " + QRegularExpression::escape(dir) + "/[ab]\\.flac\x1b\\[K")))
        << Show(shown);
    EXPECT_FALSE(shown.out.contains(overwritten)) << Show(shown);
    // Taken off, the line leaves the report exactly as without it.
    QString rest = shown.out;
    rest.remove(drawn).remove("\r\x1b[K").replace("\r\n", "\n");
    EXPECT_TRUE(rest.startsWith("[1/2]\tOK\t" + dir)) << Show(shown);
    EXPECT_TRUE(rest.contains("\n2 files scanned in ")) << Show(shown);
    EXPECT_FALSE(rest.contains('\r') || rest.contains('\x1b')) << Show(shown);

    // Standard output into a file, standard error on the terminal: the
    // common way to keep the TSV and watch the progress.
    const QString tsvFile = dir + "/report.tsv";
    const QuillonRun toFile = RunTonvikOnTerminal({"--batch", "--jobs", "1", dir},
                                                  "> " + tonvik_test::ShellWord(tsvFile));
    EXPECT_EQ(toFile.exitCode, 0) << Show(toFile);
    EXPECT_TRUE(toFile.out.contains(drawn)) << Show(toFile);
    EXPECT_FALSE(toFile.out.contains(overwritten)) << Show(toFile);
    EXPECT_TRUE(toFile.out.contains("\x1b[K2 files scanned in ")) << Show(toFile);
    const QString tsv = QString::fromUtf8(fixtures::ReadAll(tsvFile));
    EXPECT_TRUE(tsv.startsWith("Path\tResult\tError\n")) << tsv.toStdString();
    EXPECT_EQ(TsvRecords(tsv).size(), 2) << tsv.toStdString();
    EXPECT_FALSE(tsv.contains('\x1b') || tsv.contains('\r')) << tsv.toStdString();

    for (const char *quiet : {"--quiet", "-q"}) {
        const QuillonRun silent = RunTonvikOnTerminal({"--batch", quiet, dir});
        EXPECT_EQ(silent.exitCode, 0) << Show(silent);
        EXPECT_TRUE(silent.out.contains("2 files scanned in ")) << Show(silent);
        EXPECT_FALSE(silent.out.contains('\x1b') || silent.out.contains("0/2")) << Show(silent);
    }

    const QuillonRun piped = RunTonvik({"--batch", "--jobs", "1", dir});
    EXPECT_EQ(piped.exitCode, 0) << Show(piped);
    EXPECT_FALSE(piped.err.contains('\x1b') || piped.err.contains('\r')
                 || piped.err.contains("0/2"))
        << Show(piped);
}

} // namespace
