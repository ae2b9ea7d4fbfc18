#pragma once
// The CDDB client: the disc query and the read of one match over the
// CDDB-over-HTTP interface of a FreeDB server (protocol level 5), the album
// record parsed from an XMCD answer, and the XMCD text cut out of it.
//
// Requests are plain GETs through Qt Network, run to their end before the call
// returns (a local event loop that lets no user input through). A request that
// gets no complete answer within the timeout (20 seconds) is aborted, and an
// answer larger than 1 MiB is refused; both, like every other failure, show a
// message and leave an empty response.

#include "core/RowRules.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace cq {

class Frontend;

inline constexpr int kCddbTimeoutMs = 20000;
inline constexpr qint64 kCddbMaxAnswerBytes = 1024 * 1024;

// The hello fields the program sends besides the user identity.
inline QString CddbClientName()
{
    return QStringLiteral("quillon");
}
inline QString CddbClientVersion()
{
    return QStringLiteral("1.01");
}

// The album of one XMCD answer. Texts are cut to their capacities.
struct TCDDBAlbum
{
    static constexpr int kArtistCapacity = 100;
    static constexpr int kTitleCapacity = 100;
    static constexpr int kTrackTextCapacity = 100; // each track artist and title
    static constexpr int kYearCapacity = 4;
    static constexpr int kGenreCapacity = 20;
    static constexpr int kDiscLengthCapacity = 10;

    QString Artist;
    QStringList TrackArtists;
    QStringList TrackTitles;
    QString Title;
    QString Year;
    QString Genre;
    QString DiscLength; // seconds, as the "# Disc length" comment gives them
    int TrackCount = 0;
};

inline QString VariousArtists()
{
    return kVariousArtists;
}

// --- the protocol's texts, without a network ---------------------------------

// The request URL of a command: server + "/~cddb/cddb.cgi?cmd=cddb+" + command
// + "&hello=" + user + "+" + client + "+" + version + "&proto=5". Blanks of the
// command and the at sign of the user identity become "+"; any other character
// outside letters, digits and "-._~+" is percent-encoded so that no value can
// add parameters of its own. A server without a scheme is taken as http://;
// one trailing "/" is dropped. Empty when the server is no http(s) address.
QString CddbRequestUrl(const QString &server, const QString &command, const QString &user,
                       const QString &client, const QString &version);

// The first three characters of the body.
QString CddbResponseCode(const QString &body);

// The body's lines: split at each line feed, a carriage return before it
// dropped; text after the last line feed is a line of its own; then one empty
// line closes the list. An empty body has no lines.
QStringList SplitCddbLines(const QString &body);

// The matches of a query answer: "200 cat id title" gives "cat id title";
// "210" and "211" give every line after the header up to the "." line.
QStringList CddbMatches(const QStringList &lines);

// The album of a read answer, line by line.
TCDDBAlbum ParseCddbAlbum(const QStringList &lines);

// From "# xmcd" up to and including "PLAYORDER=" (to the end when the answer
// has no "PLAYORDER="), tabs as five blanks. Empty without "# xmcd".
QString CutXmcd(const QString &response);

// The album list of the search window: artist, title, year, genre, the track
// lines between two rules and the total length.
QStringList AlbumSummaryLines(const TCDDBAlbum &album);
// "NN - title", or "artist / NN - title" on a "Various Artists" album; k is 0-based.
QString AlbumTrackLine(const TCDDBAlbum &album, int k);
// "01".."09", then the number as it is.
QString TwoDigitNumber(int number);

// --- the client ----------------------------------------------------------------

class Tcddbinfo
{
public:
    // Request failures are shown through frontend.
    explicit Tcddbinfo(Frontend &frontend);
    ~Tcddbinfo();
    Tcddbinfo(const Tcddbinfo &) = delete;
    Tcddbinfo &operator=(const Tcddbinfo &) = delete;

    // Sends the disc query; returns the response code ("" after a failure).
    QString Query(const QString &server, const QString &queryText, const QString &user,
                  const QString &client = CddbClientName(),
                  const QString &version = CddbClientVersion());
    // Matches of the last query; -1 when its response had no lines at all.
    int MatchCount() const;
    // "category discid title"; empty outside the list. index is 0-based.
    QString Match(int index) const;
    // Reads match index (0-based) of the last query with the same server and
    // hello; returns the whole body ("" after a failure).
    QString Read(int matchIndex);
    // The album of the last read answer.
    TCDDBAlbum ParseAlbum();

    const QStringList &ResponseLines() const { return m_lines; }
    QString Category() const { return m_category; }
    QString DiscId() const { return m_discId; }

    // Status texts of the transfer as they come (connecting, received ...).
    std::function<void(const QString &)> onStatus;
    // Milliseconds a request may take; kCddbTimeoutMs unless a test shortens it.
    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    // GET url; the body on success. On failure shows the reason and returns "".
    QString Get(const QString &url);
    void Status(const QString &text);

    Frontend &m_frontend;
    std::unique_ptr<QNetworkAccessManager> m_network;
    int m_timeoutMs = kCddbTimeoutMs;

    QString m_server;
    QString m_queryText;
    QString m_user;
    QString m_client;
    QString m_version;

    QStringList m_lines;
    QStringList m_matches; // of the last query; a read leaves them
    bool m_queryHadLines = false;
    QString m_category;
    QString m_discId;
    TCDDBAlbum m_album;
};

} // namespace cq
