// Which volume holds a path: the mount table is read with its escapes and
// the longest mount point wins.

#include "PlatformTestSupport.h"
#include "platform/Volume.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;

namespace {

// The eight lines: seven well-formed mount lines and one "broken line" that has no fields. The
// "\040" in the My Disc line is the mount table's octal escape for a space. The line with id 44
// mounts a second file system on /media/cd, which already has an entry.
const char kMountInfo[]
    = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 0:25 / /proc rw - proc proc rw\n"
      "40 22 11:0 / /media/cdrom ro,relatime shared:5 - iso9660 /dev/sr0 ro\n"
      "41 22 8:17 / /media/My\\040Disc ro - udf /dev/sr1 ro\n"
      "42 22 8:33 / /media/cd rw - vfat /dev/sdc1 rw\n"
      "43 22 8:34 / /media/cdrom/inner rw master:3 - ext4 /dev/sdc2 rw\n"
      "44 22 8:35 / /media/cd rw - iso9660 /dev/sr2 ro\n" // mounted over /media/cd later
      "broken line\n";

TEST(Volume, ParsesTheMountTable)
{
    const QList<MountEntry> mounts = ParseMountInfo(kMountInfo);
    // Seven entries, not eight: the broken line is dropped instead of being kept as an empty
    // entry.
    ASSERT_EQ(mounts.size(), 7);
    EXPECT_EQ(mounts[2].mountPoint, QStringLiteral("/media/cdrom"));
    EXPECT_EQ(mounts[2].fsType, QStringLiteral("iso9660"));
    EXPECT_EQ(mounts[3].mountPoint, QStringLiteral("/media/My Disc"));
    EXPECT_EQ(mounts[3].fsType, QStringLiteral("udf"));
    // Entry 5 (/media/cdrom/inner) has the optional field "master:3" before the " - " separator,
    // and its type is still read after that separator.
    EXPECT_EQ(mounts[5].fsType, QStringLiteral("ext4")); // optional fields skipped
}

TEST(Volume, LongestMountPointHoldsThePath)
{
    const QList<MountEntry> mounts = ParseMountInfo(kMountInfo);
    struct Case
    {
        const char *path;
        const char *type;
    };
    // Worked cases: "/media/cdrom2/x" starts with the text "/media/cdrom" but not with that
    // folder, so only "/" holds it and the type is ext4. "/media/cd/a" matches two entries of the
    // same length, and the later one (iso9660) is the one returned.
    const Case cases[] = {
        {"/media/cdrom/Album/01.flac", "iso9660"},
        {"/media/cdrom", "iso9660"},
        {"/media/cdrom2/x", "ext4"}, // a prefix of the name is no parent
        {"/media/cdrom/inner/a", "ext4"},
        {"/media/My Disc/a", "udf"},
        {"/media/cd/a", "iso9660"}, // the later mount shadows the earlier
        {"/home/u", "ext4"},
    };
    for (const Case &c : cases) {
        const MountEntry *m = FindMount(mounts, QString::fromUtf8(c.path));
        ASSERT_NE(m, nullptr) << c.path;
        EXPECT_EQ(m->fsType, QString::fromUtf8(c.type)) << c.path;
    }
    // A relative path has no mount point as a prefix, not even "/", so the result is null.
    EXPECT_EQ(FindMount(mounts, QStringLiteral("relative/path")), nullptr);
}

TEST(Volume, RealPathsOfThisMachine)
{
    QTemporaryDir tmp;
    MountEntry e;
    // This reads the mount table of the running machine, and a freshly made temporary folder lies
    // on some mount.
    ASSERT_TRUE(MountOf(tmp.path(), &e));
    EXPECT_FALSE(e.fsType.isEmpty());
    EXPECT_FALSE(IsCdVolume(tmp.path()));
    // A path that does not exist yet, and an empty path, both give false instead of failing.
    EXPECT_FALSE(IsCdVolume(tmp.path() + QStringLiteral("/not/yet/there")));
    EXPECT_FALSE(IsCdVolume(QString()));
}

} // namespace
