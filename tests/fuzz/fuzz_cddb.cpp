// Answers of a CDDB server: the response code, query matches, the XMCD
// record of a read and the album lists made from it.
#include "FuzzSupport.h"
#include "freedb/Tcddbinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = QString::fromUtf8(fuzz::Bytes(data, size));
    (void)cq::CddbResponseCode(body);
    const QStringList lines = cq::SplitCddbLines(body);
    (void)cq::CddbMatches(lines);
    const cq::TCDDBAlbum album = cq::ParseCddbAlbum(lines);
    (void)cq::AlbumSummaryLines(album);
    for (int k = 0; k < album.TrackCount && k < 200; ++k)
        (void)cq::AlbumTrackLine(album, k);
    (void)cq::CutXmcd(body);
    return 0;
}
