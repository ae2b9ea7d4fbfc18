// APE tags (v1 and v2) at the end of a file, before an ID3v1 tag and Lyrics3.
#include "FuzzSupport.h"
#include "tags/TAPETag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    cq::TAPETag tag;
    if (tag.LoadTag(fuzz::WriteInput(data, size, ".ape"))) {
        for (const cq::TAPEItem &item : tag.Items())
            (void)tag.ItemValue(item.name);
        (void)tag.TagSizeWithHeader();
    }
    return 0;
}
