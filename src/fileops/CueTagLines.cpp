/*
 * Reads and writes the album-level tag lines of a CUE sheet held as a list of lines. Every lookup
 * goes through KeywordPos, which finds a keyword only at the start of a line after its
 * indentation, and every edit goes through Replaced, which keeps the line's own prefix and appends
 * a quoted value. ReadCueAlbumTags makes one pass over the lines. SetCueTagLines edits in place,
 * and the file functions wrap that in load, optional keyword normalisation and save.
 */
#include "fileops/CueTagLines.h"

#include "fileops/CueFileLine.h"
#include "fileops/CueSheet.h"
#include "naming/StringUtils.h"

namespace cq {

namespace {

const QString kRemComment = QStringLiteral("rem comment");
const QString kRemGenre = QStringLiteral("rem genre");
const QString kRemDate = QStringLiteral("rem date");
const QString kTitle = QStringLiteral("title ");
const QString kPerformer = QStringLiteral("performer ");
// Reading finds a performer by the word alone and skips two characters after
// it (the blank and the opening quote's place).
const QString kPerformerWord = QStringLiteral("performer");
const QString kFile = QStringLiteral("file ");

// Where keyword starts line (1-based), as the line's own keyword after its
// indentation; 0 when the line begins otherwise. A keyword inside a value
// ("a title sequence") is text, not a keyword.
int KeywordPos(const QString &keyword, const QString &line)
{
    // Example: line "  TITLE \"x\"" with "title " (6 characters) ends at index 8, giving 8 - 6 + 1
    // = 3, the 1-based place of the T.
    const int end = CueLineKeywordEnd(line, keyword);
    return end < 0 ? 0 : end - int(keyword.size()) + 1;
}

QString Quoted(const QString &value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// The line cut after keyword (found at the 1-based pos) with the new value.
QString Replaced(const QString &line, int pos, const QString &keyword, const QString &value,
                 bool blank)
{
    // The prefix keeps indentation and keyword in their own letter case. "REM GENRE Rock" with
    // "rem genre" and blank set becomes "REM GENRE \"Pop\""; "title " already holds its blank, so
    // it is passed without one.
    return line.left(pos - 1 + keyword.size()) + (blank ? QStringLiteral(" ") : QString())
        + Quoted(value);
}

// Index of the first line in [0, end) holding keyword; -1 when none does.
int FindLine(const QStringList &lines, const QString &keyword, int end)
{
    // Bounded by both end and the list size, so passing a header end larger than the list is
    // harmless.
    for (int i = 0; i < end && i < lines.size(); ++i)
        if (KeywordPos(keyword, lines[i]) > 0)
            return i;
    return -1;
}

// The number of header lines: those before the first TRACK line.
int HeaderEnd(const QStringList &lines)
{
    // With no TRACK line the whole sheet counts as header.
    for (int i = 0; i < lines.size(); ++i)
        if (PosCI(QStringLiteral("TRACK "), lines[i].trimmed()) == 1)
            return i;
    return int(lines.size());
}

// A REM line: replaced when found, else inserted as the first line.
void SetRemLine(QStringList &lines, const QString &keyword, const QString &upperKeyword,
                const QString &value)
{
    // Unlike title and performer, REM lines are looked for in the whole sheet, not only the
    // header.
    const int at = FindLine(lines, keyword, int(lines.size()));
    if (at >= 0)
        lines[at] = Replaced(lines[at], KeywordPos(keyword, lines[at]), keyword, value, true);
    else
        lines.prepend(upperKeyword + QLatin1Char(' ') + Quoted(value));
}

void ReplaceAt(QStringList &lines, int at, const QString &keyword, const QString &value)
{
    lines[at] = Replaced(lines[at], KeywordPos(keyword, lines[at]), keyword, value, false);
}

// The rest of line after the keyword found at pos (1-based), skipping skip
// characters, with double quotes removed at both ends.
QString ValueAfter(const QString &line, int pos, const QString &keyword, int skip)
{
    // For "PERFORMER \"X\"" at pos 1 with "performer" and skip 2, mid(11) is "X\"", and trimming
    // the quote leaves X.
    return TrimChar(line.mid(pos - 1 + keyword.size() + skip), QLatin1Char('"'));
}

} // namespace

TTagTrackInfo ReadCueAlbumTags(const QStringList &lines)
{
    TTagTrackInfo info;
    QStringList performers;
    for (const QString &line : lines) {
        int pos;
        // The else-if chain lets one line feed at most one field; genre, year and album keep their
        // first value, while each FILE line overwrites the title, so the last one wins.
        if (info.genre.isEmpty() && (pos = KeywordPos(kRemGenre, line)) > 0) {
            info.genre = ValueAfter(line, pos, kRemGenre, 1);
        } else if (info.year.isEmpty() && (pos = KeywordPos(kRemDate, line)) > 0) {
            info.year = ValueAfter(line, pos, kRemDate, 1);
        } else if ((pos = KeywordPos(kPerformerWord, line)) > 0) {
            const QString performer = ValueAfter(line, pos, kPerformerWord, 2);
            bool known = false;
            // Performers are de-duplicated case-blind and keep the first spelling seen; lines
            // inside tracks count too, so differing track performers give kVariousArtists.
            for (const QString &p : performers)
                known = known || EqualCI(p, performer);
            if (!known)
                performers << performer;
        } else if ((pos = KeywordPos(kFile, line)) > 0) {
            const QString name = TrimChar(
                line.mid(pos - 1 + kFile.size(), qMax(0, int(line.size()) - 8)), QLatin1Char('"'));
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            // A name without a dot clears the title rather than keeping the whole name.
            info.title = dot < 0 ? QString() : name.left(dot);
        } else if (info.album.isEmpty() && (pos = KeywordPos(kTitle, line)) > 0) {
            info.album = ValueAfter(line, pos, kTitle, 1);
        }
    }
    if (performers.size() == 1)
        info.artist = performers.first();
    else if (performers.size() > 1)
        info.artist = kVariousArtists;
    return info;
}

TTagTrackInfo ReadCueAlbumTags(const QString &cuePath)
{
    CueSheet sheet;
    if (!LoadCueSheet(cuePath, &sheet))
        return TTagTrackInfo();
    return ReadCueAlbumTags(sheet.lines);
}

bool HasSinglePerformer(const QStringList &lines)
{
    QString first;
    bool seen = false;
    for (const QString &line : lines) {
        // Whole trimmed lines are compared, so quotes and anything after the value take part in
        // the comparison.
        if (KeywordPos(kPerformer, line) == 0)
            continue;
        const QString text = line.trimmed();
        if (!seen) {
            first = text;
            seen = true;
        } else if (!EqualCI(first, text)) {
            return false;
        }
    }
    // Zero or one performer line also counts as single.
    return true;
}

void SetCueCommentLine(QStringList &lines, const QString &comment)
{
    const int at = FindLine(lines, kRemComment, int(lines.size()));
    if (at >= 0) {
        // An empty comment deletes the existing line; with no line present it does nothing.
        if (comment.isEmpty())
            lines.removeAt(at);
        else
            lines[at] = Replaced(lines[at], KeywordPos(kRemComment, lines[at]), kRemComment,
                                 comment, true);
    } else if (!comment.isEmpty()) {
        lines.prepend(QStringLiteral("REM COMMENT ") + Quoted(comment));
    }
}

void SetCueTagLines(QStringList &lines, const QString &artist, const QString &comment,
                    const QString &genre, const QString &year, const QString &album,
                    bool writeComment)
{
    // Each missing REM line is prepended in turn, so when none existed the sheet starts REM DATE,
    // REM GENRE, REM COMMENT.
    if (writeComment)
        SetCueCommentLine(lines, comment);
    if (!genre.isEmpty())
        SetRemLine(lines, kRemGenre, QStringLiteral("REM GENRE"), genre);
    if (!year.isEmpty())
        SetRemLine(lines, kRemDate, QStringLiteral("REM DATE"), year);
    if (!album.isEmpty()) {
        // A sheet without a header TITLE gets none inserted.
        const int at = FindLine(lines, kTitle, HeaderEnd(lines));
        if (at >= 0)
            ReplaceAt(lines, at, kTitle, album);
    }
    if (!artist.isEmpty()) {
        // The check runs before any replacement. When every performer agrees, all their lines take
        // the artist, track lines included; otherwise only the first header performer changes.
        if (HasSinglePerformer(lines)) {
            for (int i = 0; i < lines.size(); ++i)
                if (KeywordPos(kPerformer, lines[i]) > 0)
                    ReplaceAt(lines, i, kPerformer, artist);
        } else {
            const int at = FindLine(lines, kPerformer, HeaderEnd(lines));
            if (at >= 0)
                ReplaceAt(lines, at, kPerformer, artist);
        }
    }
}

bool WriteCueTags(const QString &cuePath, const QString &artist, const QString &commentText,
                  const QString &genre, const QString &year, const QString &album,
                  bool writeComment)
{
    CueSheet sheet;
    if (!LoadCueSheet(cuePath, &sheet))
        return false;
    SetCueTagLines(sheet.lines, artist, commentText, genre, year, album, writeComment);
    // Runs after the edits, so keywords already in the sheet are upper-cased too; no error text is
    // asked for.
    sheet.lines = NormalizeCueKeywordLines(sheet.lines);
    return SaveCueSheet(cuePath, sheet);
}

bool WriteCueComment(const QString &cuePath, const QString &commentText)
{
    CueSheet sheet;
    if (!LoadCueSheet(cuePath, &sheet))
        return false;
    SetCueCommentLine(sheet.lines, commentText);
    // Unlike WriteCueTags, keywords are not normalised here.
    return SaveCueSheet(cuePath, sheet);
}

} // namespace cq
