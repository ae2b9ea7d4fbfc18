// ID3v1 with a Lyrics3 block before it, read from the end of a file.
// Then the Tagger writes into the file in its three modes.
#include "FuzzSupport.h"
#include "FuzzTagWrites.h"
#include "tags/TID3v1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    cq::TID3v1 tag;
    const QString path = fuzz::WriteInput(data, size, ".mp3");
    tag.LoadTag(path);
    (void)tag.GenreName();
    fuzz::WriteTagsInEveryMode(path);
    return 0;
}
