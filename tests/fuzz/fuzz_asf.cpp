// ASF (WMA) header objects.
#include "FuzzSupport.h"
#include "tags/TWMAfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    cq::TWMAfile wma;
    // The input goes through a scratch .wma file, and the result is ignored.
    wma.LoadTag(fuzz::WriteInput(data, size, ".wma"));
    return 0;
}
