// Ogg pages, the Vorbis headers and the comment list; the same comment list
// is also parsed straight from the input.
// Then the Tagger writes into the file in its three modes.
#include "FuzzSupport.h"
#include "FuzzTagWrites.h"
#include "tags/TOggVorbis.h"
#include "tags/VorbisComment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    (void)cq::ParseVorbisComments(bytes, 0);
    cq::TOggVorbis ogg;
    const QString path = fuzz::WriteInput(data, size, ".ogg");
    ogg.LoadTag(path);
    (void)ogg.IsValid();
    (void)ogg.Duration();
    fuzz::WriteTagsInEveryMode(path);
    return 0;
}
