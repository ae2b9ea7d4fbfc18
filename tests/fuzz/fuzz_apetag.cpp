// APE tags (v1 and v2) at the end of a file, before an ID3v1 tag and Lyrics3.
// Then the Tagger writes into the file in its three modes.
#include "FuzzSupport.h"
#include "FuzzTagWrites.h"
#include "tags/TAPETag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    cq::TAPETag tag;
    const QString path = fuzz::WriteInput(data, size, ".ape");
    if (tag.LoadTag(path)) {
        for (const cq::TAPEItem &item : tag.Items())
            (void)tag.ItemValue(item.name);
        (void)tag.TagSizeWithHeader();
    }
    fuzz::WriteTagsInEveryMode(path);
    return 0;
}
