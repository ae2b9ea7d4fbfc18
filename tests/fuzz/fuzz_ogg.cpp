// Ogg pages, the Vorbis headers and the comment list; the same comment list
// is also parsed straight from the input.
#include "FuzzSupport.h"
#include "tags/TOggVorbis.h"
#include "tags/VorbisComment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    (void)cq::ParseVorbisComments(bytes, 0);
    cq::TOggVorbis ogg;
    ogg.LoadTag(fuzz::WriteInput(data, size, ".ogg"));
    (void)ogg.IsValid();
    (void)ogg.Duration();
    return 0;
}
