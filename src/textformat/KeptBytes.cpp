/*
 * Converts between raw bytes and a QString that keeps each byte of invalid UTF-8 as a lone
 * surrogate, and back again. Valid stretches are decoded or encoded as whole runs; only the stray
 * bytes go through KeptByteUnit and LoneSurrogateByte.
 */
#include "textformat/KeptBytes.h"

#include "textformat/Tsv.h"

namespace tsv {

namespace {

// The length of the valid UTF-8 sequence at bytes[i] (shortest form, no
// surrogates, nothing past U+10FFFF), or 0.
int SequenceLength(const QByteArray &bytes, qsizetype i)
{
    // Past the end, at gives 0, which fits no continuation range, so a sequence cut off by the end
    // is invalid and its lead byte is kept.
    const auto at = [&](qsizetype k) { return k < bytes.size() ? uchar(bytes[k]) : 0; };
    const uchar lead = at(i);
    const auto follows = [&](qsizetype k, uchar low, uchar high) {
        return at(k) >= low && at(k) <= high;
    };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(i + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 needs A0 or more to bar overlong forms, ED at most 9F to bar U+D800 to U+DFFF; F0 and
        // F4 below bar overlong forms and values past U+10FFFF.
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return follows(i + 1, low, high) && follows(i + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(i + 1, low, high) && follows(i + 2, 0x80, 0xBF) && follows(i + 3, 0x80, 0xBF)
            ? 4
            : 0;
    }
    return 0;
}

} // namespace

QString TextKeepingBytes(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = SequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        // For bytes 61 FF 62, "a" is decoded, FF becomes U+DCFF and the closing decode adds "b";
        // in ED A0 80 each byte is kept alone, since continuation bytes lead nothing.
        out += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        out += KeptByteUnit(uchar(bytes[i]));
        runStart = ++i;
    }
    out += QString::fromUtf8(bytes.constData() + runStart, bytes.size() - runStart);
    return out;
}

QByteArray BytesKeptIn(const QString &text)
{
    QByteArray out;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int kept = LoneSurrogateByte(text, i);
        if (kept < 0)
            continue;
        out += text.mid(runStart, i - runStart).toUtf8();
        out += char(kept);
        runStart = i + 1;
    }
    return out + text.mid(runStart).toUtf8();
}

bool HoldsKeptBytes(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (LoneSurrogateByte(text, i) >= 0)
            return true;
    }
    return false;
}

} // namespace tsv
