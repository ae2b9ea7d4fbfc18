#pragma once
// The two CUE tools of the toolbar, which work on every CUE sheet under the
// start folder independently of the album table: the letter-case correction
// of genre, performer and title values, and the image-name correction that
// makes every sheet's FILE line name the image really in its folder (also run
// silently after a rename run).

#include "core/Operation.h"

#include <QString>

#include <functional>

namespace cq {

class Frontend;
class OperationState;

// Tells whether a path lies on a CD volume; empty means IsCdFileSystem.
using CdVolumeCheck = std::function<bool(const QString &nativePath)>;

// Progress window texts.
QString CueCaseOperationText(); // "Обработка регистра CUE-файлов..."
QString CueImagesOperationText(); // "Коррекция имён образов в CUE-файлах..."

// Rewrites one sheet: the values of its REM GENRE, PERFORMER and TITLE lines
// in quotes with every word capitalised ("_" as a blank, Roman numerals in
// capitals), then its keywords upper-cased. false when the file does not
// exist or cannot be read, or when saving failed (then *error says why and
// the file is as it was).
bool CorrectCueCase(const QString &nativePath, QString *error = nullptr);

struct CueToolOptions
{
    QString startFolder;      // native
    bool interactive = true;  // ask first and report a tree without sheets
    bool addPrefix = false;   // image-name correction: the sheet's name carries its image type
    bool create2Cue = false;  // image-name correction: a second sheet for the other image
    CdVolumeCheck isCdVolume; // empty: IsCdFileSystem
};

// The case correction over every sheet under the start folder: checks
// (Refused), question (Declined), progress, summary. done counts the sheets
// rewritten; NothingToDo when there is none; a sheet that could not be
// saved ends the run as one failure.
Outcome CorrectCueCaseInTree(OperationContext &context, const CueToolOptions &options);

// The image-name correction over every folder under the start folder that
// holds a sheet (MatchCuesToImages once per folder met); done counts the
// album folders matched. Without interactive it asks nothing and reports no
// missing sheets; the refusals and the summary appear in both modes.
Outcome CorrectCueImageNames(OperationContext &context, const CueToolOptions &options);

} // namespace cq
