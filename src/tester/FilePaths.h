#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace tonvik {

// File names on POSIX systems are bytes, and not every name is valid UTF-8
// (a folder named by an old Windows program in Windows-1251, say). The
// tester carries every path as a QString all the same: valid UTF-8 is
// decoded, and each byte that is no part of a valid sequence becomes the
// lone surrogate U+DC00 + byte (U+DC80 to U+DCFF), which no decoded text
// holds. NativePath gives the very same bytes back, so such a file is found,
// opened and reported by its own name. On Windows names are UTF-16 already
// and the two only convert between UTF-8 and UTF-16.
QString PathFromNative(const QByteArray &bytes);
QByteArray NativePath(const QString &path);

// The program's arguments as paths (see PathFromNative), without the
// program's name.
QStringList PathArguments(int argc, char **argv);

// The path for people: each byte kept from a name that is not UTF-8 as
// "\xNN" (two capital hex digits); any other lone surrogate (a Windows name
// may hold one) as "\uXXXX". Everything else stays as it is. A cell of a
// TSV report writes them alike, by the same rule (textformat/Tsv.h), so a
// reader that undoes its escapes byte by byte gets the name's bytes exactly.
QString ShownPath(const QString &path);

enum class FileKind {
    Missing, // nothing, not even a link
    Folder,  // a folder, or a link to one
    File,    // a regular file, or a link to one
    Other,   // what no decoder may open: a FIFO, socket, device or dangling link
};

// What the path names, links followed.
FileKind KindOf(const QString &path);

struct FolderEntry
{
    QString path; // the folder's path, a separator and the entry's name
    QString name;
    FileKind kind = FileKind::Missing;
    bool link = false; // a symbolic link
};

// The entries of a folder in the file system's order, "." and ".." left
// out. When the folder cannot be opened or its listing breaks off, readable
// (if given) becomes false and the list holds what was read before.
std::vector<FolderEntry> ListFolder(const QString &folder, bool *readable = nullptr);

// The path made absolute against the working folder, with "." and ".."
// parts taken out.
QString AbsolutePath(const QString &path);

} // namespace tonvik
