// The CDDB client: the protocol's texts, and the client against a server of
// our own on 127.0.0.1 serving recorded answers.

#include "support/freedb/CddbTestServer.h"
#include "freedb/Tcddbinfo.h"
#include "platform/Codec1251.h"
#include "support/ScriptedFrontend.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace cq;
using cq::test::CddbTestServer;
using cq::test::HttpAnswer;
using cq::test::ScriptedFrontend;

namespace {

// The query text: disc identifier, track count, three frame offsets and the length in seconds,
// joined by "+".
const QString kQueryText = QStringLiteral("1200b403+3+150+4650+11400+180");
const QString kUser = QStringLiteral("me@example.org");

// An exact answer carries its single match on the status line itself, after the code.
const QByteArray kExact = "200 rock 1200b403 Some Band / Some Album\r\n";

const QByteArray kThreeInexact
    = "211 Found inexact matches, list follows (until terminating `.')\r\n"
      "rock 1200b403 Some Band / Some Album\r\n"
      "misc 1200b404 Other Band / Other Album\r\n"
      "soundtrack 1200b405 Various / Film Music\r\n"
      ".\r\n";

const QByteArray kNotFound = "202 No match found\r\n";

// The frame offset lines hold tabs, which CutXmcd turns into five spaces. PLAYORDER has a value,
// which shows where the cut ends.
const QByteArray kRead = "210 rock 1200b403 CD database entry follows (until terminating `.')\r\n"
                         "# xmcd\r\n"
                         "#\r\n"
                         "# Track frame offsets:\r\n"
                         "#\t150\r\n"
                         "#\t4650\r\n"
                         "#\t11400\r\n"
                         "#\r\n"
                         "# Disc length: 182 seconds\r\n"
                         "#\r\n"
                         "DISCID=1200b403\r\n"
                         "DTITLE=Some Band / Some Album\r\n"
                         "DYEAR=1999\r\n"
                         "DGENRE=Rock\r\n"
                         "TTITLE0=Intro\r\n"
                         "TTITLE1=Song\r\n"
                         "TTITLE2=Outro\r\n"
                         "EXTD=\r\n"
                         "PLAYORDER=3,2,1\r\n"
                         ".\r\n";

// Builds the request target the server should receive for a command. The "@" of kUser becomes "+"
// in the hello, as in CddbRequestUrl.
QString Target(const QString &command)
{
    return QStringLiteral("/~cddb/cddb.cgi?cmd=cddb+") + command
        + QStringLiteral("&hello=me+example.org+quillon+1.01&proto=5");
}

TEST(CddbText, RequestUrls)
{
    struct Case
    {
        QString server;
        QString command;
        QString user;
        QString url;
    } const cases[] = {
        // The at sign reaches the server as "+", blanks of the command as "+".
        {"http://gnudb.gnudb.org", "query 1200b403 3 150 4650 11400 180", "me@example.org",
         "http://gnudb.gnudb.org/~cddb/cddb.cgi?cmd=cddb+query+1200b403+3+150+4650+11400+180"
         "&hello=me+example.org+quillon+1.01&proto=5"},
        {"http://127.0.0.1:8880/", "read rock 1200b403", "me@example.org",
         "http://127.0.0.1:8880/~cddb/cddb.cgi?cmd=cddb+read+rock+1200b403"
         "&hello=me+example.org+quillon+1.01&proto=5"},
        // No scheme: plain HTTP on port 80.
        {"  freedb.example  ", "read misc 0a0b0c0d", "u@h",
         "http://freedb.example/~cddb/cddb.cgi?"
         "cmd=cddb+read+misc+0a0b0c0d&hello=u+h+quillon+1.01&proto=5"},
        // A value cannot add parameters of its own.
        {"http://h", "read a&b=c 1", "x y@h#z",
         "http://h/~cddb/cddb.cgi?cmd=cddb+read+a%26b%3Dc+1"
         "&hello=x%20y+h%23z+quillon+1.01&proto=5"},
        {"ftp://h", "read a 1", "u@h", ""},
        {"", "read a 1", "u@h", ""},
    };
    // Command blanks become "+", but a blank inside the user becomes "%20". "&", "=" and "#" are
    // percent-encoded, so no value can start a new parameter.
    for (const Case &c : cases)
        EXPECT_EQ(
            CddbRequestUrl(c.server, c.command, c.user, CddbClientName(), CddbClientVersion()),
            c.url)
            << c.server.toStdString();
}

// Lines end at each line feed, with a carriage return before it dropped. The list ends with an
// empty element whenever the body is not empty, even without a closing line feed, and an empty
// body gives no lines.
TEST(CddbText, LineSplitting)
{
    struct Case
    {
        QString body;
        QStringList lines;
    } const cases[] = {
        {"", {}},
        {"200 a b c\r\n", {"200 a b c", ""}},
        {"210 x\r\nrock 1 t\r\n.\r\n", {"210 x", "rock 1 t", ".", ""}},
        // A bare line feed keeps the line's last character.
        {"211 x\nrock 1 t\n.\n", {"211 x", "rock 1 t", ".", ""}},
        // Text after the last line feed is a line of its own.
        {"200 rock 1 t", {"200 rock 1 t", ""}},
        {"\r\n\r\n", {"", "", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitCddbLines(c.body), c.lines) << c.body.toStdString();
    // The code is read from the first line; an empty body gives an empty code rather than failing.
    EXPECT_EQ(CddbResponseCode(QString::fromLatin1(kNotFound)), "202");
    EXPECT_EQ(CddbResponseCode(QString()), "");
}

// A 200 answer yields its status line minus the code. A 210 or 211 answer yields the lines between
// the status line and ".". Any other code yields nothing.
TEST(CddbText, MatchWalk)
{
    const auto matches = [](const QByteArray &body) {
        return CddbMatches(SplitCddbLines(QString::fromLatin1(body)));
    };
    EXPECT_EQ(matches(kExact), QStringList {"rock 1200b403 Some Band / Some Album"});
    EXPECT_EQ(matches(kThreeInexact),
              (QStringList {"rock 1200b403 Some Band / Some Album",
                            "misc 1200b404 Other Band / Other Album",
                            "soundtrack 1200b405 Various / Film Music"}));
    EXPECT_EQ(matches("210 Found exact matches\r\nrock 1 a\r\njazz 2 b\r\n.\r\n"),
              (QStringList {"rock 1 a", "jazz 2 b"}));
    EXPECT_TRUE(matches(kNotFound).isEmpty());
    EXPECT_TRUE(matches("500 Command syntax error\r\n").isEmpty());
    // A list cut off before its "." line ends with the answer, not with an
    // empty match.
    EXPECT_EQ(matches("211 x\r\nrock 1 a\r\n"), QStringList {"rock 1 a"});
    EXPECT_TRUE(CddbMatches({}).isEmpty());
}

// DiscLength comes from the "# Disc length" comment line. Tracks without a slash in their TTITLE
// take the album artist.
TEST(CddbText, AlbumParse)
{
    const auto parse = [](const char *text) {
        return ParseCddbAlbum(SplitCddbLines(QString::fromUtf8(text)));
    };

    const TCDDBAlbum plain = parse(kRead.constData());
    EXPECT_EQ(plain.Artist, "Some Band");
    EXPECT_EQ(plain.Title, "Some Album");
    EXPECT_EQ(plain.Year, "1999");
    EXPECT_EQ(plain.Genre, "Rock");
    EXPECT_EQ(plain.DiscLength, "182");
    EXPECT_EQ(plain.TrackCount, 3);
    EXPECT_EQ(plain.TrackTitles, (QStringList {"Intro", "Song", "Outro"}));
    EXPECT_EQ(plain.TrackArtists, (QStringList {"Some Band", "Some Band", "Some Band"}));

    struct Case
    {
        const char *what;
        const char *text;
        QString artist;
        QString title;
        QString year;
        QStringList trackArtists;
        QStringList trackTitles;
    } const cases[] = {
        {"no slash: no artist", "DTITLE=Some Album\n", "", "Some Album", "", {}, {}},
        {"later DTITLE wins", "DTITLE=A / B\nDTITLE=C / D\n", "C", "D", "", {}, {}},
        {"first slash splits", "DTITLE= AC / DC / Live \n", "AC", "DC / Live", "", {}, {}},
        {"five-digit year keeps four", "DYEAR=19999\n", "", "", "1999", {}, {}},
        {"various artists",
         "DTITLE=Band / Hits\nTTITLE0=A / X\nTTITLE1=B / Y\n",
         "Various Artists",
         "Hits",
         "",
         {"A", "B"},
         {"X", "Y"}},
        {"last track without slash decides",
         "DTITLE=Band / Hits\nTTITLE0=A / X\nTTITLE1=B / Y\nTTITLE2=Z\n",
         "Band",
         "Hits",
         "",
         {"A", "B", "Band"},
         {"X", "Y", "Z"}},
        {"key number not read, value after first =",
         "TTITLE7=a=b\nTTITLE7=c\n",
         "",
         "",
         "",
         {"", ""},
         {"a=b", "c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TCDDBAlbum a = parse(c.text);
        EXPECT_EQ(a.Artist, c.artist);
        EXPECT_EQ(a.Title, c.title);
        EXPECT_EQ(a.Year, c.year);
        EXPECT_EQ(a.TrackArtists, c.trackArtists);
        EXPECT_EQ(a.TrackTitles, c.trackTitles);
        // TrackCount equals the number of TTITLE lines read, whatever their key numbers.
        EXPECT_EQ(a.TrackCount, c.trackTitles.size());
    }

    // Capacities.
    const QString longText(150, QLatin1Char('x'));
    // Fields are cut to fixed sizes: artist, title and track fields to 100 characters, genre to
    // 20, and the disc length to its first 10 digits.
    const TCDDBAlbum cut = ParseCddbAlbum(
        {"DTITLE=" + longText + " / " + longText, "DGENRE=" + longText,
         "TTITLE0=" + longText + "/" + longText, "# Disc length: 123456789012345 seconds"});
    EXPECT_EQ(cut.Title.size(), 100);
    EXPECT_EQ(cut.Genre.size(), 20);
    EXPECT_EQ(cut.TrackArtists.value(0).size(), 100);
    EXPECT_EQ(cut.TrackTitles.value(0).size(), 100);
    EXPECT_EQ(cut.DiscLength, "1234567890");
    EXPECT_EQ(ParseCddbAlbum({"DTITLE=" + longText + " / x"}).Artist.size(), 100);
}

// The cut runs from "# xmcd" up to and including "PLAYORDER=", so the order's value "3,2,1" is
// dropped. Tabs become five spaces.
TEST(CddbText, XmcdCut)
{
    EXPECT_EQ(CutXmcd(QString::fromLatin1(kRead)),
              "# xmcd\r\n#\r\n# Track frame offsets:\r\n#     150\r\n#     4650\r\n#     11400\r\n"
              "#\r\n# Disc length: 182 seconds\r\n#\r\nDISCID=1200b403\r\n"
              "DTITLE=Some Band / Some Album\r\nDYEAR=1999\r\nDGENRE=Rock\r\nTTITLE0=Intro\r\n"
              "TTITLE1=Song\r\nTTITLE2=Outro\r\nEXTD=\r\nPLAYORDER=");
    // Without PLAYORDER= everything from "# xmcd" on is kept.
    EXPECT_EQ(CutXmcd("210 x\r\n# xmcd\r\nDTITLE=a\tb\r\n.\r\n"),
              "# xmcd\r\nDTITLE=a     b\r\n.\r\n");
    // An answer without "# xmcd" gives an empty text.
    EXPECT_EQ(CutXmcd("401 rock 1200b403 No such CD entry in database.\r\n"), "");
    // A PLAYORDER= before "# xmcd" is not the end.
    EXPECT_EQ(CutXmcd("PLAYORDER= # xmcd\nA"), "# xmcd\nA");
}

TEST(CddbText, AlbumSummary)
{
    TCDDBAlbum album;
    album.Artist = "Various Artists";
    album.Title = "Hits";
    album.Year = "2001";
    album.Genre = "Pop";
    album.DiscLength = "182";
    album.TrackArtists = QStringList {"A", "B"};
    album.TrackTitles = QStringList {"X", "Y"};
    // Eight more tracks make ten, so the two-digit number "10" after "09" is checked.
    for (int k = 2; k < 10; ++k) {
        album.TrackArtists << "C";
        album.TrackTitles << "T";
    }
    const QStringList lines = AlbumSummaryLines(album);
    ASSERT_EQ(lines.size(), 5 + 1 + 10 + 1 + 1);
    EXPECT_EQ(
        lines.mid(0, 6),
        (QStringList {"Artist:  Various Artists", "Title:   Hits", "Year:    2001", "Genre:   Pop",
                      "Tracks:  ", "*----------------------------------------*"}));
    EXPECT_EQ(lines[6], "A / 01 - X");
    // With "Various Artists" each track line starts with its own artist and " / ", and tracks are
    // numbered from 01.
    EXPECT_EQ(lines[14], "C / 09 - T");
    EXPECT_EQ(lines[15], "C / 10 - T");
    EXPECT_EQ(lines.last(), "[Total Album Length:  182 sec]");
    album.Artist = "Band";
    // With a single album artist the track line has no artist part.
    EXPECT_EQ(AlbumTrackLine(album, 0), "01 - X");
}

// --- against the server ---------------------------------------------------------

class CddbClientTest : public ::testing::Test
{
protected:
    // Answers a query with queryAnswer and every read with kRead.
    HttpAnswer Answer(const QString &target)
    {
        if (target.contains(QLatin1String("cmd=cddb+read+")))
            return m_readAnswer;
        return m_queryAnswer;
    }

    // The defaults serve the three-match query and the kRead entry; tests may replace them before
    // a request.
    HttpAnswer m_queryAnswer {200, kThreeInexact};
    HttpAnswer m_readAnswer {200, kRead};
    CddbTestServer m_server {[this](const QString &t) { return Answer(t); }};
    ScriptedFrontend m_frontend;
    // Declared after m_frontend, which it is given at construction, so the front end exists first
    // and outlives the client.
    Tcddbinfo m_client {m_frontend};
};

TEST_F(CddbClientTest, QueryListsThreeMatchesAndReadsTheChosenOne)
{
    ASSERT_TRUE(m_server.Listening());
    QStringList statuses;
    m_client.onStatus = [&](const QString &s) { statuses << s; };

    // Query returns the answer's code and keeps the matches. Match takes a 0-based index and
    // returns an empty string past the end.
    EXPECT_EQ(m_client.Query(m_server.Url(), kQueryText, kUser), "211");
    EXPECT_EQ(m_server.targets, QStringList {Target("query+" + kQueryText)});
    ASSERT_EQ(m_client.MatchCount(), 3);
    EXPECT_EQ(m_client.Match(1), "misc 1200b404 Other Band / Other Album");
    EXPECT_EQ(m_client.Match(3), "");

    // Read returns the whole answer, status and "." lines included. Category and DiscId come from
    // the match it was given.
    const QString body = m_client.Read(0);
    EXPECT_EQ(body, QString::fromLatin1(kRead));
    EXPECT_EQ(m_server.targets.value(1), Target("read+rock+1200b403"));
    EXPECT_EQ(m_client.Category(), "rock");
    EXPECT_EQ(m_client.DiscId(), "1200b403");
    const TCDDBAlbum album = m_client.ParseAlbum();
    EXPECT_EQ(album.Artist, "Some Band");
    EXPECT_EQ(album.TrackCount, 3);
    // The matches of the query stay after the read.
    EXPECT_EQ(m_client.MatchCount(), 3);
    EXPECT_TRUE(m_frontend.Entries().empty()) << m_frontend.Lines().join('\n').toStdString();
    EXPECT_FALSE(statuses.isEmpty());
}

TEST_F(CddbClientTest, AnswersWithoutMatches)
{
    struct Case
    {
        const char *what;
        HttpAnswer answer;
        QString code;
        int matches;
        bool message;
    } const cases[] = {
        {"exact", {200, kExact}, "200", 1, false},
        {"not found", {200, kNotFound}, "202", 0, false},
        {"server error in the answer", {200, "402 Server error.\r\n"}, "402", 0, false},
        {"HTTP error", {500, "oops"}, "", -1, true},
        {"empty answer", {200, ""}, "", -1, false},
    };
    // A fresh client and front end per case keep matches and messages from carrying over.
    // MatchCount is -1 when no CDDB answer arrived and 0 when the answer holds no list. Only the
    // HTTP error produces a message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_queryAnswer = c.answer;
        ScriptedFrontend fe;
        Tcddbinfo fresh(fe);
        EXPECT_EQ(fresh.Query(m_server.Url(), kQueryText, kUser), c.code);
        EXPECT_EQ(fresh.MatchCount(), c.matches);
        EXPECT_EQ(fe.Messages().size(), std::size_t(c.message));
    }
}

TEST_F(CddbClientTest, SlowServerTimesOutWithAMessage)
{
    m_queryAnswer.hang = true;
    // With a 300 ms limit the elapsed time must lie between 250 ms and 5 s. This shows the set
    // limit, not kCddbTimeoutMs, was used.
    m_client.SetTimeoutMs(300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(m_client.Query(m_server.Url(), kQueryText, kUser), "");
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_EQ(m_client.MatchCount(), -1);
    ASSERT_EQ(m_frontend.Messages().size(), 1u);
    EXPECT_TRUE(m_frontend.Messages()[0].text.startsWith("Сервер FreeDB не ответил"))
        << m_frontend.Messages()[0].text.toStdString();
    EXPECT_EQ(kCddbTimeoutMs, 20000);
}

TEST_F(CddbClientTest, AnswerOverOneMegabyteIsRefused)
{
    QByteArray huge = kRead;
    // One extra EXTD line of kCddbMaxAnswerBytes bytes puts the read answer past the limit.
    huge.insert(huge.indexOf("EXTD="),
                QByteArray("EXTD=") + QByteArray(kCddbMaxAnswerBytes, 'x') + "\r\n");
    // The limit must hold both when Content-Length announces the size and when the body simply
    // runs until the connection closes.
    for (const bool withLength : {true, false}) {
        SCOPED_TRACE(withLength ? "with Content-Length" : "ends with the connection");
        m_queryAnswer = HttpAnswer {200, kExact};
        m_readAnswer = HttpAnswer {200, huge, false, withLength};
        ScriptedFrontend fe;
        Tcddbinfo fresh(fe);
        ASSERT_EQ(fresh.Query(m_server.Url(), kQueryText, kUser), "200");
        // A refused answer leaves nothing to parse, so ParseAlbum yields zero tracks, and exactly
        // one message is shown.
        EXPECT_EQ(fresh.Read(0), "");
        EXPECT_EQ(fresh.ParseAlbum().TrackCount, 0);
        ASSERT_EQ(fe.Messages().size(), 1u);
        EXPECT_EQ(fe.Messages()[0].text, "Ответ сервера FreeDB больше 1 МБ и не принят.");
    }
}

TEST_F(CddbClientTest, UnreachableOrBadServerGivesAnEmptyResponse)
{
    // A port nobody listens on: take one from a server and close it.
    QString closed;
    {
        // The server lives only inside this block; its address is kept after it closes.
        CddbTestServer gone([](const QString &) { return HttpAnswer {}; });
        closed = gone.Url();
    }
    for (const QString &address : {closed, QStringLiteral("ftp://127.0.0.1")}) {
        SCOPED_TRACE(address.toStdString());
        ScriptedFrontend fe;
        Tcddbinfo fresh(fe);
        EXPECT_EQ(fresh.Query(address, kQueryText, kUser), "");
        EXPECT_EQ(fresh.MatchCount(), -1);
        EXPECT_EQ(fe.Messages().size(), 1u);
        // A failed query leaves no matches, so Read(0) returns an empty string.
        EXPECT_EQ(fresh.Read(0), ""); // nothing to read
    }
}

// One client reads a Windows-1251 answer and then a UTF-8 answer; both single-byte and UTF-8
// Cyrillic come out as the same text.
TEST_F(CddbClientTest, SingleByteAnswerIsReadAsWindows1251)
{
    m_queryAnswer = HttpAnswer {
        200, "200 misc 0a0b0c0d " + EncodeCp1251(QStringLiteral("Кино / Группа крови")) + "\r\n"};
    ASSERT_EQ(m_client.Query(m_server.Url(), kQueryText, kUser), "200");
    EXPECT_EQ(m_client.Match(0), QStringLiteral("misc 0a0b0c0d Кино / Группа крови"));
    m_queryAnswer = HttpAnswer {
        200, QStringLiteral("200 misc 0a0b0c0d Кино / Звезда").toUtf8() + "\r\n"};
    ASSERT_EQ(m_client.Query(m_server.Url(), kQueryText, kUser), "200");
    EXPECT_EQ(m_client.Match(0), QStringLiteral("misc 0a0b0c0d Кино / Звезда"));
}

} // namespace
