/*
 * Records every change a run makes as tab-separated lines and reads those journals back to work
 * out what later undos took back. A RunJournal creates its file lazily on the first record: Create
 * prunes old journals under a folder lock, picks the next number and writes the header atomically.
 * Each intent then goes through Append, and each success goes through Done, as single appended
 * lines. Rewrites, content changes and removals first put the old bytes in a side file named by
 * the change number, so an intent line names only bytes already on disk. ReadJournal parses a file
 * into a JournalRun, and UndoStates walks runs newest first to mark which changes later undos
 * covered.
 */
#include "fileops/RunJournal.h"

#include "platform/AppendFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/ProgramFolder.h"
#include "platform/TreeAnchor.h"
#include "textformat/Tsv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace cq {

namespace {

// The first header field; ReadJournal rejects any file whose first field differs.
const QString kMagic = QStringLiteral("CQ_Quillon journal");
const QString kVersion = QStringLiteral("2");
// Still accepted when reading; an undo recorded in such a journal counts as whole through
// wholeUndo.
const QString kOldVersion = QStringLiteral("1");
// Lines that record progress rather than a change; ReadJournal keeps them out of the change list,
// so they never shift change numbers.
const QString kDone = QStringLiteral("done");
const QString kStep = QStringLiteral("step");

// "000042-20261214T031500.tsv": the number, then the start time.
const QRegularExpression &JournalName()
{
    // Six or more digits, so numbering can grow past 999999; only the number is captured, and the
    // time part just has to be well formed.
    static const QRegularExpression name(QStringLiteral("^(\\d{6,})-\\d{8}T\\d{6}\\.tsv$"));
    return name;
}

// A journal's number paired with its path, so files can be ordered by number.
struct JournalFile
{
    int number;
    QString path;
};

// The journals in the folder, oldest first.
std::vector<JournalFile> JournalFiles(const QString &folder)
{
    std::vector<JournalFile> files;
    // Only names that match JournalName are kept below; the lock file and other names are skipped.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.tsv")}, QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = JournalName().match(name);
        if (m.hasMatch())
            files.push_back({m.captured(1).toInt(), QDir(folder).filePath(name)});
    }
    // Sorted by number, not by name: by name "1000000-…" would come before "999999-…".
    std::sort(files.begin(), files.end(),
              [](const JournalFile &a, const JournalFile &b) { return a.number < b.number; });
    return files;
}

QString Octal(unsigned mode)
{
    // Keeps the permission, setuid, setgid and sticky bits and drops the type bits, e.g. 0100644
    // gives "644".
    return QString::number(mode & 07777, 8);
}

} // namespace

int JournalRun::DoneCount() const
{
    return int(std::count_if(changes.begin(), changes.end(),
                             [](const JournalRecord &r) { return r.done; }));
}

bool JournalRun::PartlyNotUndoable() const
{
    // Only "deleted" records count here; a rewrite kept without a side file is not looked at.
    return std::any_of(changes.begin(), changes.end(),
                       [](const JournalRecord &r) { return r.kind == QLatin1String("deleted"); });
}

QString JournalFolder()
{
    return QDir::toNativeSeparators(StateFolder() + QStringLiteral("/journal"));
}

QString EntryState(const QString &nativePath)
{
    // Empty when the status cannot be read, which is how a missing entry shows.
    EntryStatus st;
    if (!ReadEntryStatus(nativePath, &st))
        return QString();
    if (st.kind == EntryStatus::Folder)
        return QStringLiteral("d");
    // E.g. a 120-byte file gives "f 120 " followed by its modification time in ns; a link gives
    // the same with "l".
    return QStringLiteral("%1 %2 %3")
        .arg(st.kind == EntryStatus::Link ? QLatin1Char('l') : QLatin1Char('f'))
        .arg(st.size)
        .arg(st.modifiedNs);
}

RunJournal::RunJournal(const QString &command, const QString &startFolder, int undoes,
                       const QString &folder, int keep)
    : m_command(command), m_startFolder(startFolder), m_undoes(undoes),
      m_folder(folder.isEmpty() ? JournalFolder() : folder), m_keep(keep)
{
    // Known as the run begins: an undo later finds the very folders again.
    const QFileInfo start(startFolder);
    // canonicalFilePath resolves every link and is empty for a folder that does not exist, in
    // which case Create leaves "resolved" out of the header.
    m_resolved = QDir::toNativeSeparators(start.canonicalFilePath());
    m_identity = FolderIdentity(startFolder);
    // absolutePath is the folder that holds the start folder.
    m_aboveIdentity = FolderIdentity(QDir::toNativeSeparators(start.absolutePath()));
}

void RunJournal::ActsWhere(const JournalRun &run)
{
    // A run whose header had no id keeps the folders taken from this run's own start folder.
    if (run.identity.isEmpty())
        return;
    m_resolved = run.resolvedFolder;
    m_identity = run.identity;
    m_aboveIdentity = run.aboveIdentity;
}

RunJournal::~RunJournal()
{
    // Finish returns at once when no record was ever written.
    Finish();
}

bool RunJournal::Create()
{
    // Failure is sticky: after any failed write or copy, every later record returns -1 without
    // trying again.
    if (m_failed)
        return false;
    if (m_file.IsOpen())
        return true;
    // The journal lies outside the start folder, and writing it is no change
    // of the user's.
    const AnchorPause outside;
    const JournalQuiet quiet;
    // Set before the work, so each early return below leaves the journal failed; only a successful
    // open clears it.
    m_failed = true;
    if (!QDir().mkpath(m_folder))
        return false;
    // One process at a time numbers a run.
    const FileLock lock(m_folder + QStringLiteral("/.lock"));
    // The oldest go first, so that this one is among the kept.
    PruneJournals(m_folder, std::max(0, m_keep - 1));
    const std::vector<JournalFile> files = JournalFiles(m_folder);
    // One past the highest kept number; when no journal is left (an empty folder, or a keep of 1
    // or less), numbering starts again at 1.
    m_number = files.empty() ? 1 : files.back().number + 1;
    const QDateTime now = QDateTime::currentDateTime();
    // E.g. number 42 gives "000042-20261214T031500.tsv"; a number wider than six digits is not
    // cut.
    m_path = QDir(m_folder).filePath(QStringLiteral("%1-%2.tsv")
                                         .arg(m_number, 6, 10, QLatin1Char('0'))
                                         .arg(now.toString(QStringLiteral("yyyyMMdd'T'HHmmss"))));
    // ReadJournal needs these five fields first and reads each optional field after them by its
    // first word.
    QStringList header {kMagic, kVersion, m_command, m_startFolder, now.toString(Qt::ISODate)};
    if (m_undoes > 0)
        header << QStringLiteral("undoes %1").arg(m_undoes);
    if (!m_resolved.isEmpty())
        header << QStringLiteral("resolved ") + m_resolved;
    if (!m_identity.isEmpty())
        header << QStringLiteral("id ") + m_identity;
    if (!m_aboveIdentity.isEmpty())
        header << QStringLiteral("above ") + m_aboveIdentity;
    // Each field is escaped by the routine whose inverse ReadJournal applies, so a path's own
    // characters cannot split fields or lines.
    QStringList fields;
    for (const QString &h : header)
        fields << tsv::EscapedField(h);
    // The header is complete on disk before the file is opened for appending, so a journal never
    // lacks its first line.
    AtomicFileWriter writer(m_path);
    writer.SetReplaceExisting(false);
    if (!writer.Write(fields.join(QLatin1Char('\t')).toUtf8() + '\n') || !writer.Commit())
        return false;
    m_failed = !m_file.Open(m_path);
    return !m_failed;
}

bool RunJournal::WriteLine(const QStringList &fields)
{
    QStringList escaped;
    for (const QString &f : fields)
        escaped << tsv::EscapedField(f);
    // The whole line in one write: a kill leaves it whole or not at all.
    if (m_file.Append(escaped.join(QLatin1Char('\t')).toUtf8() + '\n'))
        return true;
    // A failed append makes every later Create return false.
    m_failed = true;
    return false;
}

int RunJournal::Append(const QString &kind, const QString &path, const QString &target,
                       const QString &extra)
{
    // Create first, so the run's first record makes the file.
    if (!Create() || !WriteLine({kind, path, target, extra}))
        return -1;
    // The change's number is its index among intent lines: the first is 0. ReadJournal gives the
    // same index by position, ignoring done and step lines.
    return m_changes++;
}

namespace {

// An entry state with the entry's identity: what an undo knows a moved entry by.
QString StateWithIdentity(const QString &path)
{
    // E.g. "f 120 <ns> @<identity>"; without a known identity the plain state is kept.
    const QString state = EntryState(path);
    const QString identity = EntryIdentity(path);
    return identity.isEmpty() ? state : state + QStringLiteral(" @") + identity;
}

} // namespace

QString IdentityOfState(const QString &state)
{
    const qsizetype at = state.indexOf(QLatin1Char('@'));
    // Everything after the first '@' is the identity; a state without one gives an empty string.
    return at < 0 ? QString() : state.mid(at + 1);
}

QString StateWithoutIdentity(const QString &state)
{
    // Cuts at " @", so a state with no identity comes back unchanged.
    const qsizetype at = state.indexOf(QStringLiteral(" @"));
    return at < 0 ? state : state.left(at);
}

int RunJournal::Renamed(const QString &from, const QString &to)
{
    // The state is read at the source before the rename, describing the entry as the run found it.
    const int change = Append(QStringLiteral("renamed"), from, to, StateWithIdentity(from));
    // Remembered so that Done can record the identity of what ends up at the target.
    if (change >= 0)
        m_moves[change] = to;
    return change;
}

int RunJournal::FolderMade(const QString &path)
{
    return Append(QStringLiteral("folder-made"), path, QString(), QString());
}

int RunJournal::FolderRemoved(const QString &path)
{
    EntryStatus st;
    const bool known = ReadEntryStatus(path, &st);
    // The mode goes in as octal when the status can be read; otherwise extra stays empty.
    return Append(QStringLiteral("folder-removed"), path, QString(),
                  known ? Octal(st.mode) : QString());
}

int RunJournal::Trashed(const QString &path, const QString &trashFile, const QString &infoFile)
{
    (void)infoFile; // always info/<entry>.trashinfo beside the entry's files/
    // Recorded like a rename, with the trash file as its target.
    const int change = Append(QStringLiteral("trashed"), path, trashFile, StateWithIdentity(path));
    if (change >= 0)
        m_moves[change] = trashFile;
    return change;
}

int RunJournal::DeletedForGood(const QString &path)
{
    return Append(QStringLiteral("deleted"), path, QString(), EntryState(path));
}

int RunJournal::Rewritten(const QString &path)
{
    if (!Create())
        return -1;
    const QString state = EntryState(path);
    QString side;
    // Only files up to kRewriteKeptBytes keep their old bytes; for a larger file side stays empty
    // and the record's target is empty.
    if (QFileInfo(path).size() <= kRewriteKeptBytes) {
        // The old bytes beside the journal, before the intent names them.
        const AnchorPause outside;
        const JournalQuiet quiet;
        // Named by m_changes, which is the number Append is about to give this change, so the side
        // file and the intent share a number.
        side = SideFolderOf(m_path) + QLatin1Char('/') + QString::number(m_changes);
        // QFile::copy does not overwrite an existing file, so a leftover side file of that name is
        // removed first.
        QFile::remove(side);
        if (!QDir().mkpath(SideFolderOf(m_path)) || !QFile::copy(path, side)) {
            m_failed = true;
            return -1;
        }
    }
    const int change = Append(QStringLiteral("rewritten"), path, side, state);
    // Only a rewrite that can be taken back needs to know its result.
    if (change >= 0 && !side.isEmpty())
        m_rewrites[change] = path;
    return change;
}

QString RunJournal::KeepBytes(const QByteArray &bytes)
{
    const AnchorPause outside;
    const JournalQuiet quiet;
    // Named by the number the next Append will return, as in Rewritten.
    const QString side = SideFolderOf(m_path) + QLatin1Char('/') + QString::number(m_changes);
    QFile::remove(side);
    QFile out(side);
    // Written and flushed before the caller writes the intent line that names the file.
    if (!QDir().mkpath(SideFolderOf(m_path)) || !out.open(QIODevice::WriteOnly)
        || out.write(bytes) != bytes.size() || !out.flush()) {
        m_failed = true;
        return QString();
    }
    out.close();
    return side;
}

int RunJournal::ContentChanged(const QString &path, qint64 /*oldSize: in the state*/,
                               qint64 newSize, const std::vector<ContentSplice> &splices)
{
    if (!Create())
        return -1;
    QByteArray old;
    // The state's three words come first, then the new size; ParseContentRecord reads parts 0 to 2
    // as the state, part 1 as the old size and part 3 as the new size.
    QStringList extra {EntryState(path), QString::number(newSize)};
    for (const ContentSplice &splice : splices) {
        old += splice.oldBytes;
        // E.g. 4 old bytes at position 100 replaced by 6 gives "100:4:6:<md5>". The old bytes are
        // appended in the same order, so the side file splits by the old lengths.
        extra << QStringLiteral("%1:%2:%3:%4")
                     .arg(splice.at)
                     .arg(splice.oldBytes.size())
                     .arg(splice.newBytes.size())
                     .arg(BytesDigest(splice.newBytes));
    }
    // Written even with no splices, as an empty side file.
    const QString side = KeepBytes(old);
    if (side.isEmpty())
        return -1;
    return Append(QStringLiteral("content"), path, side, extra.join(QLatin1Char(' ')));
}

int RunJournal::FileMade(const QString &path, qint64 size, const QString &md5)
{
    return Append(QStringLiteral("file-made"), path, QString(),
                  QStringLiteral("%1 %2").arg(size).arg(md5));
}

int RunJournal::ModeChanged(const QString &path, unsigned oldMode, unsigned newMode)
{
    return Append(QStringLiteral("mode"), path, QString(),
                  Octal(oldMode) + QLatin1Char(' ') + Octal(newMode));
}

int RunJournal::Restored(const QString &path, const QString &trashFile)
{
    // The state of the trash entry is taken before it moves back to path.
    return Append(QStringLiteral("restored"), path, trashFile, EntryState(trashFile));
}

int RunJournal::FileRemoved(const QString &path)
{
    QFile in(path);
    // Only a readable file up to kRewriteKeptBytes is recorded; any other returns -1 and writes no
    // intent.
    if (!Create() || !in.open(QIODevice::ReadOnly) || in.size() > kRewriteKeptBytes)
        return -1;
    const QString side = KeepBytes(in.readAll());
    if (side.isEmpty())
        return -1;
    // The state is read while the file is still at path.
    return Append(QStringLiteral("file-removed"), path, side, EntryState(path));
}

void RunJournal::Done(int change)
{
    // A rewrite is known again by the bytes it wrote, a moved entry by what
    // it is where it went (a move across volumes makes a new one).
    QString after;
    // The rewritten file's digest now, after the change succeeded.
    if (const auto rewrite = m_rewrites.find(change); rewrite != m_rewrites.end())
        after = FileDigest(rewrite->second);
    // For a move, the identity found at the destination; an empty identity leaves after empty. The
    // entry is dropped from m_moves once used.
    if (const auto move = m_moves.find(change); move != m_moves.end()) {
        const QString identity = EntryIdentity(move->second);
        if (!identity.isEmpty())
            after = QLatin1Char('@') + identity;
        m_moves.erase(move);
    }
    // No Create here: Done follows an Append that opened the file. A failed write leaves m_done
    // unchanged.
    if (m_file.IsOpen() && WriteLine({kDone, QString::number(change), after}))
        ++m_done;
}

bool RunJournal::StepTaken(int change, const QString &status)
{
    // Calls Create, because an undo step can be the first record, so an undo's journal exists even
    // before it changes anything.
    if (!Create() || !WriteLine({kStep, QString::number(change), status}))
        return false;
    // Counted so that Finish keeps a journal holding only steps.
    ++m_steps;
    return true;
}

QString FileDigest(const QString &nativePath)
{
    QFile f(nativePath);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Reads the whole file through the hash; an open or read failure gives an empty string.
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return QString();
    // Lowercase hex; BytesDigest gives the same form, so digests of equal bytes compare equal.
    return QString::fromLatin1(hash.result().toHex());
}

QString BytesDigest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool ParseContentRecord(const QString &extra, ContentRecord *record)
{
    // SkipEmptyParts makes repeated spaces harmless.
    const QStringList parts = extra.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Needs the state's three words plus the new size, and only a file state ("f") is accepted.
    if (parts.size() < 4 || parts[0] != QLatin1String("f"))
        return false;
    bool ok = true;
    // Collects failure in ok instead of returning early; a non-number or a negative value fails
    // the whole record.
    const auto number = [&ok](const QString &text) {
        bool good = false;
        const qint64 n = text.toLongLong(&good);
        ok = ok && good && n >= 0;
        return n;
    };
    *record = ContentRecord();
    // E.g. "f 120 1700 130 100:4:6:abc" gives state "f 120 1700", oldSize 120, newSize 130 and one
    // region.
    record->state = parts.mid(0, 3).join(QLatin1Char(' '));
    record->oldSize = number(parts[1]);
    record->newSize = number(parts[3]);
    for (qsizetype i = 4; i < parts.size(); ++i) {
        const QStringList f = parts[i].split(QLatin1Char(':'));
        // A region without exactly four parts fails at once.
        if (f.size() != 4)
            return false;
        record->regions.push_back({number(f[0]), number(f[1]), number(f[2]), f[3]});
    }
    return ok;
}

QString SideFolderOf(const QString &journalFile)
{
    // E.g. "000042-20261214T031500.tsv" gives "000042-20261214T031500.d".
    return journalFile.endsWith(QLatin1String(".tsv"))
        ? journalFile.chopped(4) + QStringLiteral(".d")
        : journalFile + QStringLiteral(".d");
}

void RunJournal::Finish()
{
    if (!m_file.IsOpen())
        return;
    m_file.Close();
    // Nothing it recorded was made, and no undo step was taken: no run to
    // take back, and none taken back.
    if (m_done == 0 && m_steps == 0 && !m_failed) {
        QFile::remove(m_path);
        QDir(SideFolderOf(m_path)).removeRecursively();
    }
}

RunJournalScope::RunJournalScope(const QString &command, const QString &startFolder)
{
    // Where no journal can be kept the run's changes go unrecorded.
    if (ActiveRecorder() || !AppendFile::Supported())
        return;
    m_journal = std::make_unique<RunJournal>(command, startFolder);
    m_scope = std::make_unique<JournalScope>(m_journal.get());
}

RunJournalScope::~RunJournalScope()
{
    // The recorder is uninstalled before the journal it points to is destroyed, which runs Finish.
    m_scope.reset();
    m_journal.reset();
}

bool ReadJournal(const QString &file, JournalRun *run)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = in.readAll();
    // A last line without its end was torn by a kill: left out.
    QList<QByteArray> lines = data.split('\n');
    // split yields one more element after the last '\n': empty for a complete file, a torn line
    // otherwise. E.g. "a\nb" gives ["a","b"] and then ["a"].
    lines.removeLast();
    // An empty file or one without a complete line is no journal.
    if (lines.isEmpty())
        return false;
    const auto fieldsOf = [](const QByteArray &line) {
        QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        for (QString &f : fields)
            f = tsv::UnescapedField(f);
        return fields;
    };
    const QStringList header = fieldsOf(lines.front());
    if (header.size() < 5 || header[0] != kMagic
        || (header[1] != kVersion && header[1] != kOldVersion))
        return false;
    *run = JournalRun();
    run->file = file;
    const QRegularExpressionMatch m = JournalName().match(QFileInfo(file).fileName());
    // 0 when the file name does not follow JournalName.
    run->number = m.hasMatch() ? m.captured(1).toInt() : 0;
    run->command = header[2];
    run->folder = header[3];
    run->time = QDateTime::fromString(header[4], Qt::ISODate);
    for (qsizetype i = 5; i < header.size(); ++i) {
        // The key is the first word and the value the rest; unknown keys are ignored.
        const QString key = header[i].section(QLatin1Char(' '), 0, 0);
        const QString value = header[i].section(QLatin1Char(' '), 1);
        if (key == QLatin1String("undoes"))
            run->undoes = value.toInt();
        else if (key == QLatin1String("resolved"))
            run->resolvedFolder = value;
        else if (key == QLatin1String("id"))
            run->identity = value;
        else if (key == QLatin1String("above"))
            run->aboveIdentity = value;
    }
    // Only an undo read from a version 1 journal covers every change.
    run->wholeUndo = run->undoes > 0 && header[1] == kOldVersion;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList fields = fieldsOf(lines[i]);
        // Lines with fewer than two fields are skipped and do not count as changes.
        if (fields.size() < 2)
            continue;
        if (fields[0] == kStep) {
            // A later step line for the same change replaces the status.
            run->steps[fields[1].toInt()] = fields.value(2);
            continue;
        }
        if (fields[0] == kDone) {
            const int change = fields[1].toInt();
            // A done line whose index has no intent line before it is ignored.
            if (change >= 0 && change < int(run->changes.size())) {
                run->changes[std::size_t(change)].done = true;
                run->changes[std::size_t(change)].after = fields.value(2);
            }
            continue;
        }
        // Padded to four fields, so shorter lines still form a record.
        while (fields.size() < 4)
            fields << QString();
        run->changes.push_back({fields[0], fields[1], fields[2], fields[3], false, QString()});
    }
    return true;
}

std::vector<JournalRun> ReadJournals(const QString &folder)
{
    std::vector<JournalRun> runs;
    // JournalFiles gives oldest first; files ReadJournal rejects are skipped.
    for (const JournalFile &f : JournalFiles(folder.isEmpty() ? JournalFolder() : folder)) {
        JournalRun run;
        if (ReadJournal(f.path, &run))
            runs.push_back(run);
    }
    return runs;
}

std::vector<RunUndoState> UndoStates(const std::vector<JournalRun> &runs)
{
    std::vector<RunUndoState> states(runs.size());
    // From the newest back: how far a later undo is itself undone is known
    // before the run it took back is looked at. An undo counts while nothing
    // of it is taken back.
    for (std::size_t i = runs.size(); i-- > 0;) {
        RunUndoState &state = states[i];
        const std::size_t changes = runs[i].changes.size();
        state.taken.assign(changes, false);
        for (std::size_t j = i + 1; j < runs.size(); ++j) {
            // Only later runs undoing this one's number count, and only when they are not
            // themselves taken back at all. E.g. if run 6 undoes run 5 and run 7 partly undoes run
            // 6, run 6's steps mark nothing in run 5.
            if (runs[j].undoes != runs[i].number || states[j].state != UndoState::None)
                continue;
            if (runs[j].wholeUndo)
                state.taken.assign(changes, true);
            for (const auto &step : runs[j].steps)
                if (step.first >= 0 && std::size_t(step.first) < changes)
                    state.taken[std::size_t(step.first)] = true;
        }
        const auto taken = std::count(state.taken.begin(), state.taken.end(), true);
        // A run with no changes has zero taken and so is None, never Whole.
        state.state = taken == 0            ? UndoState::None
            : std::size_t(taken) == changes ? UndoState::Whole
                                            : UndoState::Partly;
    }
    return states;
}

std::vector<bool> UndoneRuns(const std::vector<JournalRun> &runs)
{
    std::vector<bool> undone;
    for (const RunUndoState &state : UndoStates(runs))
        undone.push_back(state.state == UndoState::Whole);
    return undone;
}

void PruneJournals(const QString &folder, int keep)
{
    const std::vector<JournalFile> files = JournalFiles(folder);
    // Removes files[0] up to files[size-keep-1], the oldest; a negative keep acts as 0.
    for (std::size_t i = 0; i + std::size_t(std::max(keep, 0)) < files.size(); ++i) {
        QFile::remove(files[i].path);
        // Each journal's side folder goes with it.
        QDir(SideFolderOf(files[i].path)).removeRecursively();
    }
}

} // namespace cq
