// RIFF WAVE chunks.
#include "FuzzSupport.h"
#include "tags/TWAVfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    cq::TWAVfile wav;
    // Loads the RIFF chunks from a scratch .wav file before asking the duration.
    wav.LoadStream(fuzz::WriteInput(data, size, ".wav"));
    (void)wav.Duration();
    return 0;
}
