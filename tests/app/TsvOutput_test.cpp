// Every table the command line prints, read back the way scripts read it:
// Python's csv module and awk split the lines at tabs, the escapes are undone,
// and each cell must hold the names exactly as they are on disk. The header
// names the columns for scripts, as the command's help and README say.

#include "support/EdgeTree.h"
#include "support/TsvRecords.h"
#include "textformat/Tsv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using cq::test::EdgeTree;
using cq::test::QuillonRun;
using cq::test::RunQuillonAs;
using Rows = QList<QStringList>;

const QByteArray kSettings
    = "[Controls]\r\nAndExcluded=0\r\nFindBlankFolders=0\r\nDelToRecycle=0\r\n"
      "SizeInBytes=1\r\nCovers=1\r\nLyrics=0\r\nData=0\r\nCoverFold=Cover\r\n"
      "[FindIncudeExts]\r\nExt0=*.tmp\r\n"
      "[CoverExts]\r\nExt0=*.jpg\r\n";

// The reader a Python user writes from the README: csv with tabs and no
// quoting, then the four escapes and \xNN undone.
const char kPythonReader[] = R"(
import csv, io, json, re, sys
text = open(sys.argv[1], encoding='utf-8', newline='').read()
unescape = lambda f: re.sub(r'\\(\\|t|r|n|x[0-9A-F]{2})',
    lambda m: {'\\': '\\', 't': '\t', 'r': '\r', 'n': '\n'}.get(m.group(1)) or chr(int(m.group(1)[1:], 16)), f)
rows = [[unescape(f) for f in row] for row in csv.reader(io.StringIO(text, newline=''), delimiter='\t', quoting=csv.QUOTE_NONE)]
print(json.dumps(rows))
)";

QString Saved(const QTemporaryDir &dir, const QString &output)
{
    const QString path = dir.filePath(QStringLiteral("out.tsv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(output.toUtf8());
    return path;
}

QByteArray Run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000)) << qPrintable(program);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

Rows ReadWithPython(const QString &file)
{
    Rows rows;
    const QJsonArray array = QJsonDocument::fromJson(
                                 Run(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral("-c"), kPythonReader, file}))
                                 .array();
    for (const QJsonValue &row : array) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// awk prints a line's field count, then each field on a line of its own: a
// field never holds a raw line break.
Rows ReadWithAwk(const QString &file)
{
    QStringList lines = QString::fromUtf8(Run(QStringLiteral("awk"),
                                              {QStringLiteral("-F\t"),
                                               QStringLiteral("{ print NF; for (i = 1; i <= NF; "
                                                              "i++) print $i }"),
                                               file}))
                            .split(QLatin1Char('\n'));
    Rows rows;
    for (qsizetype i = 0; i < lines.size() && !lines[i].isEmpty();) {
        const int count = lines[i++].toInt();
        QStringList cells;
        for (int c = 0; c < count && i < lines.size(); ++c)
            cells << tsv::UnescapedField(lines[i++]);
        rows << cells;
    }
    return rows;
}

bool SomeCellHolds(const Rows &rows, const QString &text)
{
    for (const QStringList &row : rows)
        for (const QString &cell : row)
            if (cell.contains(text))
                return true;
    return false;
}

// The row of README's table of commands and columns that starts so.
QString ReadmeRow(const QString &start)
{
    QFile readme(QStringLiteral(CQ_SOURCE_DIR "/README.md"));
    EXPECT_TRUE(readme.open(QIODevice::ReadOnly));
    for (const QString &line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(start))
            return line;
    return QString();
}

bool NamesWord(const QString &text, const QString &word)
{
    return text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word)));
}

} // namespace

TEST(TsvOutput, PythonAndAwkGiveBackEveryNameCellByCell)
{
    EdgeTree tree;
    const QString album = QStringLiteral("Music/Band - 2001 - Tab\tand \"Quotes\" back\\slash\x01");
    // The parts of the names that would break a reader: tab, line feed,
    // carriage return, quotes, backslashes, other control characters.
    const QString trackParts[] = {QStringLiteral("One\tTab"), QStringLiteral("Two\nLine"),
                                  QStringLiteral("\"Q\" back\\slash\x01"),
                                  QStringLiteral("cr\rx\x7f")};
    QStringList tracks;
    for (int i = 0; i < 4; ++i)
        tracks << tree.File(album + QStringLiteral("/0%1 - %2.flac").arg(i + 1).arg(trackParts[i]),
                            cq::test::SmallFlac());
    const QString junk = QStringLiteral("junk\t\"1\"\\\x02");
    const QString cover = QStringLiteral("front\n\"c\"\\\x03");
    tree.File(album + QStringLiteral("/") + junk + QStringLiteral(".tmp"), "junk");
    tree.File(album + QStringLiteral("/Scans/") + cover + QStringLiteral(".jpg"), "jpeg");
    const QString settings = tree.File(QStringLiteral("Settings.ini"), kSettings);
    const QString start = tree.Path(QStringLiteral("Music"));

    const QStringList parts(std::begin(trackParts), std::end(trackParts));
    const struct
    {
        QStringList command;
        QStringList names; // each held whole by some cell
        QString readme;    // the start of the command's row in README's table
    } cases[] = {
        {{"albums", start}, tracks + QStringList {tree.Path(album)}, "| `albums"},
        {QStringList {"tags"} + tracks, tracks, "| `tags"},
        {{"scan", "renamer", start}, parts, "| `scan renamer"},
        {{"scan", "tagger", start}, parts, "| `scan tagger"},
        {{"scan", "cleaner", start}, {junk}, "| `scan cleaner"},
        {{"--dry-run", "rename", start}, parts, "| `scan renamer"},
        {{"--dry-run", "tag", start}, parts, "| `scan tagger"},
        {{"--dry-run", "clean", start}, {junk}, "| `scan cleaner"},
        {{"--dry-run", "arrange", start}, {cover}, "| `arrange"},
        {{"show-layout", "renamer"}, {}, "| `show-layout"},
        {{"history"}, {}, "| `history"},
    };
    QTemporaryDir scratch;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command.join(' ').toStdString());
        const QuillonRun run = RunQuillonAs(QStringList {"--settings", settings} + c.command,
                                            false);
        ASSERT_LE(run.exitCode, 1) << run.err.toStdString();
        ASSERT_FALSE(run.out.isEmpty()) << run.err.toStdString();
        const QString file = Saved(scratch, run.out);
        const Rows python = ReadWithPython(file);
        const Rows awk = ReadWithAwk(file);
        ASSERT_FALSE(python.isEmpty());
        EXPECT_EQ(python, awk);
        // Every record has the header's width, and the records are the test's own reading.
        const QList<cq::test::TsvRecord> records = cq::test::TsvRecords(run.out);
        ASSERT_EQ(records.size(), python.size() - 1);
        for (qsizetype r = 1; r < python.size(); ++r) {
            EXPECT_EQ(python[r].size(), python[0].size()) << r;
            for (qsizetype c = 0; c < python[0].size(); ++c)
                EXPECT_EQ(records[r - 1].value(python[0][c]), python[r].value(c));
        }
        for (const QString &name : c.names)
            EXPECT_TRUE(SomeCellHolds(python, name)) << name.toStdString() << "\n"
                                                     << run.out.toStdString();

        // Each column's name is one ASCII word, once in the header, and the
        // command's help and README's row of it name it.
        const QString command = c.command.value(c.command.front().startsWith("--") ? 1 : 0);
        const QString help = RunQuillonAs({command, "--help"}, false).out;
        const QString readmeRow = ReadmeRow(c.readme);
        ASSERT_FALSE(readmeRow.isEmpty()) << c.readme.toStdString();
        const QStringList header = python[0];
        for (const QString &column : header) {
            SCOPED_TRACE(column.toStdString());
            EXPECT_TRUE(QRegularExpression("^[A-Z][A-Za-z]*$").match(column).hasMatch());
            EXPECT_EQ(header.count(column), 1);
            EXPECT_TRUE(NamesWord(help, column)) << help.toStdString();
            EXPECT_TRUE(readmeRow.contains('`' + column + '`')) << readmeRow.toStdString();
        }
    }
}
