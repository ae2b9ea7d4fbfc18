/*
 * Converts between ID3v1 genre indices and names, and reduces an ID3v2 genre text to one name.
 * Names are found by a linear search that upper-cases ASCII letters on both sides. ID3v2GenreText
 * tries the whole text as a reference, then reads leading parenthesised references, and prefers
 * the refinement text, then the first known reference, then the text unchanged.
 */
#include "tags/ID3Genres.h"

#include "tags/TagText.h"

namespace cq {

namespace {

// An entry's index is its position in this list; more initialisers than kID3GenreCount fail to
// compile.
const char *const kGenres[kID3GenreCount] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A capella",
    "Euro-House",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "Club-House",
    "Hardcore",
    "Terror",
    "Indie",
    "BritPop",
    "Negerpunk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta Rap",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    "Contemporary Christian",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Thrash Metal",
    "Anime",
    "JPop",
    "Synthpop",
};

} // namespace

QString ID3GenreName(int index)
{
    // Bounds the index so kGenres is never read outside the array; kID3NoGenre (255) also gets the
    // empty text.
    if (index < 0 || index >= kID3GenreCount)
        return QString();
    return QString::fromLatin1(kGenres[index]);
}

int ID3GenreIndex(const QString &name)
{
    // The wanted name is upper-cased once, but every entry is converted again on each comparison;
    // "rock" and "ROCK" both give 17.
    const QString wanted = UpperAscii(name);
    for (int i = 0; i < kID3GenreCount; ++i) {
        if (UpperAscii(QString::fromLatin1(kGenres[i])) == wanted)
            return i;
    }
    return kID3NoGenre;
}

namespace {

// The name of a reference inside parentheses ("17", "RX", "CR"); empty when
// the list has none.
QString ReferenceName(const QString &reference)
{
    if (reference == QLatin1String("RX"))
        return QStringLiteral("Remix");
    if (reference == QLatin1String("CR"))
        return QStringLiteral("Cover");
    // At most three digits, so "017" is 17 while "1000" gives the empty text.
    if (reference.isEmpty() || reference.size() > 3)
        return QString();
    for (QChar c : reference) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    }
    // Numbers from 148 to 999 pass the digit check, but ID3GenreName turns them into the empty
    // text, e.g. "200".
    return ID3GenreName(reference.toInt());
}

} // namespace

QString ID3v2GenreText(const QString &text)
{
    // Catches the version 2.4 form "17" and the bare "RX" or "CR" before any parenthesis is
    // parsed.
    const QString bare = ReferenceName(text);
    if (!bare.isEmpty())
        return bare;
    // Leading references "(17)(RX)", then the refinement.
    QString first;
    qsizetype pos = 0;
    // Stops at "((", which escapes a text that begins with a parenthesis rather than opening a
    // reference.
    while (pos < text.size() && text.at(pos) == QLatin1Char('(')
           && !text.mid(pos).startsWith(QLatin1String("(("))) {
        const qsizetype close = text.indexOf(QLatin1Char(')'), pos);
        // An unclosed "(" ends the scan, and that parenthesis with everything after it becomes the
        // refinement.
        if (close < 0)
            break;
        // An unknown reference leaves first empty, so a later one can fill it: "(200)(17)" gives
        // Rock.
        if (first.isEmpty())
            first = ReferenceName(text.mid(pos + 1, close - pos - 1));
        pos = close + 1;
    }
    // Trimmed, so "(17) " has no refinement and gives Rock.
    QString refinement = TrimText(text.mid(pos));
    // One parenthesis of the escape is dropped: "((Live)" becomes "(Live)".
    if (refinement.startsWith(QLatin1String("((")))
        refinement.remove(0, 1);
    if (!refinement.isEmpty())
        return refinement;
    // With neither a refinement nor a known reference the text stays as given: "(200)" is returned
    // as "(200)".
    return first.isEmpty() ? text : first;
}

} // namespace cq
