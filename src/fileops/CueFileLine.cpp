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

// One line: its keyword, and the type word of a FILE or TRACK line.
QString NormalizeKeywordLine(const QString &line)
{
    static const char *const kLineKeywords[] = {"file \"", "rem genre",  "rem date", "rem discid",
                                                "title ",  "performer ", "track ",   "index "};
    const QString wave = QStringLiteral("\" wave");
    const QString audio = QStringLiteral(" audio");
    QString out = line;
    auto upper = [&out](qsizetype at, const QString &word) {
        out.replace(at, word.size(), ToUpper(word));
    };
    for (const char *keyword : kLineKeywords) {
        const QString word = QString::fromLatin1(keyword);
        const int end = CueLineKeywordEnd(line, word);
        if (end < 0)
            continue;
        upper(end - word.size(), word);
        if (word.startsWith(QLatin1String("file"))) {
            // The quote in front of the type word closes the file name, whose
            // text (quotes of its own included) ends at the line's last quote.
            const qsizetype close = line.lastIndexOf(QLatin1Char('"'));
            if (close >= end && EqualCI(line.mid(close, wave.size()), wave))
                upper(close, wave);
        } else if (word.startsWith(QLatin1String("track"))) {
            // The type follows the number; a quote would begin a value.
            const int at = PosCI(audio, line, end) - 1;
            const qsizetype quote = line.indexOf(QLatin1Char('"'));
            if (at >= 0 && (quote < 0 || quote > at))
                upper(at, audio);
        }
        break;
    }
    return out;
}

} // namespace

int CueLineKeywordEnd(const QString &line, const QString &keyword)
{
    qsizetype start = 0;
    while (start < line.size() && IsBlankChar(line[start]))
        ++start;
    if (!EqualCI(line.mid(start, keyword.size()), keyword))
        return -1;
    return int(start + keyword.size());
}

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
