// The scans' readers of one file: the duration (reader chosen by the
// extension) and the six tag fields, with the input written under every
// extension the program reads; and the album fields of a CUE sheet given as
// the input's lines.
#include "FuzzSupport.h"
#include "fileops/CueTagLines.h"
#include "tags/FileDuration.h"
#include "tags/TagReading.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const char *suffix : {".mp3", ".wav", ".ape", ".wma", ".ogg", ".flac", ".wv", ".mpc"}) {
        const QString path = fuzz::WriteInput(data, size, suffix);
        const double seconds = cq::FileDuration(path);
        if (!(seconds >= 0) || std::isinf(seconds))
            abort(); // a duration is a finite count of seconds
        (void)cq::ReadTrackTags(path);
    }
    const QStringList lines = QString::fromLatin1(fuzz::Bytes(data, size)).split(QLatin1Char('\n'));
    (void)cq::ReadCueAlbumTags(lines);
    return 0;
}
