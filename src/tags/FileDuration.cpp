/*
 * Times an audio file by looking up the duration reader of its type and running the matching
 * reader on the path. The reader's own Duration() after the load is the result, so how a failed
 * load is reported depends on each reader class.
 */
#include "tags/FileDuration.h"

#include "tags/AudioFormats.h"
#include "tags/TFLACfile.h"
#include "tags/TMPEGaudio.h"
#include "tags/TMonkey.h"
#include "tags/TOggVorbis.h"
#include "tags/TWAVPackfile.h"
#include "tags/TWAVfile.h"
#include "tags/TWMAfile.h"

namespace cq {

namespace {

// A reader that does not recognise the file reports 0.
template<typename Reader, bool (Reader::*Load)(const QString &)>
double ReadDuration(const QString &path)
{
    Reader reader;
    (reader.*Load)(path);
    return reader.Duration();
}

} // namespace

double FileDuration(const QString &path)
{
    switch (AudioFormatOf(path).duration) {
    case DurationReader::Mpeg: return ReadDuration<TMPEGaudio, &TMPEGaudio::LoadStream>(path);
    case DurationReader::Wav: return ReadDuration<TWAVfile, &TWAVfile::LoadStream>(path);
    case DurationReader::Monkey: return ReadDuration<TMonkey, &TMonkey::LoadStream>(path);
    case DurationReader::WavPack:
        return ReadDuration<TWAVPackfile, &TWAVPackfile::LoadStream>(path);
    // These three types are loaded through LoadTag and the others through LoadStream; either way
    // the same Duration() is read after the load.
    case DurationReader::Wma: return ReadDuration<TWMAfile, &TWMAfile::LoadTag>(path);
    case DurationReader::Ogg: return ReadDuration<TOggVorbis, &TOggVorbis::LoadTag>(path);
    case DurationReader::Flac: return ReadDuration<TFLACfile, &TFLACfile::LoadTag>(path);
    // Types with no reader, and unknown extensions, whose entry has DurationReader::None, fall
    // through to 0.
    case DurationReader::None: break;
    }
    return 0.0;
}

} // namespace cq
