/*
 * Undoes ID3v2 unsynchronisation and tests whether bytes could be its output, both by scanning for
 * 0xFF bytes.
 */
#include "tags/Id3v2Unsync.h"

namespace cq {

QByteArray Id3v2Deunsynchronise(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += bytes.at(i);
        // Drops only the zero after 0xFF: FF 00 00 becomes FF 00.
        if (uchar(bytes.at(i)) == 0xFF && i + 1 < bytes.size() && bytes.at(i + 1) == 0)
            ++i;
    }
    return out;
}

bool IsId3v2Unsynchronised(const QByteArray &bytes)
{
    for (qsizetype i = bytes.indexOf('\xFF'); i >= 0; i = bytes.indexOf('\xFF', i + 1)) {
        if (i + 1 == bytes.size() || uchar(bytes.at(i + 1)) >= 0xE0)
            return false;
    }
    return true;
}

} // namespace cq
