#pragma once
// The two CUE tools of the toolbar, which work on every CUE sheet under the
// start folder independently of the album table: the letter-case correction
// of genre, performer and title values, and the image-name correction that
// makes every sheet's FILE line name the image really in its folder (also run
// silently after a rename run).

#include <QString>

#include <functional>

namespace cq {

class Frontend;
class OperationState;

// Tells whether a path lies on a CD volume; empty means IsCdFileSystem.
using CdVolumeCheck = std::function<bool(const QString &nativePath)>;

// Progress window texts.
QString CueCaseOperationText();   // "Обработка регистра CUE-файлов..."
QString CueImagesOperationText(); // "Коррекция имён образов в CUE-файлах..."

// Rewrites one sheet: the values of its REM GENRE, PERFORMER and TITLE lines
// in quotes with every word capitalised ("_" as a blank, Roman numerals in
// capitals), then its keywords upper-cased. false when the file does not
// exist or cannot be read, or when saving failed (then *error says why and
// the file is as it was).
bool CorrectCueCase(const QString &nativePath, QString *error = nullptr);

struct CueToolOutcome
{
    enum Result {
        Refused,  // CD volume or no start folder (message shown)
        Declined, // the question was answered No
        NoSheets, // no sheet under the start folder
        Ran,
    };
    Result result = Refused;
    int processed = 0;  // sheets rewritten / album folders matched
    bool stopped = false; // the stop request ended the run early
    QString error;        // a sheet that could not be saved ended the run
};

// The case correction over every sheet under startFolder (native): checks,
// question, progress, summary.
CueToolOutcome CorrectCueCaseInTree(const QString &startFolder, OperationState &state,
                                    Frontend &frontend, const CdVolumeCheck &isCdVolume = {});

// The image-name correction over every folder under startFolder that holds a
// sheet (MatchCuesToImages once per folder met). Without interactive it asks
// nothing and reports no missing sheets; the refusals and the summary appear
// in both modes.
CueToolOutcome CorrectCueImageNames(const QString &startFolder, bool interactive, bool addPrefix,
                                    bool create2Cue, OperationState &state, Frontend &frontend,
                                    const CdVolumeCheck &isCdVolume = {});

} // namespace cq
