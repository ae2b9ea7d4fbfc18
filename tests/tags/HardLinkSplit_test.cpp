// A change of a file that has a second name (a hard link) outside the start
// folder: every helper that changes a file's bytes or its mode gives the name
// inside a file of its own and notes the split, and the name outside keeps
// its bytes and its mode, through the change and through the run's undo. A
// file with one name is still changed in place.

#include "TagDifferential.h"
#include "TagTestSupport.h"

#include "fileops/RunJournal.h"
#include "platform/AtomicFile.h"
#include "platform/ChangeJournal.h"
#include "platform/FileAttributes.h"
#include "platform/HardLinks.h"
#include "platform/TreeAnchor.h"
#include "tags/TagFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace cq;
using tagtest::ReadAll;
using tagtest::WriteAll;

namespace {

struct FileState
{
    QByteArray bytes;
    unsigned mode = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    qint64 modifiedNs = 0;
};

// Stats the path first and, if that fails, returns the zeroed default, so a missing file never
// matches a real snapshot. The mode is masked to 07777, which keeps the permission, setuid, setgid
// and sticky bits and drops the file-type bits. The time is folded into nanoseconds: 2 s and 5 ns
// become 2000000005.
FileState StateOf(const QString &path)
{
    FileState state;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return state;
    state.bytes = ReadAll(path);
    state.mode = st.st_mode & 07777;
    state.inode = st.st_ino;
    state.links = st.st_nlink;
    state.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return state;
}

// Builds 10000 bytes of a repeating pattern, byte i being i * 7 cut to a char. At i = 40 that is
// 280, stored as 24, so neighbouring bytes differ and a shifted or lost block shows in a compare.
QByteArray Audio()
{
    QByteArray bytes(10000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    return bytes;
}

TEST(HardLinkSplit, EveryChangeGivesTheNameItsOwnFileAndTheOtherNameKeepsBytesAndMode)
{
    // The head plus the audio make 10004 bytes. Four of them are the "HEAD" that the splice case
    // replaces with a longer one.
    const QByteArray old = "HEAD" + Audio();
    struct Case
    {
        const char *name;
        unsigned mode; // of the file before the change
        std::function<bool(const QString &)> change;
        QByteArray expected; // the bytes inside after it
        unsigned expectedMode;
    };
    // Both read-only cases expect 0644 inside afterwards. The attribute reset expects the old
    // bytes, because only its mode changes.
    const Case cases[] = {
        {"patched in one block", 0644,
         [](const QString &p) {
             // The patch swaps two bytes at offset 10 and keeps the length, matching the expected
             // replace(10, 2, "xy").
             return PatchFile(p, {{10, "xy"}});
         },
         QByteArray(old).replace(10, 2, "xy"), 0644},
        {"spliced longer", 0640,
         [](const QString &p) {
             // The splice replaces the four bytes at offset 0 with a longer head, so the file
             // inside grows.
             return SpliceFile(p, {{0, 4, "A LONGER HEAD"}});
         },
         "A LONGER HEAD" + Audio(), 0640},
        {"read-only, made writable and replaced", 0444,
         [&old](const QString &p) { return ReplaceFileContent(p, "NEW", 4, old.size(), "TAIL"); },
         "NEW" + Audio() + "TAIL", 0644},
        {"rewritten whole", 0600,
         [](const QString &p) { return WriteFileAtomically(p, "another file"); }, "another file",
         0600},
        {"read-only attribute reset", 0444, [](const QString &p) { return ResetToArchiveOnly(p); },
         old, 0644},
    };
    // Each case gets a fresh temporary folder, so no link, journal or split note carries over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        // Only the Music folder is anchored below. The name under outside lies beyond it.
        const QString inside = tmp.path() + "/Music/a.flac";
        const QString outside = tmp.path() + "/outside/a.flac";
        const QString journals = tmp.path() + "/journal";
        QDir().mkpath(tmp.path() + "/Music");
        QDir().mkpath(tmp.path() + "/outside");
        WriteAll(outside, old);
        // The mode is set before linking. Both names then share one inode, so the name inside
        // starts with this mode too.
        ASSERT_EQ(::chmod(QFile::encodeName(outside).constData(), c.mode), 0);
        // After this the file has two names and a link count of 2.
        ASSERT_EQ(
            ::link(QFile::encodeName(outside).constData(), QFile::encodeName(inside).constData()),
            0);
        const FileState before = StateOf(outside);
        // Takes any note left from before, so the checks after the change see only this change's
        // split.
        TakeHardLinkSplit(inside);
        {
            // The anchor and journal scopes end with this block, so the checks and the undo below
            // run after they are gone.
            const AnchorScope anchor(tmp.path() + "/Music");
            RunJournal journal(QStringLiteral("tag"), tmp.path() + "/Music", 0, journals);
            const JournalScope scope(&journal);
            ASSERT_TRUE(c.change(inside));
        }
        // The outside name must keep its inode, bytes, mode and time, and drop to one link, since
        // the inside name now has a file of its own.
        const FileState kept = StateOf(outside);
        EXPECT_EQ(kept.bytes, before.bytes);
        EXPECT_EQ(kept.mode, before.mode);
        EXPECT_EQ(kept.inode, before.inode);
        EXPECT_EQ(kept.modifiedNs, before.modifiedNs);
        EXPECT_EQ(kept.links, 1u);
        const FileState changed = StateOf(inside);
        EXPECT_EQ(changed.bytes, c.expected);
        EXPECT_EQ(changed.mode, c.expectedMode);
        EXPECT_EQ(changed.links, 1u);
        // Only the attribute reset leaves the bytes as they were. For it the inside file must also
        // keep the original modification time.
        if (c.expected == old) {
            EXPECT_EQ(changed.modifiedNs, before.modifiedNs) << "a mode change keeps the time";
        }
        // The change noted the split. Taking the note a second time must return false.
        EXPECT_TRUE(TakeHardLinkSplit(inside));
        EXPECT_FALSE(TakeHardLinkSplit(inside)) << "each split is told once";

        // Undoing the newest run under the journals folder is expected to return an empty string.
        // The inside name must then be back to the original bytes and mode, and the outside name
        // unchanged.
        EXPECT_EQ(difftest::UndoNewestRun(journals), QString());
        const FileState undone = StateOf(inside);
        EXPECT_EQ(undone.bytes, before.bytes);
        EXPECT_EQ(undone.mode, before.mode);
        EXPECT_EQ(StateOf(outside).bytes, before.bytes);
        EXPECT_EQ(StateOf(outside).mode, before.mode);
    }
}

// A file with a single name is reset from 0444 and then patched. An unchanged inode proves both
// ran in place, the mode ends at 0644, and no split is noted.
TEST(HardLinkSplit, AFileWithOneNameIsStillChangedInPlace)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/a.flac";
    WriteAll(path, "HEAD" + Audio());
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const ino_t inode = StateOf(path).inode;
    TakeHardLinkSplit(path);
    ASSERT_TRUE(ResetToArchiveOnly(path));
    ASSERT_TRUE(PatchFile(path, {{10, "xy"}}));
    EXPECT_EQ(StateOf(path).inode, inode);
    EXPECT_EQ(StateOf(path).mode, 0644u);
    EXPECT_FALSE(TakeHardLinkSplit(path));
}

} // namespace
