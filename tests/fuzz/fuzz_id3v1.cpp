// ID3v1 with a Lyrics3 block before it, read from the end of a file.
#include "FuzzSupport.h"
#include "tags/TID3v1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    cq::TID3v1 tag;
    tag.LoadTag(fuzz::WriteInput(data, size, ".mp3"));
    (void)tag.GenreName();
    return 0;
}
