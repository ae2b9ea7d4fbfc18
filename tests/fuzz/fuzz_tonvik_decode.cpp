// The tester's whole check of one file, as a worker runs it: the decoder
// found by the extension opens the file and steps to its end. The input is
// written under every extension the tester checks; each decoder refuses a
// foreign file within its first bytes, so an input costs little more than
// the one check it is made for.
#include "FuzzSupport.h"
#include "CDecoders.h"
#include "CStream.h"

#include <cstdlib>

namespace {

const tonvik::CDecoders &Decoders()
{
    static const tonvik::CDecoders decoders;
    return decoders;
}

void Check(const QString &path, size_t size)
{
    const tonvik::CDecoder *prototype = Decoders().Find(path);
    if (!prototype)
        abort(); // every suffix below is one the tester claims
    std::unique_ptr<tonvik::CDecoder> decoder = prototype->Open(path);
    if (!decoder)
        return;
    (void)decoder->GetLength();
    // A step covers at least one unit (a byte, a sample or a block) and the
    // file holds at most size bytes of a few thousand samples each: a check
    // that has not ended after that many steps is stuck.
    const uint64_t limit = uint64_t(size) * 64 + 1024;
    for (uint64_t steps = 0;; ++steps) {
        const int64_t r = decoder->Step();
        if (r <= 0) {
            if (r < 0)
                (void)decoder->GetErrorText();
            break;
        }
        if (steps > limit)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Both ways of reading: straight from the file and from a copy in memory.
    tonvik::CStream::SetPreloading(size && (data[size - 1] & 1) ? tonvik::CStream::Preload::Always
                                                                : tonvik::CStream::Preload::Off);
    for (const char *suffix : {".mp3", ".ogg", ".flac", ".wv", ".ape"})
        Check(fuzz::WriteInput(data, size, suffix), size);
    return 0;
}
