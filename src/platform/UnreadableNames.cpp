/*
 * Finds folder entry names whose raw bytes are not valid UTF-8 and gathers their full paths in one
 * process-wide set guarded by a mutex. NoteUnreadableName adds to the set from any thread.
 * TakeUnreadableNames empties it and returns the paths sorted, and UnreadableNamesText turns them
 * into the user's message, with SpelledRawPath showing each undecodable byte in hex.
 */
#include "platform/UnreadableNames.h"

#include "platform/FolderListing.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>

namespace cq {

namespace {

// Paths spelled out in the message; the rest are only counted.
constexpr int kPathsShown = 10;

// A function-local static is built on first use, and C++ makes that first construction safe across
// threads.
QMutex &NotesLock()
{
    static QMutex lock;
    return lock;
}

QSet<QByteArray> &Notes()
{
    static QSet<QByteArray> notes;
    return notes;
}

// Length of the valid UTF-8 sequence at p (1 to 4), 0 when the bytes there
// are no valid sequence (stray continuation byte, overlong form, surrogate,
// beyond U+10FFFF, cut short).
int Utf8SequenceLength(const unsigned char *p, qsizetype remaining)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    int length;
    unsigned min;
    unsigned code;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the buffer counts as invalid, so no byte past remaining is
    // read.
    if (remaining < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // min rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte form needs. ED A0
    // 80 decodes to 0xD800, a surrogate.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

bool IsUnreadableName(const QByteArray &rawName)
{
    // A name is unreadable when decoding and re-encoding it with QFile's name codec does not give
    // back the same bytes.
    return QFile::encodeName(QFile::decodeName(rawName)) != rawName;
}

QString SpelledRawPath(const QByteArray &rawPath)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString out;
    const auto *bytes = reinterpret_cast<const unsigned char *>(rawPath.constData());
    const qsizetype size = rawPath.size();
    qsizetype runStart = 0;
    qsizetype i = 0;
    // Valid runs are copied whole when an invalid byte is met. Each invalid byte is spelled alone
    // and the scan resumes after it, so "a", FF, "b" gives a\xFFb.
    while (i < size) {
        const int length = Utf8SequenceLength(bytes + i, size - i);
        if (length > 0) {
            i += length;
            continue;
        }
        out += QString::fromUtf8(rawPath.constData() + runStart, i - runStart);
        out += QStringLiteral("\\x");
        out += QLatin1Char(kHex[bytes[i] >> 4]);
        out += QLatin1Char(kHex[bytes[i] & 15]);
        runStart = ++i;
    }
    out += QString::fromUtf8(rawPath.constData() + runStart, size - runStart);
    return out;
}

void NoteUnreadableName(const QByteArray &rawPath)
{
    const QMutexLocker locker(&NotesLock());
    // The set keeps one note per path, however many listings meet it.
    Notes().insert(rawPath);
}

QList<QByteArray> TakeUnreadableNames()
{
    QList<QByteArray> paths;
    {
        const QMutexLocker locker(&NotesLock());
        // Copying and clearing happen under the lock; sorting happens after it, so noting threads
        // wait only for the copy.
        paths = Notes().values();
        Notes().clear();
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool HoldsUnreadableName(const QString &nativeFolder)
{
    QList<FolderEntry> entries;
    int unreadable = 0;
    // A folder that cannot be listed counts as holding nothing.
    if (!ListFolder(nativeFolder, &entries, &unreadable))
        return false;
    if (unreadable > 0)
        return true;
    // any_of stops at the first subfolder that holds one, so folders after it are not searched and
    // their entries are not noted. Recursion goes as deep as the tree.
    return std::any_of(entries.begin(), entries.end(), [](const FolderEntry &e) {
        return e.isFolder && HoldsUnreadableName(e.path);
    });
}

QString UnreadableNamesText(const QList<QByteArray> &rawPaths)
{
    if (rawPaths.isEmpty())
        return QString();
    QString text = QStringLiteral("Имена не в кодировке UTF-8 пропущены, с ними ничего не "
                                  "сделано: %1")
                       .arg(rawPaths.size());
    // With 13 paths, the first 10 are spelled out, one per line after a CRLF, and a last line
    // counts the other 3.
    const qsizetype shown = std::min<qsizetype>(rawPaths.size(), kPathsShown);
    for (qsizetype i = 0; i < shown; ++i)
        text += QStringLiteral("\r\n\"") + SpelledRawPath(rawPaths[i]) + QLatin1Char('"');
    if (rawPaths.size() > shown)
        text += QStringLiteral("\r\n... и ещё %1").arg(rawPaths.size() - shown);
    return text;
}

QString UnreadableStartFolderText(const QByteArray &rawPath)
{
    return QStringLiteral("Имя стартовой директории не в кодировке UTF-8, программа не может с "
                          "ней работать: \"%1\"")
        .arg(SpelledRawPath(rawPath));
}

} // namespace cq
