// Changes of a file that keeps its length: only a change that lies inside one
// aligned 4096-byte block is written in place (a killed process leaves all
// or nothing of it); a larger one rewrites the file through a temporary.
// Either way the file ends up with exactly the patched bytes.

#include "TagTestSupport.h"

#include "tags/StreamIO.h"
#include "tags/TagFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

#include <sys/stat.h>

using namespace cq;
using tagtest::ReadAll;
using tagtest::WriteAll;

namespace {

ino_t Inode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

// A patch at pos: the file's own bytes there, with [from, to) of them
// changed (relative to pos).
FilePatch Changed(const QByteArray &file, qint64 pos, int size, int from, int to)
{
    QByteArray bytes = file.mid(pos, size);
    for (int i = from; i < to; ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    return {pos, bytes};
}

struct PatchCase
{
    const char *what;
    int fileSize;
    // {pos, size, first changed, end of changed} for each patch
    QList<std::array<int, 4>> patches;
    bool inPlace;
};

class InterruptedWritePatch : public ::testing::Test
{
protected:
    QString Path() const { return QDir(m_dir.path()).filePath(QStringLiteral("song.flac")); }
    QTemporaryDir m_dir;
};

TEST_F(InterruptedWritePatch, SmallChangesInPlaceLargeOnesThroughATemporary)
{
    const PatchCase cases[] = {
        {"a change inside one block", 20000, {{100, 50, 0, 50}}, true},
        {"two bytes across a block border", 20000, {{4095, 2, 0, 2}}, false},
        {"a long patch whose change is short", 20000, {{0, 12000, 5000, 5010}}, true},
        {"a long patch that changes across blocks", 20000, {{0, 12000, 100, 11000}}, false},
        {"head and tail in one block", 3000, {{0, 10, 0, 10}, {2900, 100, 0, 100}}, true},
        {"head and tail in different blocks", 20000, {{0, 10, 0, 10}, {19872, 128, 0, 3}}, false},
        {"a patch that changes nothing", 20000, {{8000, 9000, 0, 0}}, true},
        {"a change that ends at a block end", 20000, {{8000, 192, 0, 192}}, true},
    };
    for (const PatchCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray original = Pattern(c.fileSize);
        WriteAll(Path(), original);
        QByteArray expected = original;
        QList<FilePatch> patches;
        for (const auto &p : c.patches) {
            patches << Changed(original, p[0], p[1], p[2], p[3]);
            expected.replace(p[0], p[1], patches.back().bytes);
        }
        const ino_t before = Inode(Path());
        ASSERT_TRUE(PatchFile(Path(), patches));
        EXPECT_EQ(ReadAll(Path()), expected);
        EXPECT_EQ(Inode(Path()) == before, c.inPlace);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList {"song.flac"});
    }
}

TEST_F(InterruptedWritePatch, OverwriteInPlaceKeepsTheLengthAndTheOriginalOnFailure)
{
    const QByteArray original = Pattern(10000);
    WriteAll(Path(), original);
    // Past the end: refused, nothing written.
    EXPECT_FALSE(OverwriteInPlace(Path(), 9990, QByteArray(20, 'x')));
    EXPECT_FALSE(OverwriteInPlace(Path(), -1, QByteArray(2, 'x')));
    EXPECT_EQ(ReadAll(Path()), original);

    // A large change: written whole through a temporary, the length kept.
    QByteArray expected = original;
    expected.replace(1000, 6000, QByteArray(6000, 'y'));
    ASSERT_TRUE(OverwriteInPlace(Path(), 1000, QByteArray(6000, 'y')));
    EXPECT_EQ(ReadAll(Path()), expected);

    // A file of the temporary's name is never overwritten: the large change
    // is refused then, while a small one needs no temporary.
    WriteAll(Path() + QLatin1Char('~'), "mine");
    EXPECT_FALSE(OverwriteInPlace(Path(), 1000, QByteArray(6000, 'z')));
    EXPECT_EQ(ReadAll(Path()), expected);
    ASSERT_TRUE(OverwriteInPlace(Path(), 1000, QByteArray(10, 'z')));
    expected.replace(1000, 10, QByteArray(10, 'z'));
    EXPECT_EQ(ReadAll(Path()), expected);
    EXPECT_EQ(ReadAll(Path() + QLatin1Char('~')), QByteArray("mine"));

    EXPECT_FALSE(PatchFile(QDir(m_dir.path()).filePath(QStringLiteral("gone.flac")), {{0, "x"}}));
}

} // namespace
