#pragma once
// Names the program cannot read: folder entries whose bytes are not valid
// UTF-8 (Windows-1251 names from an old archive, say). Such a name turns into
// replacement characters when decoded, so no path built from it leads back to
// the entry, and two such names may even decode alike. The listings of this
// layer therefore leave them out and note each one here; whoever ends a run
// takes the notes and tells the user once. Nothing is ever done to such an
// entry, and a folder that holds one is never moved, so it is never split.
//
// Names on Windows are UTF-16 and always readable; these functions then find
// nothing.

#include <QByteArray>
#include <QList>
#include <QString>

namespace cq {

// The raw bytes of a name (or path) do not survive decoding and encoding
// again: they are not valid UTF-8.
bool IsUnreadableName(const QByteArray &rawName);

// The program's own spelling of raw path bytes: valid UTF-8 runs as text,
// every other byte as "\xNN" (two capital hex digits).
QString SpelledRawPath(const QByteArray &rawPath);

// Notes the raw full path of an entry left out of a listing. Notes of one
// path are kept once. Safe from any thread.
void NoteUnreadableName(const QByteArray &rawPath);
// The notes made since the last call, sorted by their bytes; the notes are
// cleared.
QList<QByteArray> TakeUnreadableNames();

// The folder (native path) or anything below it, links never entered, holds
// an entry whose name cannot be read. Every such entry found is noted. A
// folder that cannot be read counts as holding none.
bool HoldsUnreadableName(const QString &nativeFolder);

// The text that tells the user about the notes: how many and where, at most
// a few paths spelled out, the rest counted. Empty for no paths.
QString UnreadableNamesText(const QList<QByteArray> &rawPaths);
// The text that refuses a start folder whose bytes are not valid UTF-8.
QString UnreadableStartFolderText(const QByteArray &rawPath);

} // namespace cq
