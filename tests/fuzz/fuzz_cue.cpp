// CUE sheets: decoding, the FILE line and the album fields read from the lines.
#include "FuzzSupport.h"
#include "fileops/CueFileLine.h"
#include "fileops/CueSheet.h"
#include "fileops/CueTagLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Decodes the raw bytes once; the later calls read both the raw and the normalized lines.
    const cq::CueSheet sheet = cq::DecodeCueSheet(fuzz::Bytes(data, size));
    const QStringList lines = cq::NormalizeCueKeywordLines(sheet.lines);
    const int fileLine = cq::FindFileLine(lines);
    // The bounds check keeps any negative or too large index from reaching lines[fileLine].
    if (fileLine >= 0 && fileLine < lines.size()) {
        // Points the found FILE line at the image name plus .flac, so both FILE-line routines run
        // on the same text.
        const QString image = cq::FileLineImageName(lines[fileLine]);
        (void)cq::RepointFileLine(lines[fileLine], image + QStringLiteral(".flac"));
    }
    (void)cq::HasSinglePerformer(sheet.lines);
    (void)cq::ReadCueAlbumTags(sheet.lines);
    (void)cq::EncodeCueSheet(sheet);
    return 0;
}
