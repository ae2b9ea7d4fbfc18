// ID3v2 (2.2 to 2.4) at the start of a file.
// Then the Tagger writes into the file in its three modes.
#include "FuzzSupport.h"
#include "FuzzTagWrites.h"
#include "tags/TID3v2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    (void)cq::TID3v2::TagSizeFromHeader(bytes.left(10), qint64(size));
    cq::TID3v2 tag;
    const QString path = fuzz::WriteInput(data, size, ".mp3");
    tag.LoadTag(path);
    fuzz::WriteTagsInEveryMode(path);
    return 0;
}
