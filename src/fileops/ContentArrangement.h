#pragma once
// Content arrangement: moving the covers, lyrics and other data files of every
// album under the start folder into fixed sub-folders of the album (or up into
// the album folder itself when the kind's folder name is empty). Files are
// only ever moved, never overwritten: a name already taken at the destination
// gets a free "Копия " name.

#include "core/Operation.h"

#include <QString>
#include <QStringList>

#include <array>

namespace cq {

class Frontend;
class OperationState;

// The three kinds, in the order they are handled.
enum class ArrangeKind { Covers = 0, Lyrics = 1, Data = 2 };
inline constexpr int kArrangeKindCount = 3;

struct ArrangeKindOptions
{
    bool on = false;
    QStringList masks;  // wildcard masks of the kind's files
    QString folderName; // backslash notation; empty or blank: the album folder itself
};

struct ArrangeOptions
{
    QString startFolder;                                     // the start folder box's text
    std::array<ArrangeKindOptions, kArrangeKindCount> kinds; // indexed by ArrangeKind
    const ArrangeKindOptions &Kind(ArrangeKind k) const { return kinds[std::size_t(k)]; }
    ArrangeKindOptions &Kind(ArrangeKind k) { return kinds[std::size_t(k)]; }
};

// The masks that make a folder an album for this command (the scans' audio
// masks without "*.cue").
QStringList ArrangeAlbumMasks(); // *.ape *.wav *.flac *.mp3 *.mpc *.wma *.wv *.ogg

// The folders under startFolder (native) that directly hold at least one file
// matching ArrangeAlbumMasks, sorted case-insensitively; folders whose paths
// differ only in letter case count once.
QStringList ArrangeAlbumFolders(const QString &startFolder);

// A kind's folder name keeps its files beneath the album: empty or blank (the
// album folder itself), or levels joined by "\" (or "/") none of which is
// empty, "." or "..", made of dots and blanks only (Windows reads such a level
// as one of those), or holds a drive colon or NUL. So neither a leading
// separator nor a drive nor a way up passes.
bool IsFolderNameBeneathAlbum(const QString &folderName);

// A text file of an audio checker's report (".txt" whose text holds
// "auCDtect" in any letter case): it stays in the album root.
bool IsAuCDtectReport(const QString &nativePath);

// Every move of a run, in order: a file (native) and the name it got, or
// with planOnly the name it would get. With planOnly nothing changes on disk
// (no folder made, no file moved, no attribute reset, no folder removed) and
// the command asks no question.
struct ArrangeMove
{
    QString from;
    QString to;
    bool moved = false; // false: planned only, or the move failed
};
struct ArrangeRecord
{
    bool planOnly = false;
    QList<ArrangeMove> moves;
};

// Arranges one album folder (native): every kind that is on, in order, then
// the emptied sub-folders are removed. A folder that cannot be made or a file
// that cannot be moved is passed over. Returns true.
bool ArrangeAlbum(const QString &albumFolder, const ArrangeOptions &options,
                  ArrangeRecord *record = nullptr);

// What in the options keeps the command from running: no kind switched on,
// or the folder name of kind (the first kind that is on and at fault) holds
// a forbidden character or leads out of the album (a level "..", "." or
// empty, a leading separator, a drive).
struct ArrangeFault
{
    enum Fault { None, NoKinds, ForbiddenCharacter, OutsideAlbum };
    Fault fault = None;
    ArrangeKind kind = ArrangeKind::Covers;
};
ArrangeFault ArrangeOptionsFault(const ArrangeOptions &options);

// The command: checks (Refused: CD volume, no start folder, or a fault of
// the options, each with its message), question (Declined), then
// ArrangeAlbum for every album folder with the progress window, and a
// summary when at least one album was arranged. done counts the albums
// arranged; NothingToDo when no album was found.
Outcome ArrangeAllAlbums(OperationContext &context, const ArrangeOptions &options,
                         ArrangeRecord *record = nullptr);

// The settings tab the window opens for a fault of the options.
inline QString ArrangeSettingsTab()
{
    return QStringLiteral("Обложки / Лирика");
}

} // namespace cq
