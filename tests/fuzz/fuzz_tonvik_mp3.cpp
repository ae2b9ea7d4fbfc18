// The tester's MP3 check, run to its end over the whole input.
#include "FuzzSupport.h"
#include "CMP3Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::WriteInput(data, size, ".mp3");
    tonvik::CMP3Decoder prototype;
    std::unique_ptr<tonvik::CDecoder> decoder = prototype.Open(path);
    if (!decoder)
        return 0;
    // Every step covers at least one byte, so a check that has not ended
    // after more steps than the file has bytes is stuck.
    for (size_t steps = 0;; ++steps) {
        if (decoder->Step() <= 0)
            break;
        if (steps > size + 16)
            abort();
    }
    return 0;
}
