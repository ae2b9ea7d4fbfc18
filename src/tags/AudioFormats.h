#pragma once
// What the program knows of each file type it meets in an album, keyed by
// the extension (compared case-blind): the tag sources the scans read, in
// order of precedence, the writer the Tagger uses and the reader of the
// playing time. Every decision made by a file's type looks its entry up here.

#include <QString>

#include <array>
#include <span>

namespace cq {

// A place a file's tag fields are read from.
enum class TagSource {
    Ape,  // APEv2 items
    Flac, // the FLAC file's Vorbis comments
    Ogg,  // the Ogg Vorbis comment header
    Wma,  // the ASF content descriptions
    Id3v2,
    Id3v1,
    CueSheet, // the sheet's own lines, read by the file operations
};

// How the Tagger writes a file.
enum class TagWriter {
    None,    // cannot be tagged: every write fails
    Skipped, // never written; the Tagger leaves such rows as they are
    Id3,     // ID3v2, then ID3v1
    Ape,
    Ogg,
    Flac,
    CueSheet, // the sheet's own lines, written by the file operations
};

// The stream reader that times a file.
enum class DurationReader { None, Mpeg, Wav, Monkey, Wma, Ogg, Flac, WavPack };

struct AudioFormat
{
    const char *extension = ""; // lower case, without the dot; empty: unknown type
    std::array<TagSource, 3> sourceList {};
    int sourceCount = 0;
    TagWriter writer = TagWriter::None;
    DurationReader duration = DurationReader::None;

    // The tag sources, the one whose value wins first.
    std::span<const TagSource> Sources() const
    {
        return std::span<const TagSource>(sourceList.data(), size_t(sourceCount));
    }
    bool Reads(TagSource source) const;
    bool Known() const { return *extension != '\0'; }
};

// The entry of path's extension (the text after the last dot of its file
// name); a type the program does not know gets an entry with no sources, the
// writer None and no duration reader.
const AudioFormat &AudioFormatOf(const QString &path);

// The entry of an extension given without the dot; the unknown entry when
// there is none.
const AudioFormat &AudioFormatOfExtension(const QString &extension);

// Every known type.
std::span<const AudioFormat> AudioFormats();

} // namespace cq
