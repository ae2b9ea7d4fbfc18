#pragma once
// The keyword and FILE line rules of CUE sheets.
//
// The FILE line is the first line that, trimmed of blanks and control
// characters, begins with FILE, one blank and a double quote in any letter
// case. Its image file name is the text strictly between the first and the
// last double quote of the line; the image type is that name's extension
// without the dot, in lower case.

#include <QString>
#include <QStringList>

namespace cq {

// Upper-cases the keywords of a whole sheet text (lines joined by any of CR,
// LF, CR LF, which stay). A keyword counts only where it stands as one: the
// line's first word after its indentation, with its neighbouring blank or
// quote ("file \"" -> "FILE \"", "rem genre", "rem date", "rem discid",
// "title ", "performer ", "track ", "index "), the type word right after the
// closing quote of a FILE line ("\" wave" -> "\" WAVE") and the type of a
// TRACK line ahead of any quote (" audio"). Text inside double quotes, and
// any other word of a line, keeps its letter case: a title "Main title
// theme" or a file name is never recased. Everything from a quote that is
// never closed to the line's end counts as quoted.
QString NormalizeCueKeywords(const QString &text);
// The same over the lines of a sheet.
QStringList NormalizeCueKeywordLines(const QStringList &lines);
// Where keyword (any letter case) stands as the line's keyword, right after
// its indentation (blanks and control characters): the index just past it,
// or -1 when the line begins otherwise.
int CueLineKeywordEnd(const QString &line, const QString &keyword);

// The line, trimmed of blanks and control characters, begins with FILE, one
// blank and a double quote in any letter case.
bool IsFileLine(const QString &line);
// Index of the FILE line, -1 when there is none.
int FindFileLine(const QStringList &lines);
// The image file name of a FILE line; empty when the quotes enclose nothing
// or the line holds fewer than two quotes.
QString FileLineImageName(const QString &fileLine);
// The line with its image file name replaced by newName; the keyword, the
// quotes, the file type word and leading blanks stay. A line whose quotes
// enclose no name is returned unchanged.
QString RepointFileLine(const QString &fileLine, const QString &newName);

// Extension of a file name without the dot, in the name's own letter case
// ("" when it has none).
QString NameExtension(const QString &name);
// name with its extension (from the last dot) replaced by ext (dot included,
// or empty to drop it); a name without a dot gets ext appended.
QString ChangeNameExtension(const QString &name, const QString &ext);

// The image type of the sheet at nativePath: "" when the file does not exist,
// has no FILE line or its FILE line encloses no name.
QString GetCueImageType(const QString &nativePath);

} // namespace cq
