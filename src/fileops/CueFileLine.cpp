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

QString NormalizeCueKeywords(const QString &text)
{
    static const char *const kPairs[][2] = {
        {"file \"", "FILE \""},   {"\" wave", "\" WAVE"},     {"rem genre", "REM GENRE"},
        {"rem date", "REM DATE"}, {"rem discid", "REM DISCID"}, {"title ", "TITLE "},
        {"performer ", "PERFORMER "}, {"track ", "TRACK "},   {" audio", " AUDIO"},
        {"index ", "INDEX "},
    };
    QString out = text;
    for (const auto &pair : kPairs)
        out = ReplaceAllCI(out, QLatin1String(pair[0]), QLatin1String(pair[1]));
    return out;
}

QStringList NormalizeCueKeywordLines(const QStringList &lines)
{
    // No pattern holds a line break, so line by line is the same as the whole text.
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines)
        out.append(NormalizeCueKeywords(line));
    return out;
}

int FindFileLine(const QStringList &lines)
{
    const QString head = QStringLiteral("file \"");
    for (int i = 0; i < lines.size(); ++i) {
        if (PosCI(head, TrimBlanks(lines[i])) == 1)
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
