#include "tags/FileDuration.h"

#include "tags/TFLACfile.h"
#include "tags/TMPEGaudio.h"
#include "tags/TMonkey.h"
#include "tags/TOggVorbis.h"
#include "tags/TWAVPackfile.h"
#include "tags/TWAVfile.h"
#include "tags/TWMAfile.h"

#include <QFileInfo>

namespace cq {

namespace {

template <typename Reader>
double ReadDuration(const QString &path)
{
    Reader reader;
    if constexpr (requires { reader.LoadStream(path); })
        reader.LoadStream(path);
    else
        reader.LoadTag(path);
    return reader.Duration();
}

} // namespace

double FileDuration(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("mp3"))
        return ReadDuration<TMPEGaudio>(path);
    if (ext == QLatin1String("wav"))
        return ReadDuration<TWAVfile>(path);
    if (ext == QLatin1String("ape"))
        return ReadDuration<TMonkey>(path);
    if (ext == QLatin1String("wma"))
        return ReadDuration<TWMAfile>(path);
    if (ext == QLatin1String("ogg"))
        return ReadDuration<TOggVorbis>(path);
    if (ext == QLatin1String("flac"))
        return ReadDuration<TFLACfile>(path);
    if (ext == QLatin1String("wv"))
        return ReadDuration<TWAVPackfile>(path);
    return 0.0;
}

} // namespace cq
