/*
 * Formats positions as minutes and seconds and clamps negatives to zero; for example, 441000
 * samples at 44100 Hz give "@ 0m 10s".
 */
#include "CDecoder.h"

namespace tonvik {

QString PositionText(int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    return QString::asprintf("@ %dm %02ds", int(seconds / 60), int(seconds % 60));
}

QString PositionText(uint64_t samples, uint32_t sampleRate)
{
    return PositionText(sampleRate ? int64_t(samples / sampleRate) : 0);
}

} // namespace tonvik
