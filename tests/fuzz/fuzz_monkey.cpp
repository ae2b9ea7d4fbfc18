// Monkey's Audio headers: the duration reader of the main program and the
// descriptor reader of the tester.
#include "FuzzSupport.h"
#include "tags/TMonkey.h"
#include "CApeDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::WriteInput(data, size, ".ape");
    cq::TMonkey monkey;
    monkey.LoadStream(path);
    (void)monkey.Duration();

    tonvik::CStream stream;
    if (stream.Open(path)) {
        tonvik::ApeInfo info;
        (void)info.Read(stream);
    }
    return 0;
}
