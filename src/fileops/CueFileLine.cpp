#include "fileops/CueFileLine.h"

#include "fileops/CueSheet.h"
#include "naming/StringUtils.h"

#include <climits>

namespace cq {

namespace {

// Position range (1-based, exclusive of the quotes) of the image file name in
// a FILE line; false when fewer than two quotes stand in the line.
bool ImageNameRange(const QString &line, int *first, int *last)
{
    const QString quote = QStringLiteral("\"");
    const int open = PosCS(quote, line);
    const int close = LastPosCI(quote, line, INT_MAX);
    if (open == 0 || close <= open)
        return false;
    *first = open + 1;
    *last = close - 1;
    return true;
}

} // namespace

namespace {

QString NormalizeKeywordsIn(const QString &text)
{
    static const char *const kPairs[][2] = {
        {"file \"", "FILE \""},       {"\" wave", "\" WAVE"},       {"rem genre", "REM GENRE"},
        {"rem date", "REM DATE"},     {"rem discid", "REM DISCID"}, {"title ", "TITLE "},
        {"performer ", "PERFORMER "}, {"track ", "TRACK "},         {" audio", " AUDIO"},
        {"index ", "INDEX "},
    };
    QString out = text;
    for (const auto &pair : kPairs)
        out = ReplaceAllCI(out, QLatin1String(pair[0]), QLatin1String(pair[1]));
    return out;
}

// One line. The file name of a FILE line names a file on disk, so only the
// keyword in front of it and the type word behind it are upper-cased: a name
// such as "Main title theme.flac" keeps every letter.
QString NormalizeKeywordLine(const QString &line)
{
    int first = 0, last = 0;
    if (!IsFileLine(line) || !ImageNameRange(line, &first, &last))
        return NormalizeKeywordsIn(line);
    // first and last are 1-based positions just inside the quotes.
    const int open = first - 2; // 0-based index of the opening quote
    const int close = last;     // 0-based index of the closing quote
    return NormalizeKeywordsIn(line.left(open + 1)) + line.mid(open + 1, close - open - 1)
        + NormalizeKeywordsIn(line.mid(close));
}

} // namespace

bool IsFileLine(const QString &line)
{
    return PosCI(QStringLiteral("file \""), TrimBlanks(line)) == 1;
}

QString NormalizeCueKeywords(const QString &text)
{
    // Line by line (no pattern holds a line break); the line ends stay as they are.
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        out += NormalizeKeywordLine(text.mid(start, i - start));
        if (i < text.size())
            out += text[i];
        start = i + 1;
    }
    return out;
}

QStringList NormalizeCueKeywordLines(const QStringList &lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines)
        out.append(NormalizeKeywordLine(line));
    return out;
}

int FindFileLine(const QStringList &lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (IsFileLine(lines[i]))
            return i;
    }
    return -1;
}

QString FileLineImageName(const QString &fileLine)
{
    const QString line = TrimCharLeft(fileLine, QLatin1Char(' '));
    int first = 0, last = 0;
    if (!ImageNameRange(line, &first, &last))
        return QString();
    return CopyFromTo(line, first, last);
}

QString RepointFileLine(const QString &fileLine, const QString &newName)
{
    // The name between the quotes is replaced where it stands; the leading
    // blanks do not move the quotes relative to each other.
    int first = 0, last = 0;
    if (!ImageNameRange(fileLine, &first, &last) || last < first)
        return fileLine;
    return fileLine.left(first - 1) + newName + fileLine.mid(last);
}

QString NameExtension(const QString &name)
{
    return ExtractExt(name).mid(1);
}

QString ChangeNameExtension(const QString &name, const QString &ext)
{
    const QString old = ExtractExt(name);
    return name.left(name.size() - old.size()) + ext;
}

QString GetCueImageType(const QString &nativePath)
{
    CueSheet sheet;
    if (!LoadCueSheet(nativePath, &sheet))
        return QString();
    const int index = FindFileLine(sheet.lines);
    if (index < 0)
        return QString();
    return ToLower(NameExtension(FileLineImageName(sheet.lines[index])));
}

} // namespace cq
