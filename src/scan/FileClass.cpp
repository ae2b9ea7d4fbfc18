#include "scan/FileClass.h"

#include "naming/StringUtils.h"

#include <QFileInfo>

namespace cq {

FileRole ClassifyFile(const QString &file, const QStringList &albumFiles,
                      const QStringList &cueSheets)
{
    const QString name = QFileInfo(file).fileName();
    const bool isCue = ToLower(ExtractExt(name)) == QLatin1String(".cue");
    if (PosCI(QStringLiteral("cdimage"), name) > 0)
        return isCue ? FileRole::CueSheet : FileRole::Image;
    if (isCue)
        return FileRole::CueSheet;
    const qsizetype cues = cueSheets.size();
    if (cues == 0 || (cues == 1 && albumFiles.size() - cues > 1))
        return FileRole::Track;
    return FileRole::Image;
}

QString FileRoleName(FileRole role)
{
    switch (role) {
    case FileRole::Track: return QStringLiteral("track");
    case FileRole::Image: return QStringLiteral("image");
    case FileRole::CueSheet: break;
    }
    return QStringLiteral("cue");
}

} // namespace cq
