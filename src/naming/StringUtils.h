#pragma once
// Small text, name and folder operations shared by the whole main program.
// Text is held as QString; positions are 1-based and a failed search gives 0.
// Letter case goes only through the fixed table of CaseTable (Latin a-z and the
// Cyrillic letters of Windows-1251), never through the locale.
// Text operations on names and paths (LastPathParts, the name checks) use the
// program's notation, where the backslash separates folder levels on every
// platform; the file-system operations take native paths, as the Path cells
// hold them. platform/NativePath.h converts between the two.

#include <QString>
#include <QStringList>

namespace cq {

// --- letter case (CaseTable.cpp) ---
QChar UpperChar(QChar c);
QChar LowerChar(QChar c);
bool EqualCharCI(QChar a, QChar b);
// Case-blind three-way comparison through the case table (for sorted lists):
// -1, 0 or 1, by the upper-case forms' character codes, a shorter prefix first.
int CompareCI(const QString &a, const QString &b);

bool EqualCS(const QString &a, const QString &b);
bool EqualCI(const QString &a, const QString &b);
QString ToUpper(const QString &s);
QString ToLower(const QString &s);
QString ToSentenceCase(const QString &s);
QString ToWordCase(const QString &s, const QString &delimiters);

// --- search and count ---
int PosCS(const QString &sub, const QString &s, int start = 1);
int PosCI(const QString &sub, const QString &s, int start = 1);
int LastPosCI(const QString &sub, const QString &s, int last);
int CountCI(const QString &sub, const QString &s);
int PosOfNthCI(const QString &sub, const QString &s, int n);

// --- replacement and editing ---
QString ReplaceAllCS(const QString &s, const QString &find, const QString &repl);
QString ReplaceAllCI(const QString &s, const QString &find, const QString &repl);
void DeleteAt(QString &s, int index, int count);
QString CutAt(QString &s, int index, int count);
QString CopyFromTo(const QString &s, int from, int to);
void KeepOnlyChars(QString &s, const QString &set);

// --- trimming ---
bool IsBlankChar(QChar c); // code 32 or less
QString TrimBlanks(const QString &s);
QString TrimChar(const QString &s, QChar c);
QString TrimCharLeft(const QString &s, QChar c);
QString TrimCharRight(const QString &s, QChar c);
QString TrimSetBoth(const QString &s, const QString &set);
QString TrimSetLeft(const QString &s, const QString &set);

// --- file and folder names (program notation; CopyName and NumberedName
//     look at the disk and take native paths) ---
extern const QString kForbiddenNameChars; // \ / : * ? " < > |
extern const QString kForbiddenPathChars; //   / : * ? " < > |
bool IsValidName(const QString &s);
bool IsValidPath(const QString &s);
QString ReplaceInvalidNameChars(const QString &s, const QString &repl);
QString ReplaceInvalidPathChars(const QString &s, const QString &repl);
QString ExtractExt(const QString &name); // from the last dot, dot included
bool SameNameParts(const QString &name1, const QString &name2, bool withExt);
// The folder's own name, or with two its parent's name and its own; '/'
// separates levels as the backslash does, so native POSIX paths work too.
QString LastPathParts(const QString &path, bool two);
QString CopyName(const QString &file);
QString NumberedName(const QString &file);

// --- files, folders and volumes (native paths) ---
// No operation here enters a symbolic link to a folder: RemoveEmptyFolders
// and DeleteToRecycleBin treat such a link as an entry of its own and leave
// what it leads to alone. CopyOrMoveFile moves without ever replacing dst
// (across file systems by copy and removal) and copies replacing dst in one
// step.
bool IsCdFileSystem(const QString &path);
bool CopyOrMoveFile(const QString &src, const QString &dst, bool move);
bool DeleteToRecycleBin(const QString &path, bool toBin);
void RemoveEmptyFolders(const QString &folder);

// --- numbers ---
int Percent(qint64 total, qint64 part);
QString SecondsToMinSec(double seconds);
QString FloatToCommaText(double value, int decimals);
QString CleanTagText(const QString &s);

} // namespace cq
