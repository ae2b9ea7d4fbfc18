#pragma once
// Files and folders that are there but cannot be read: a folder its owner
// closed to us, a settings or list file without the read bit, a folder where
// a file should be. The program never takes such a path for a missing or an
// empty one in silence:
// - a file read through ReadFileIfPresent tells its caller why it could not
//   be read, so that the caller names it instead of going on with defaults;
// - a folder a listing could not read is noted here by the listing itself
//   (FolderListing.h); whoever ends the operation takes the notes and names
//   every folder to the user (OperationFrame.h), and the run counts as failed.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace cq {

struct UnreadablePath
{
    QString path;   // native
    QString reason; // the system's text ("Permission denied"), or why it is no file
};

// The whole file. nullopt when it is missing (a link that leads nowhere
// counts as missing; *reason is then left empty) and when it is there but
// cannot be read: no permission, a folder or a device in its place, a read
// error (*reason then says why).
std::optional<QByteArray> ReadFileIfPresent(const QString &nativePath, QString *reason);

// Notes a folder that is there but could not be listed. Notes of one path are
// kept once. Safe from any thread.
void NoteUnreadableFolder(const QString &nativePath, const QString &reason);
// The notes made since the last call, sorted by path; the notes are cleared.
QList<UnreadablePath> TakeUnreadableFolders();

// One folder as the console names it: "cannot read folder PATH: REASON".
QString UnreadableFolderLine(const UnreadablePath &folder);
// The window's one message for them: how many, then each path with its
// reason, at most a few spelled out and the rest counted. Empty for none.
QString UnreadableFoldersText(const QList<UnreadablePath> &folders);
// lead, then each file on a line of its own as "\"PATH\": REASON": the
// window's message for settings or list files it could not read.
QString UnreadableFilesText(const QString &lead, const QList<UnreadablePath> &files);

} // namespace cq
