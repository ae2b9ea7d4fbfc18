// Temporary bodies, replaced by the real ones next.
#include "naming/StringUtils.h"

namespace cq {

const QString kForbiddenNameChars = QStringLiteral("\\/:*?\"<>|");
const QString kForbiddenPathChars = QStringLiteral("/:*?\"<>|");

QString ToSentenceCase(const QString &s) { return {}; }
QString ToWordCase(const QString &s, const QString &delimiters) { return {}; }
int PosCS(const QString &sub, const QString &s, int start) { return 0; }
int PosCI(const QString &sub, const QString &s, int start) { return 0; }
int LastPosCI(const QString &sub, const QString &s, int last) { return 0; }
int CountCI(const QString &sub, const QString &s) { return 0; }
int PosOfNthCI(const QString &sub, const QString &s, int n) { return 0; }
QString ReplaceAllCS(const QString &s, const QString &find, const QString &repl) { return {}; }
QString ReplaceAllCI(const QString &s, const QString &find, const QString &repl) { return {}; }
void DeleteAt(QString &s, int index, int count) {  }
QString CutAt(QString &s, int index, int count) { return {}; }
QString CopyFromTo(const QString &s, int from, int to) { return {}; }
void KeepOnlyChars(QString &s, const QString &set) {  }
bool IsBlankChar(QChar c) { return false; }
QString TrimBlanks(const QString &s) { return {}; }
QString TrimChar(const QString &s, QChar c) { return {}; }
QString TrimCharLeft(const QString &s, QChar c) { return {}; }
QString TrimCharRight(const QString &s, QChar c) { return {}; }
QString TrimSetBoth(const QString &s, const QString &set) { return {}; }
QString TrimSetLeft(const QString &s, const QString &set) { return {}; }
bool IsValidName(const QString &s) { return false; }
bool IsValidPath(const QString &s) { return false; }
QString ReplaceInvalidNameChars(const QString &s, const QString &repl) { return {}; }
QString ReplaceInvalidPathChars(const QString &s, const QString &repl) { return {}; }
QString ExtractExt(const QString &name) { return {}; }
bool SameNameParts(const QString &name1, const QString &name2, bool withExt) { return false; }
QString LastPathParts(const QString &path, bool two) { return {}; }
QString CopyName(const QString &file) { return {}; }
QString NumberedName(const QString &file) { return {}; }
bool IsCdFileSystem(const QString &path) { return false; }
bool CopyOrMoveFile(const QString &src, const QString &dst, bool move) { return false; }
bool DeleteToRecycleBin(const QString &path, bool toBin) { return false; }
void RemoveEmptyFolders(const QString &folder) {  }
int Percent(qint64 total, qint64 part) { return 0; }
QString SecondsToMinSec(double seconds) { return {}; }
QString FloatToCommaText(double value, int decimals) { return {}; }
QString CleanTagText(const QString &s) { return {}; }

} // namespace cq
