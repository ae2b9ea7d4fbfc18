#pragma once
// The three header packets that begin an Ogg Vorbis stream and the pages that
// hold them: the identification header alone on the first page, then the
// comment and the setup header on as many pages as they take. Besides the
// packets the reader learns whether those pages may be rewritten, and if not
// why: what stops a rewrite is learnt from the same pages the packets come
// from.

#include "tags/OggPage.h"

#include <QByteArray>
#include <QString>

class QFile;

namespace cq {

struct OggVorbisHeaders
{
    qint64 firstPagePos = 0;
    OggPageHeader firstPage;
    QByteArray identification; // its first 30 bytes, the fields we read

    // The pages after the first, up to the one the setup header ends on.
    qint64 headerPagesPos = 0;
    qint64 headerPagesEnd = 0;
    int headerPageCount = 0;
    quint32 firstHeaderSequence = 0; // of the page after the first

    QByteArray comment;        // the whole comment packet when commentEnded
    bool commentEnded = false; // comment starts with "\x03vorbis" when true
    QByteArray setup;
    bool setupEnded = false;
    // Why the pages after the first cannot be rewritten; empty when they can.
    QString refusal;
};

// A header packet larger than this is neither read whole nor written.
constexpr qint64 kMaxOggHeaderPacket = 64 << 20;

// Reads the headers of the stream whose first page is at pos. False when
// there is no Ogg page holding a Vorbis identification header there. The
// comment and setup headers are gathered from the pages of that stream,
// passing over the pages of any other stream between them (which makes the
// file one that is not rewritten). forWrite also checks the checksums of
// the header pages, which a rewrite would vouch for anew; reading the fields
// needs no such check.
bool ReadOggVorbisHeaders(QFile &file, qint64 pos, OggVorbisHeaders &headers,
                          bool forWrite = false);

} // namespace cq
