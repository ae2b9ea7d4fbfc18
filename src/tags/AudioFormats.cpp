#include "tags/AudioFormats.h"

#include <QFileInfo>

#include <initializer_list>

namespace cq {

namespace {

constexpr AudioFormat Format(const char *extension, std::initializer_list<TagSource> sources,
                             TagWriter writer, DurationReader duration)
{
    AudioFormat format;
    format.extension = extension;
    for (const TagSource source : sources)
        format.sourceList[size_t(format.sourceCount++)] = source;
    format.writer = writer;
    format.duration = duration;
    return format;
}

using S = TagSource;
using W = TagWriter;
using D = DurationReader;

// A file yields no field when none of its sources holds one; ".wav" files
// carry no tags, ".mpc" files are not timed.
constexpr AudioFormat kFormats[] = {
    Format("ape", {S::Ape, S::Id3v2}, W::Ape, D::Monkey),
    Format("cue", {S::CueSheet}, W::CueSheet, D::None),
    Format("wav", {}, W::Skipped, D::Wav),
    Format("flac", {S::Flac, S::Id3v2}, W::Flac, D::Flac),
    Format("mp3", {S::Id3v2, S::Id3v1}, W::Id3, D::Mpeg),
    Format("mpc", {S::Ape, S::Id3v2, S::Id3v1}, W::Ape, D::None),
    Format("wma", {S::Wma}, W::Skipped, D::Wma),
    Format("wv", {S::Ape}, W::Ape, D::WavPack),
    Format("ogg", {S::Ogg, S::Id3v2}, W::Ogg, D::Ogg),
};

constexpr AudioFormat kUnknown;

// ASCII letters compared without regard to case; any other character must
// match exactly, so no extension outside ASCII can name a known type.
bool SameExtension(const QString &extension, const char *known)
{
    qsizetype i = 0;
    for (; known[i] != '\0'; ++i) {
        if (i >= extension.size())
            return false;
        char16_t c = extension.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c != char16_t(known[i]))
            return false;
    }
    return i == extension.size();
}

} // namespace

bool AudioFormat::Reads(TagSource source) const
{
    for (const TagSource own : Sources())
        if (own == source)
            return true;
    return false;
}

const AudioFormat &AudioFormatOfExtension(const QString &extension)
{
    for (const AudioFormat &format : kFormats)
        if (SameExtension(extension, format.extension))
            return format;
    return kUnknown;
}

const AudioFormat &AudioFormatOf(const QString &path)
{
    return AudioFormatOfExtension(QFileInfo(path).suffix());
}

std::span<const AudioFormat> AudioFormats()
{
    return kFormats;
}

} // namespace cq
