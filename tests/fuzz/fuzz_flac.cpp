// FLAC metadata blocks: stream info, Vorbis comments, padding and the rest.
#include "FuzzSupport.h"
#include "tags/TFLACfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    cq::TFLACfile flac;
    flac.LoadTag(fuzz::WriteInput(data, size, ".flac"));
    (void)flac.IsValid();
    (void)flac.Duration();
    return 0;
}
