/*
 * Implements the CDDB-over-HTTP client. Free functions build the request URL, split and parse
 * answers and format album-list lines without a network. Tcddbinfo keeps the server and hello
 * fields given to Query so that Read can reuse them. Get runs each request to its end in a local
 * event loop. The calls go in order: Query fills the match list, Read(index) replaces the response
 * lines with one album's answer, and ParseAlbum parses those lines.
 */
#include "freedb/Tcddbinfo.h"

#include "core/Frontend.h"
#include "naming/StringUtils.h"
#include "platform/Codec1251.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace cq {

namespace {

// Letters, digits and "-._~+" pass; every other byte of the UTF-8 form is
// percent-encoded.
QString EncodeArgument(const QString &text)
{
    QString out;
    const QByteArray bytes = text.toUtf8();
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // '+' passes untouched so the blanks that CddbRequestUrl turned into '+' stay argument
        // separators rather than becoming "%2B".
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '+';
        if (plain)
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("%%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// An answer is UTF-8 when its bytes are valid UTF-8, Windows-1251 otherwise
// (the single-byte texts older databases hold for Cyrillic titles).
QString DecodeBody(const QByteArray &bytes)
{
    // Stateless decoding over the whole buffer, so hasError reports any invalid sequence. Pure
    // ASCII is valid UTF-8 and never reaches the fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeCp1251(bytes);
}

QString ValueAfterKey(const QString &line, int keyLength)
{
    // For "DYEAR=1999" with keyLength 5 this gives "1999".
    return line.mid(keyLength + 1); // past the key and its equals sign
}

} // namespace

QString CddbRequestUrl(const QString &server, const QString &command, const QString &user,
                       const QString &client, const QString &version)
{
    QString base = server.trimmed();
    if (!base.contains(QLatin1String("://")))
        base.prepend(QLatin1String("http://"));
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // A malformed address, one with no host, or any scheme other than http or https gives an empty
    // URL, which Get reports with the server text.
    const QUrl check(base, QUrl::StrictMode);
    const QString scheme = check.scheme().toLower();
    if (!check.isValid() || check.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();

    QString cmd = command;
    // Blanks of the command become the protocol's '+' separators before encoding; in the hello
    // field the at sign of the user identity is split the same way.
    cmd.replace(QLatin1Char(' '), QLatin1Char('+'));
    QString hello = user;
    hello.replace(QLatin1Char('@'), QLatin1Char('+'));
    return base + QStringLiteral("/~cddb/cddb.cgi?cmd=cddb+") + EncodeArgument(cmd)
        + QStringLiteral("&hello=") + EncodeArgument(hello) + QLatin1Char('+')
        + EncodeArgument(client) + QLatin1Char('+') + EncodeArgument(version)
        + QStringLiteral("&proto=5");
}

QString CddbResponseCode(const QString &body)
{
    // Empty for an empty body, so Query returns "" after a failed request.
    return body.left(3);
}

QStringList SplitCddbLines(const QString &body)
{
    QStringList lines;
    // No lines at all, not even the closing empty one; MatchCount tells this case apart by
    // returning -1.
    if (body.isEmpty())
        return lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = body.indexOf(QLatin1Char('\n'), start);
        if (lf < 0)
            break;
        qsizetype end = lf;
        // The end > start test keeps a line holding only "\r" from indexing before its start. For
        // example, "a\r\nb" gives "a", "b", then the closing "".
        if (end > start && body.at(end - 1) == QLatin1Char('\r'))
            --end;
        lines << body.mid(start, end - start);
        start = lf + 1;
    }
    // "x\n" ends exactly at the last line feed, so no extra piece is added and the result is "x",
    // "".
    if (start < body.size())
        lines << body.mid(start);
    lines << QString();
    return lines;
}

QStringList CddbMatches(const QStringList &lines)
{
    QStringList matches;
    // The last line is the empty one that closes every split answer.
    const qsizetype last = lines.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        const QString &line = lines[i];
        if (line.startsWith(QLatin1String("200"))) {
            // Drops "200 " and keeps "category discid title", the form Read splits.
            matches << line.mid(4);
        } else if (line.startsWith(QLatin1String("210")) || line.startsWith(QLatin1String("211"))) {
            // Stops at the "." terminator or at the closing empty line, whichever comes first.
            for (qsizetype j = i + 1; j < last && !lines[j].startsWith(QLatin1Char('.')); ++j)
                matches << lines[j];
        }
    }
    return matches;
}

TCDDBAlbum ParseCddbAlbum(const QStringList &lines)
{
    using A = TCDDBAlbum;
    TCDDBAlbum album;
    QString discArtist; // the artist of the last DTITLE line
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("# Disc length"))) {
            // "# Disc length: 2712 seconds" gives "2712 seconds" from index 15, then the chop
            // leaves "2712".
            QString value = line.mid(15); // from character 16
            value.chop(8);                // " seconds"
            album.DiscLength = value.left(A::kDiscLengthCapacity);
        } else if (line.startsWith(QLatin1String("DTITLE"))) {
            // Skips "DTITLE=". "DTITLE=A / B" gives disc artist "A" and title "B"; without a slash
            // the whole value is the title and the artist is empty.
            const QString value = ValueAfterKey(line, 6);
            const qsizetype slash = value.indexOf(QLatin1Char('/'));
            if (slash >= 0) {
                discArtist = TrimBlanks(value.left(slash));
                album.Title = TrimBlanks(value.mid(slash + 1)).left(A::kTitleCapacity);
            } else {
                discArtist.clear();
                album.Title = value.left(A::kTitleCapacity);
            }
            album.Artist = discArtist.left(A::kArtistCapacity);
        } else if (line.startsWith(QLatin1String("DYEAR"))) {
            album.Year = ValueAfterKey(line, 5).left(A::kYearCapacity);
        } else if (line.startsWith(QLatin1String("DGENRE"))) {
            album.Genre = ValueAfterKey(line, 6).left(A::kGenreCapacity);
        } else if (line.startsWith(QLatin1String("TTITLE"))) {
            // Track keys carry a variable-length number (TTITLE0, TTITLE12), so the value starts
            // after the first '='.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString value = eq >= 0 ? line.mid(eq + 1) : QString();
            const qsizetype slash = value.indexOf(QLatin1Char('/'));
            QString artist;
            QString title;
            if (slash >= 0) {
                artist = TrimBlanks(value.left(slash));
                title = TrimBlanks(value.mid(slash + 1));
                // A slash in any track line gives the track its own artist and marks the album as
                // various artists. Each TTITLE line sets album.Artist again.
                album.Artist = VariousArtists();
            } else {
                artist = discArtist;
                title = value;
                album.Artist = discArtist.left(A::kArtistCapacity);
            }
            album.TrackArtists << artist.left(A::kTrackTextCapacity);
            album.TrackTitles << title.left(A::kTrackTextCapacity);
            // Counts every TTITLE line, including repeated keys.
            ++album.TrackCount;
        }
    }
    return album;
}

QString CutXmcd(const QString &response)
{
    const qsizetype from = response.indexOf(QLatin1String("# xmcd"));
    if (from < 0)
        return QString();
    const QLatin1String playOrder("PLAYORDER=");
    // The search starts at "# xmcd", and the cut keeps "PLAYORDER=" itself.
    const qsizetype order = response.indexOf(playOrder, from);
    QString text = order < 0 ? response.mid(from)
                             : response.mid(from, order + playOrder.size() - from);
    text.replace(QLatin1Char('\t'), QLatin1String("     "));
    return text;
}

QString TwoDigitNumber(int number)
{
    // Only 1 to 9 get a leading zero; 10 stays "10" and 0 stays "0".
    return number >= 1 && number <= 9 ? QLatin1Char('0') + QString::number(number)
                                      : QString::number(number);
}

QString AlbumTrackLine(const TCDDBAlbum &album, int k)
{
    // value(k) gives an empty title when k is past the list.
    const QString line = TwoDigitNumber(k + 1) + QStringLiteral(" - ") + album.TrackTitles.value(k);
    if (album.Artist == VariousArtists())
        return album.TrackArtists.value(k) + QStringLiteral(" / ") + line;
    return line;
}

QStringList AlbumSummaryLines(const TCDDBAlbum &album)
{
    const QString rule = QStringLiteral("*----------------------------------------*");
    QStringList lines {
        QStringLiteral("Artist:  ") + album.Artist,
        QStringLiteral("Title:   ") + album.Title,
        QStringLiteral("Year:    ") + album.Year,
        QStringLiteral("Genre:   ") + album.Genre,
        QStringLiteral("Tracks:  "),
        rule,
    };
    // Track lines follow TrackTitles, not TrackCount.
    for (int k = 0; k < album.TrackTitles.size(); ++k)
        lines << AlbumTrackLine(album, k);
    lines << rule
          << QStringLiteral("[Total Album Length:  ") + album.DiscLength + QStringLiteral(" sec]");
    return lines;
}

// --- Tcddbinfo ----------------------------------------------------------------

Tcddbinfo::Tcddbinfo(Frontend &frontend) : m_frontend(frontend)
{ }

Tcddbinfo::~Tcddbinfo() = default;

void Tcddbinfo::Status(const QString &text)
{
    // onStatus is optional; without it, status texts are dropped.
    if (onStatus)
        onStatus(text);
}

QString Tcddbinfo::Get(const QString &url)
{
    // Every failure shows the reason both as status and as a message box, and yields an empty
    // body.
    const auto fail = [&](const QString &reason) {
        Status(reason);
        m_frontend.Message(CaptionMessage(), reason, MessageIcon::Information);
        return QString();
    };
    // An empty URL means CddbRequestUrl rejected the server, so the stored server text is shown.
    if (url.isEmpty())
        return fail(QStringLiteral("Неверный адрес сервера FreeDB: ") + m_server);

    // Created on first use and kept for later requests of this object.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    // The URL is already percent-encoded, so it is taken as encoded and not encoded again.
    QNetworkRequest request(QUrl::fromEncoded(url.toLatin1(), QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::UserAgentHeader, m_client + QLatin1Char('/') + m_version);

    Status(QStringLiteral("Соединение с ") + request.url().host() + QStringLiteral("..."));
    QNetworkReply *reply = m_network->get(request);

    bool timedOut = false;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // The lambdas use reply as their context, so their connections end when the reply is deleted.
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    // Refuses early when the announced length is over the limit, before any body arrives.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kCddbMaxAnswerBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // Covers answers with no length header. The !tooLarge test avoids a second abort.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (received > kCddbMaxAnswerBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    // An aborted reply also finishes, so the loop quits in every case.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    // A reply already finished would never emit finished again, and exec would wait until the
    // timeout.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    QByteArray body;
    if (!timedOut && !tooLarge && reply->error() == QNetworkReply::NoError) {
        body = reply->readAll();
        // Last size check on the bytes actually read.
        tooLarge = body.size() > kCddbMaxAnswerBytes;
    }
    // Read before deleteLater; the reply is freed only when control returns to an event loop.
    const QString error = reply->errorString();
    const bool failed = reply->error() != QNetworkReply::NoError;
    reply->deleteLater();

    // An abort also sets a reply error, so timeout and size are checked first to give their own
    // messages. A timeout of 20000 ms shows as "20".
    if (timedOut)
        return fail(QStringLiteral("Сервер FreeDB не ответил за %1 с.")
                        .arg(QString::number(m_timeoutMs / 1000.0)));
    if (tooLarge)
        return fail(QStringLiteral("Ответ сервера FreeDB больше 1 МБ и не принят."));
    if (failed)
        return fail(error);
    Status(QStringLiteral("Получено байт: %1").arg(body.size()));
    return DecodeBody(body);
}

QString Tcddbinfo::Query(const QString &server, const QString &queryText, const QString &user,
                         const QString &client, const QString &version)
{
    // The previous results are cleared first, so a failed request leaves no stale matches.
    m_lines.clear();
    m_matches.clear();
    m_queryHadLines = false;
    // Kept for Read, which sends its command with the same server and hello.
    m_server = server;
    m_queryText = queryText;
    m_user = user;
    m_client = client;
    m_version = version;
    const QString body = Get(CddbRequestUrl(m_server, QStringLiteral("query ") + m_queryText,
                                            m_user, m_client, m_version));
    m_lines = SplitCddbLines(body);
    // False only when the body was empty, so MatchCount then returns -1.
    m_queryHadLines = !m_lines.isEmpty();
    m_matches = CddbMatches(m_lines);
    return CddbResponseCode(body);
}

int Tcddbinfo::MatchCount() const
{
    return m_queryHadLines ? int(m_matches.size()) : -1;
}

QString Tcddbinfo::Match(int index) const
{
    return m_matches.value(index);
}

QString Tcddbinfo::Read(int matchIndex)
{
    const QString match = Match(matchIndex);
    // A match line splits at blanks into category, disc id and title words; only the first two are
    // used.
    const QStringList parts = match.split(QLatin1Char(' '));
    m_category = parts.value(0);
    m_discId = parts.value(1);
    m_lines.clear();
    m_album = TCDDBAlbum();
    // An index outside the list gives "" without a request or message, and leaves the response
    // lines and album empty.
    if (m_category.isEmpty() || m_discId.isEmpty())
        return QString();
    const QString body = Get(
        CddbRequestUrl(m_server, QStringLiteral("read ") + m_category + QLatin1Char(' ') + m_discId,
                       m_user, m_client, m_version));
    // Replaces the query's lines; m_matches stay, so another match can be read without a new
    // query.
    m_lines = SplitCddbLines(body);
    return body;
}

TCDDBAlbum Tcddbinfo::ParseAlbum()
{
    // Parses the lines of the last Read and keeps the result in m_album.
    m_album = ParseCddbAlbum(m_lines);
    return m_album;
}

} // namespace cq
