// The list files beside the settings: the replace list and the genre list.
#include "FuzzSupport.h"
#include "core/GenreList.h"
#include "core/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList rules = cq::ParseReplaceList(fuzz::Bytes(data, size));
    (void)cq::FormatReplaceList(rules);
    cq::GenreList genres;
    genres.Load(fuzz::WriteInput(data, size, ".txt"));
    return 0;
}
