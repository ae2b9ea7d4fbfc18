// MPEG audio frame headers with Xing / VBRI: the duration reader, and the
// file-level duration dispatch for an .mp3.
#include "FuzzSupport.h"
#include "tags/TMPEGaudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    cq::TMPEGaudio mpeg;
    mpeg.LoadStream(fuzz::WriteInput(data, size, ".mp3"));
    (void)mpeg.Duration();
    if (size >= 4)
        (void)cq::TMPEGaudio::FrameLength(data);
    return 0;
}
