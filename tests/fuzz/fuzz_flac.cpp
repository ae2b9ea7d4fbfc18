// FLAC metadata blocks: stream info, Vorbis comments, padding and the rest.
// Then the Tagger writes into the file in its three modes.
#include "FuzzSupport.h"
#include "FuzzTagWrites.h"
#include "tags/TFLACfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    cq::TFLACfile flac;
    const QString path = fuzz::WriteInput(data, size, ".flac");
    flac.LoadTag(path);
    (void)flac.IsValid();
    (void)flac.Duration();
    fuzz::WriteTagsInEveryMode(path);
    return 0;
}
