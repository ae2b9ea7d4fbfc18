/*
 * Reads an album's artist, album and year out of its folder path, and a track's number and title
 * out of its file name. Each mask becomes a regular expression in which only the %B, %A, %Y and %F
 * codes form capture groups. GenMaskSet compiles its candidate masks once, together with the group
 * number of each code. Read then tries the candidates in order against the folder path with a
 * fixed track suffix appended. GetGenInfoFromFolder keeps the last compiled set for each thread,
 * and GetTrackParams works alone with one fixed pattern.
 */
#include "naming/GeneratorMask.h"

#include "naming/SettingsLists.h"
#include "naming/StringUtils.h"
#include "platform/NativePath.h"

namespace cq {

namespace {

// Appended to the folder path so that a mask's match must end where the path
// ends; the pattern's "." stands for the dot.
const QString kTrackSuffix = QStringLiteral("\\Track.ext");
const QString kTrackSuffixPattern = QStringLiteral("\\\\Track.ext");

// The capture group number read by each code: the slot of its first
// occurrence, where every "%" with the character after it is one slot.
struct Slots
{
    int artist = 0;
    int album = 0;
    int year = 0;
    int subFolder = 0;
};

// Slot numbers equal capture group numbers because MaskToRegExpr escapes every parenthesis of the
// mask text, so the codes make the only groups. Example: "%B\%Y - %A\%F" gives artist 1, year 2,
// album 3 and sub-folder 4. A repeated code keeps the slot of its first occurrence.
Slots MaskSlots(const QString &mask)
{
    Slots s;
    int slot = 0;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask.at(i) != QLatin1Char('%'))
            continue;
        ++slot;
        const QChar code = i + 1 < mask.size() ? UpperChar(mask.at(i + 1)) : QChar();
        int *field = nullptr;
        switch (code.unicode()) {
        case 'B': field = &s.artist; break;
        case 'A': field = &s.album; break;
        case 'Y': field = &s.year; break;
        case 'F': field = &s.subFolder; break;
        default: break;
        }
        if (field && *field == 0)
            *field = slot;
        ++i; // the code character belongs to this slot
    }
    return s;
}

QString Group(const QRegularExpressionMatch &m, int group)
{
    // Group 0 means the mask lacks the code, and it gives an empty field, as does a group number
    // beyond those the match reached.
    return group > 0 && group <= m.lastCapturedIndex() ? m.captured(group) : QString();
}

} // namespace

QString MaskToRegExpr(const QString &mask)
{
    if (mask.isEmpty())
        return QString();
    // A field is one or more characters of a single folder level and never a backslash. Its "+?"
    // stays lazy under the lazy option because the translator then drops the "?" mark.
    static const QString kField = QStringLiteral("([^\\\\]+?)");
    static const QString kYear = QStringLiteral("(19\\d\\d|20\\d\\d|'0\\d|'\\d\\d|' \\d\\d)");
    // The order matters. The backslash is doubled first, before later steps insert backslashes of
    // their own, and the codes come last so the brackets and parentheses of kField and kYear are
    // not escaped again. ReplaceAllCI makes "%b" work like "%B".
    static const std::pair<QString, QString> kSteps[] = {
        {QStringLiteral("\\"), QStringLiteral("\\\\")},
        {QStringLiteral("."), QStringLiteral("\\.")},
        {QStringLiteral("("), QStringLiteral("\\(")},
        {QStringLiteral("["), QStringLiteral("\\[")},
        {QStringLiteral("]"), QStringLiteral("\\]")},
        {QStringLiteral(")"), QStringLiteral("\\)")},
        {QStringLiteral("}"), QStringLiteral("\\}")},
        {QStringLiteral("{"), QStringLiteral("\\{")},
        {QStringLiteral("%B"), kField},
        {QStringLiteral("%F"), kField},
        {QStringLiteral("%A"), kField},
        {QStringLiteral("%Y"), kYear},
    };
    QString p = mask;
    for (const auto &[find, repl] : kSteps)
        p = ReplaceAllCI(p, find, repl);
    return p;
}

QStringList BuildMaskList(const QStringList &masks)
{
    QStringList out;
    out.reserve(masks.size() * 2);
    // Each mask is listed once with a trailing sub-folder: ["%B - %A"] gives "%B - %A\%F" and "%B
    // - %A". Sorting longest first keeps the variant with more levels ahead, and Read stops at the
    // first match.
    for (const QString &m : masks)
        out << m + QStringLiteral("\\%F") << m;
    SortByLengthDesc(out);
    return out;
}

GenMaskSet::GenMaskSet(const QStringList &maskList, const QString &selectedMask, bool autoChoice)
    : m_auto(autoChoice), m_usable(!maskList.isEmpty() && !selectedMask.isEmpty())
{
    if (!m_usable)
        return;
    PatternOptions o;
    o.lazy = true;
    // With the automatic choice every listed mask is a candidate, in list order; without it the
    // selected mask is the only one.
    for (const QString &mask : autoChoice ? maskList : QStringList {selectedMask}) {
        Candidate c;
        c.mask = mask;
        // A mask whose pattern does not compile never matches and is passed over.
        c.pattern = Pattern(MaskToRegExpr(mask) + kTrackSuffixPattern, o);
        const Slots s = MaskSlots(mask);
        c.artistGroup = s.artist;
        c.albumGroup = s.album;
        c.yearGroup = s.year;
        c.subFolderGroup = s.subFolder;
        m_candidates << c;
    }
}

TGenInfoFromFolder GenMaskSet::Read(const QString &folderPath) const
{
    TGenInfoFromFolder r;
    if (!m_usable || folderPath.isEmpty())
        return r;
    // The pattern is not anchored at the start. When a mask opens with %B, %A or %F, the leftmost
    // match begins where a folder level begins, because a field cannot cross a backslash. Example:
    // "...\Pink Floyd\1973 - Dark Side" with "%B\%Y - %A" matches from "Pink Floyd".
    const QString subject = FromNativePath(folderPath) + kTrackSuffix;
    for (const Candidate &c : m_candidates) {
        const QRegularExpressionMatch m = c.pattern.Match(subject);
        if (!m.hasMatch())
            continue;
        // The first candidate that matches decides, complete or not.
        r.Matched = m.captured(0).chopped(kTrackSuffix.size());
        r.Artist = Group(m, c.artistGroup);
        r.Album = Group(m, c.albumGroup);
        r.Year = Group(m, c.yearGroup);
        if (c.subFolderGroup > 0)
            r.Album += QStringLiteral(" (") + Group(m, c.subFolderGroup) + QLatin1Char(')');
        r.Success = !r.Artist.isEmpty() && !r.Album.isEmpty() && !r.Matched.isEmpty();
        if (m_auto && r.Success)
            r.Mask = c.mask;
        break;
    }
    return r;
}

TGenInfoFromFolder GetGenInfoFromFolder(const QString &folderPath, const QStringList &maskList,
                                        const QString &selectedMask, bool autoChoice)
{
    // The last mask set is kept, so that callers going album by album with the
    // same masks do not compile them again.
    struct Cached
    {
        QStringList maskList;
        QString selectedMask;
        bool autoChoice = false;
        GenMaskSet set;
    };
    // Each thread holds its own last set. Any change of the list, the selected mask or the switch
    // rebuilds the set.
    thread_local Cached cache;
    if (cache.maskList != maskList || cache.selectedMask != selectedMask
        || cache.autoChoice != autoChoice)
        cache = Cached {maskList, selectedMask, autoChoice,
                        GenMaskSet(maskList, selectedMask, autoChoice)};
    return cache.set.Read(folderPath);
}

TrackParams GetTrackParams(const QString &fileName, bool leadZero)
{
    PatternOptions o;
    o.lazy = true;
    o.caseInsensitive = true;
    o.multiline = true;
    // The pattern is built once, case-insensitive and lazy. At the very start of the name the
    // number is tried as digit, dot and two digits, then as two digits, then as one. The "."
    // before each extension matches any character. Example: "1.05 Song.ape" reads the number
    // "1.05".
    static const Pattern kTrack(
        QStringLiteral(
            "^(\\d\\.\\d\\d|\\d\\d|\\d)(.*)(.ape|.cue|.wav|.flac|.mp3|.mpc|.wma|.wv|.ogg)$"),
        o);

    TrackParams r;
    const qsizetype extLen = ExtractExt(fileName).size();
    const QRegularExpressionMatch m = kTrack.Match(fileName);
    // A name that does not start with a digit, or whose extension is not in the list, gives only a
    // title (its extension cut off) and an empty number.
    if (!m.hasMatch()) {
        r.Title = fileName.chopped(std::min(extLen, fileName.size()));
        return r;
    }
    QString num = m.captured(1);
    QString rest = fileName;
    // The number matched at the start is also its first occurrence in the name, so this removes
    // exactly the leading number.
    DeleteAt(rest, PosCI(num, rest), int(num.size()));
    num = TrimSetBoth(num, QStringLiteral("_ -.()[]{}"));
    rest = TrimSetLeft(rest, QStringLiteral("_ -,)]} "));
    // rest keeps a leading dot and t drops it. "01. Song.mp3" gives rest ". Song.mp3" and t
    // "Song.mp3". "01 ...And More.mp3" keeps its ellipsis through the check below and reads
    // "...And More".
    QString t = TrimSetLeft(rest, QStringLiteral("_ -,).]}"));
    t = TrimChar(t, QChar(0x2014)); // em dash
    QString title = rest.startsWith(QStringLiteral("...")) ? QStringLiteral("...") + t : t;

    if (leadZero) {
        // Only a number made of ASCII digits with a value from 1 to 9 gets a zero in front: "7"
        // becomes "07", while "1.05" and "12" stay as they are.
        bool isNumber = !num.isEmpty();
        for (QChar c : std::as_const(num))
            isNumber = isNumber && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int value = isNumber ? num.toInt() : 0;
        if (value >= 1 && value <= 9)
            num = QStringLiteral("0") + QString::number(value);
    }
    r.Number = num;
    // The cut is limited to the title's length. "1.mp3" leaves the title "mp3", shorter than the
    // four-character extension, so the title comes out empty.
    r.Title = title.chopped(std::min(extLen, title.size()));
    return r;
}

} // namespace cq
