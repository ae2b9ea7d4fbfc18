/*
 * Helpers for the differential tests of the Tagger's writes. One Python process, started on the
 * first request and kept as a gtest environment, answers one JSON line per request; Dump and
 * MakeFile go through it. FormatReport runs the format's own checker and reduces its output to
 * lines that compare across runs. WriteInRun makes a write inside a run journal, UndoNewestRun
 * takes that run back, and FirstDifference locates where two byte arrays part.
 */
#include "TagDifferential.h"

#include "AudioFixtures.h"

#include "core/OperationFrame.h"
#include "fileops/RunJournal.h"
#include "fileops/UndoRun.h"
#include "platform/ChangeJournal.h"
#include "platform/TreeAnchor.h"
#include "support/ScriptedFrontend.h"
#include "tags/TagWriteNote.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace difftest {

namespace {

// The script's interpreter, started at the first request and ended with the
// test program.
class Readers : public ::testing::Environment
{
public:
    static Readers &Instance()
    {
        // AddGlobalTestEnvironment hands the object to gtest, which calls TearDown at the end of
        // the run; the function-local static makes every later call return the same object.
        static Readers *readers = static_cast<Readers *>(
            ::testing::AddGlobalTestEnvironment(new Readers));
        return *readers;
    }

    QJsonObject Ask(const QJsonObject &request)
    {
        // The interpreter is started only when a request first needs it, and after a reset below
        // the next request starts a new one.
        if (!m_process) {
            m_process = std::make_unique<QProcess>();
            m_process->start(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral(CQ_SOURCE_DIR "/tests/tags/tagger_differential.py"),
                              QStringLiteral("serve")});
            if (!m_process->waitForStarted(30000))
                return Error(QStringLiteral("the script does not start"));
        }
        // Compact JSON is a single line, and the trailing newline marks the end of the request for
        // the script.
        m_process->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        // Reading waits for a whole answer line; each wait may last two minutes, since a request
        // can take that long.
        while (!m_process->canReadLine()) {
            if (!m_process->waitForReadyRead(120000)) {
                const QString err = QString::fromUtf8(m_process->readAllStandardError());
                // With no answer the process is dropped, so the next request does not read a late
                // reply that belongs to this one.
                m_process.reset();
                return Error(QStringLiteral("the script gave no answer: ") + err);
            }
        }
        return QJsonDocument::fromJson(m_process->readLine()).object();
    }

    void TearDown() override
    {
        if (!m_process)
            return;
        // Closing the input lets the script see end of input and stop before the process object is
        // destroyed.
        m_process->closeWriteChannel();
        m_process->waitForFinished(30000);
        m_process.reset();
    }

private:
    static QJsonObject Error(const QString &text)
    {
        return QJsonObject {{QStringLiteral("error"), text}};
    }

    std::unique_ptr<QProcess> m_process;
};

// Runs program with args and the path, keeps the lines that match kept, and appends the exit code
// when it is not 0.
QStringList ToolLines(const QString &program, const QStringList &args, const QString &path,
                      const QRegularExpression &kept)
{
    QString out;
    const int code = audiotest::Run(program, args + QStringList {path}, &out);
    static const QRegularExpression offset(QStringLiteral("\\s*\\(offset 0x[0-9a-fA-F]+\\)"));
    QStringList lines;
    for (QString line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!kept.match(line).hasMatch())
            continue;
        // The quoted path is replaced first so its quotes go with it; a bare path is replaced
        // after. Example: ERROR: "/tmp/x/a.mp3" bad header (offset 0x1a2b) becomes ERROR: FILE bad
        // header.
        line.replace(QLatin1Char('"') + path + QLatin1Char('"'), QStringLiteral("FILE"));
        line.replace(path, QStringLiteral("FILE"));
        lines << line.remove(offset).trimmed();
    }
    if (code != 0)
        lines << program + QStringLiteral(" exits with ") + QString::number(code);
    return lines;
}

} // namespace

Entries Dump(const QString &path)
{
    const QJsonObject answer = Readers::Instance().Ask({{QStringLiteral("dump"), path}});
    Entries entries;
    if (answer.contains(QStringLiteral("error"))) {
        ADD_FAILURE() << "the readers fail on " << path.toStdString() << ": "
                      << answer.value(QStringLiteral("error")).toString().toStdString();
        return entries;
    }
    // Each entry is an array of section, key, text and raw, in that order; a missing element reads
    // as an empty string.
    for (const QJsonValue &value : answer.value(QStringLiteral("entries")).toArray()) {
        const QJsonArray e = value.toArray();
        entries.append(
            {e.at(0).toString(), e.at(1).toString(), e.at(2).toString(), e.at(3).toString()});
    }
    return entries;
}

bool MakeFile(const QString &recipe, const QString &base, const QString &out, const QString &base2)
{
    // base2 is sent even when empty, for recipes that take one stream.
    const QJsonObject answer = Readers::Instance().Ask({{QStringLiteral("make"), recipe},
                                                        {QStringLiteral("base"), base},
                                                        {QStringLiteral("base2"), base2},
                                                        {QStringLiteral("out"), out}});
    if (answer.contains(QStringLiteral("error"))) {
        ADD_FAILURE() << "recipe " << recipe.toStdString() << ": "
                      << answer.value(QStringLiteral("error")).toString().toStdString();
        return false;
    }
    return true;
}

QStringList FormatReport(const QString &path)
{
    // The suffix is lower-cased, so a.FLAC is checked like a.flac; a suffix not listed goes to
    // ffprobe.
    const QString ext = QFileInfo(path).suffix().toLower();
    static const QRegularExpression any(QStringLiteral("."));
    if (ext == QLatin1String("mp3")) {
        QStringList lines = ToolLines(
            QStringLiteral("mp3val"), {}, path,
            QRegularExpression(QStringLiteral("^(WARNING|PROBLEM|ERROR)")));
        QString out;
        // mp3val runs a second time to get its full output, from which the frame count is taken;
        // with no count the last line reads "MPEG frames: " with nothing after it.
        audiotest::Run(QStringLiteral("mp3val"), {path}, &out);
        const QRegularExpressionMatch frames
            = QRegularExpression(QStringLiteral("(\\d+) MPEG frames")).match(out);
        lines << QStringLiteral("MPEG frames: ") + frames.captured(1);
        return lines;
    }
    // The pattern "." matches any non-empty line, so every line of flac's output is kept.
    if (ext == QLatin1String("flac"))
        return ToolLines(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s")}, path,
                         any);
    if (ext == QLatin1String("ogg"))
        return ToolLines(QStringLiteral("ogginfo"), {}, path,
                         QRegularExpression(QStringLiteral("WARNING|ERROR|[Ee]rror")));
    if (ext == QLatin1String("wv"))
        return ToolLines(QStringLiteral("wvunpack"), {QStringLiteral("-v"), QStringLiteral("-q")},
                         path, any);
    return ToolLines(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error")},
                     path, any);
}

JournalledWrite WriteInRun(const QString &startFolder, const QString &journals,
                           cq::TaggerWriteMode mode, const QString &path,
                           const cq::TaggerFields &fields, const cq::TaggerWriteOptions &options)
{
    JournalledWrite result;
    // The anchor and the journal scope stay alive for the whole write and are undone in reverse
    // order when the function returns.
    const cq::AnchorScope anchor(startFolder);
    cq::RunJournal journal(QStringLiteral("tag"), startFolder, 0, journals);
    const cq::JournalScope scope(&journal);
    // Taking the note first clears any note a prior write left, so a note taken after a failure
    // belongs to this write.
    cq::TakeTagWriteFailure();
    result.written = cq::WriteAudioTags(mode, path, fields, options);
    if (!result.written)
        result.failure = cq::TakeTagWriteFailure();
    return result;
}

QString UndoNewestRun(const QString &journals)
{
    // No journal means nothing to undo, which reads the same as a full undo.
    if (cq::ReadJournals(journals).empty())
        return QString(); // the write changed nothing
    // The frontend is scripted to answer true to whatever the undo asks.
    cq::test::ScriptedFrontend frontend;
    frontend.Script(true);
    cq::OperationState state;
    cq::UndoReport report;
    cq::UndoRequest request;
    request.journalFolder = journals;
    const cq::Outcome outcome = cq::UndoRun(state, frontend, request, &report);
    QStringList notUndone;
    // Every step whose status differs from the done status is listed as kind, path and status.
    for (const cq::UndoStep &step : report.steps)
        if (step.status != cq::UndoDoneStatus())
            notUndone << step.kind + QLatin1Char(' ') + step.path + QStringLiteral(": ")
                    + step.status;
    // The run as a whole must end Done with no failed step; otherwise a line with the numeric
    // result and the failure count is added.
    if (outcome.result != cq::Outcome::Done || outcome.failed != 0)
        notUndone << QStringLiteral("the undo ends with %1, %2 failed")
                         .arg(int(outcome.result))
                         .arg(outcome.failed);
    return notUndone.join(QLatin1Char('\n'));
}

QString FirstDifference(const QByteArray &expected, const QByteArray &actual)
{
    qsizetype at = 0;
    // Stops at the first unequal byte or at the end of the shorter array: "abc" against "abd"
    // gives 2, and "ab" against "abc" also gives 2.
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    return QStringLiteral("%1 bytes expected, %2 found, the first difference at %3")
        .arg(expected.size())
        .arg(actual.size())
        .arg(at);
}

} // namespace difftest
