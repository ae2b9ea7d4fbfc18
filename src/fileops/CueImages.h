#pragma once
// Making the CUE sheets of an album folder name the images that are really
// there: pairing sheets with images, re-pointing FILE lines, renaming sheets
// with the image-type suffix and writing the wav sheets.

#include <QString>

namespace cq {

// The masks of the files that count as CD images.
QString ImageMasks(); // "*.ape,*.wav,*.flac,*.mp3,*.mpc,*.wma,*.wv,*.ogg"

// The new name of a sheet paired with an image of the given type (the
// extension in the image name's own letter case): a "_<type>.cue" written in
// exactly that case is removed (in any case), then every ".cue", then
// "_<type>.cue" is appended with addPrefix, ".cue" without.
QString NewCueSheetName(const QString &sheetName, const QString &type, bool addPrefix);
// The name of the wav sheet that goes with a sheet renamed to newSheetName:
// its base name with every "_<type>" removed, followed by "_wav.cue".
QString WavCueSheetName(const QString &newSheetName, const QString &type);

// For the folder that holds the sheet at nativePath: when it holds as many
// sheets as images (images in sub-folders count), the i-th sheet in sorted
// order is paired with the i-th image: keywords normalised, FILE line pointed
// at the image (by its path below the folder, so an image in a sub-folder
// keeps that sub-folder in the line), the sheet renamed by NewCueSheetName and, with create2Cue and
// an image type other than "wav", a missing wav sheet written. Duplicate
// sheets are deleted first.
//
// A sheet is first rewritten in place (atomically) and then renamed without
// ever replacing another file, so a failed save or a name already taken never
// loses a sheet: it stays under its old name. A sheet without a FILE line is
// left alone, and so is a folder that holds, anywhere below, a name that is
// not valid UTF-8 (its images and sheets cannot all be seen, so no pairing
// could be trusted).
//
// Returns true when the folder holds at least one image and one sheet. A save
// that fails ends the run, with *error telling why (empty otherwise).
bool MatchCuesToImages(const QString &nativePath, bool addPrefix, bool create2Cue,
                       QString *error = nullptr);

} // namespace cq
