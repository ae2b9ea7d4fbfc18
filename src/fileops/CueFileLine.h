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

// Upper-cases the keywords of a whole sheet text (lines joined by CR LF):
// ten case-blind replacements in a fixed order, each with its neighbouring
// blank or quote, values included ("file \"" -> "FILE \"", "\" wave" ->
// "\" WAVE", "rem genre", "rem date", "rem discid", "title ", "performer ",
// "track ", " audio", "index "). The file name between the quotes of a FILE
// line (every one of them, not only the first) is never touched: it names a
// file on disk, letter for letter.
QString NormalizeCueKeywords(const QString &text);
// The same over the lines of a sheet.
QStringList NormalizeCueKeywordLines(const QStringList &lines);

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
