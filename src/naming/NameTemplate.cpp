/*
 * Builds new album folder names and track file names from templates. Each Make function prepares
 * the fields through the optional replacement table, the normaliser and the capitals step, then
 * fills the template and turns the result into a valid name or relative path. It then judges
 * whether the name holds any field content by comparing it with the same template filled with
 * empty fields. NameContent and the helpers above it reduce a name to its non-separator characters
 * for that judgement.
 */
#include "naming/NameTemplate.h"

#include "naming/StringUtils.h"

namespace cq {

namespace {

const QString kUnderscore = QStringLiteral("_");

// An album name is a relative path below the base folder: no level may be
// "." or "..", which would point at the base folder or above it.
QString WithoutDotLevels(const QString &name)
{
    QStringList levels = name.split(QLatin1Char('\\'));
    for (QString &level : levels) {
        // fill keeps the length, so "." becomes "_" and ".." becomes "__": "Artist\..\X" turns
        // into "Artist\__\X".
        if (level == QLatin1String(".") || level == QLatin1String(".."))
            level.fill(QLatin1Char('_'));
    }
    return levels.join(QLatin1Char('\\'));
}

const QString kFieldCodes[] = {QStringLiteral("%B"), QStringLiteral("%Y"), QStringLiteral("%A"),
                               QStringLiteral("%N"), QStringLiteral("%T")};

// The template's own text: what it writes whatever the fields hold.
QString TemplateText(const QString &tmpl)
{
    // Each code is removed case-insensitively, so "%B - %Y - %A" leaves " -  - ".
    QString text = tmpl;
    for (const QString &code : kFieldCodes)
        text = ReplaceAllCI(text, code, QString());
    return text;
}

bool HasFieldCode(const QString &tmpl)
{
    return TemplateText(tmpl) != tmpl;
}

// A name that says no more than the same template over empty fields.
bool HoldsNoField(const QString &name, const QString &nameOfNoFields, const QString &tmpl)
{
    const QString content = NameContent(name, tmpl);
    return content.isEmpty()
        || (HasFieldCode(tmpl) && content == NameContent(nameOfNoFields, tmpl));
}

} // namespace

QString NameContent(const QString &name, const QString &tmpl)
{
    QString separators = QStringLiteral("-_\\/");
    // Example: "%B - %Y - %A" adds the space and "-" to the separators, so "Pink Floyd - 1973 -
    // Dark Side" reduces to "PinkFloyd1973DarkSide".
    for (const QChar c : TemplateText(tmpl))
        if (!c.isLetterOrNumber())
            separators += c;
    QString content;
    for (const QChar c : name)
        if (!IsBlankChar(c) && c != QLatin1Char('.') && !separators.contains(c))
            content += c;
    return content;
}

NameOptions::NameOptions(const NormaliserOptions &normaliser_, bool upCase_,
                         const QStringList &upCaseValueList, bool replace_,
                         const QStringList &replaceLines)
    : normaliser(normaliser_), upCase(upCase_),
      upCaseValues(upCase_ ? UpCaseValues(BuildUpCaseAlternation(upCaseValueList))
                           : UpCaseValues()),
      replace(replace_), replaceTable(replace_ ? ReplacePairs(replaceLines) : ReplacePairs())
{ }

QString BuildAlbumName(const QString &artist, const QString &album, const QString &year,
                       const QString &tmpl)
{
    QString name = ReplaceAllCI(tmpl, QStringLiteral("%B"), artist);
    name = ReplaceAllCI(name, QStringLiteral("%Y"), year);
    return ReplaceAllCI(name, QStringLiteral("%A"), album);
}

QString BuildTrackName(const QString &artist, const QString &album, const QString &year,
                       const QString &number, const QString &title, const QString &tmpl)
{
    QString name = BuildAlbumName(artist, album, year, tmpl);
    name = ReplaceAllCI(name, QStringLiteral("%N"), number);
    return ReplaceAllCI(name, QStringLiteral("%T"), title);
}

QString NormalizeYear(const QString &year)
{
    QString y = year;
    KeepOnlyChars(y, QStringLiteral("0123456789-"));
    // Example: "05" becomes "2005" and "35" becomes "1935", while "1973" stays. A year that
    // reduces to any other length is returned as it is.
    if (y.size() == 2) {
        const QChar first = y.at(0);
        const bool thisCentury = first == QLatin1Char('0') || first == QLatin1Char('1')
            || first == QLatin1Char('2');
        y.prepend(thisCentury ? QStringLiteral("20") : QStringLiteral("19"));
    }
    return y;
}

AlbumName MakeAlbumName(const QString &artist, const QString &album, const QString &year,
                        const QString &tmpl, const NameOptions &o)
{
    AlbumName r;
    // For each field the replacement table runs first, then the normaliser, then the capitals
    // step.
    r.artist = o.UpCased(NormalizeText(o.Replaced(artist), o.normaliser));
    r.album = o.UpCased(NormalizeText(o.Replaced(album), o.normaliser));
    // A backslash, slash or colon in a field never makes a sub-folder.
    r.artist = ReplaceInvalidNameChars(r.artist, kUnderscore);
    r.album = ReplaceInvalidNameChars(r.album, kUnderscore);
    // Invalid characters become underscores before NormalizeYear, which then drops them along with
    // every other non-digit.
    r.year = NormalizeYear(ReplaceInvalidNameChars(year, kUnderscore));
    // The table runs once more over the filled name, so its entries can also match text that the
    // template itself brings.
    r.name = o.Replaced(BuildAlbumName(r.artist, r.album, r.year, tmpl));
    // The template (the box's text as typed) and the replacement table (a
    // hand-edited list file) are not checked when they are read; whatever they
    // bring, the name stays a relative path of valid folder names.
    r.name = WithoutDotLevels(ReplaceInvalidPathChars(r.name, kUnderscore));
    const bool noFields = artist.isEmpty() && album.isEmpty() && year.isEmpty();
    // The comparison name comes from a second call with all fields empty. That call finds noFields
    // set and compares against its own name, which ends the recursion after one level.
    r.withoutContent = HoldsNoField(
        r.name, noFields ? r.name : MakeAlbumName({}, {}, {}, tmpl, o).name, tmpl);
    return r;
}

TrackName MakeTrackName(const QString &artist, const QString &album, const QString &year,
                        const QString &number, const QString &title, const QString &tmpl,
                        const NameOptions &o)
{
    TrackName r;
    r.title = o.UpCased(NormalizeText(o.Replaced(title), o.normaliser));
    r.artist = o.UpCased(NormalizeText(o.Replaced(artist), o.normaliser));
    r.album = o.UpCased(NormalizeText(o.Replaced(album), o.normaliser));
    // Year and number go into the track name as given; only the whole name passes through the
    // table again.
    QString name = o.Replaced(BuildTrackName(r.artist, r.album, year, number, r.title, tmpl));
    // Leading runs left by empty first fields are cut in this order. With "%N - %T" and no number,
    // " - Title" becomes "Title".
    name = TrimCharLeft(name, QLatin1Char(' '));
    name = TrimCharLeft(name, QLatin1Char('_'));
    name = TrimCharLeft(name, QLatin1Char('-'));
    name = TrimCharLeft(name, QLatin1Char(' '));
    // The capitals step runs again over the whole name, template text included.
    name = o.UpCased(name);
    r.artist = ReplaceInvalidNameChars(r.artist, kUnderscore);
    r.album = ReplaceInvalidNameChars(r.album, kUnderscore);
    // A track keeps its year as given; only the album row's year goes through NormalizeYear.
    r.year = ReplaceInvalidNameChars(year, kUnderscore);
    r.number = ReplaceInvalidNameChars(number, kUnderscore);
    r.title = ReplaceInvalidNameChars(r.title, kUnderscore);
    // A track name is a single file name, so the same name-character rule as the fields applies,
    // and a backslash never makes a sub-folder here.
    r.name = ReplaceInvalidNameChars(name, kUnderscore);
    const bool noFields = artist.isEmpty() && album.isEmpty() && year.isEmpty() && number.isEmpty()
        && title.isEmpty();
    r.withoutContent = HoldsNoField(
        r.name, noFields ? r.name : MakeTrackName({}, {}, {}, {}, {}, tmpl, o).name, tmpl);
    return r;
}

QString FileExtension(const QString &fileName, bool lowerCase)
{
    const QString ext = ExtractExt(fileName);
    return lowerCase ? ToLower(ext) : ext;
}

} // namespace cq
