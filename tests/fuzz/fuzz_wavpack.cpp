// WavPack block headers (versions 3 and 4).
#include "FuzzSupport.h"
#include "tags/TWAVPackfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    cq::TWAVPackfile wv;
    // Loads from a scratch .wv file, and Duration is asked only after the load.
    wv.LoadStream(fuzz::WriteInput(data, size, ".wv"));
    (void)wv.Duration();
    return 0;
}
