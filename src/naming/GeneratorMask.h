#pragma once
// Generator masks: artist, year and album read from an album's folder path
// with masks such as "%B - %Y - %A", and the track number and title read from
// a file name.
//
// Masks are written in the program's notation (the backslash separates folder
// levels). Folder paths come in native form and are turned into that notation
// here, so Matched always reads like "Artist\1973 - Album".

#include "naming/PatternDialect.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cq {

struct TGenInfoFromFolder
{
    QString Matched; // the covered part of the folder path, program notation
    QString Artist;
    QString Album; // with " (...)" of %F appended
    QString Year;
    QString Mask; // the deciding mask, automatic mode and success only
    bool Success = false;
};

struct TrackParams
{
    QString Number;
    QString Title;
};

// The search pattern of a mask ("" for an empty mask).
QString MaskToRegExpr(const QString &mask);

// The candidates of the automatic choice: each mask with a "\%F" sub-folder
// variant first, longest first.
QStringList BuildMaskList(const QStringList &masks);

// The candidate masks of one scan, compiled once. Built from the output of
// BuildMaskList, the text of the mask box and the automatic-choice switch.
class GenMaskSet
{
public:
    GenMaskSet() = default;
    GenMaskSet(const QStringList &maskList, const QString &selectedMask, bool autoChoice);

    // folderPath is a native path.
    TGenInfoFromFolder Read(const QString &folderPath) const;

private:
    struct Candidate
    {
        QString mask;
        Pattern pattern;
        int artistGroup = 0; // 0: the mask lacks the code
        int albumGroup = 0;
        int yearGroup = 0;
        int subFolderGroup = 0;
    };
    QList<Candidate> m_candidates;
    bool m_auto = false;
    bool m_usable = false;
};

// Reading with mask texts; the compiled set of the last call is reused while
// the masks stay the same.
TGenInfoFromFolder GetGenInfoFromFolder(const QString &folderPath, const QStringList &maskList,
                                        const QString &selectedMask, bool autoChoice);

// fileName: the file's name with extension, no folder.
TrackParams GetTrackParams(const QString &fileName, bool leadZero);

} // namespace cq
