// Paths as bytes: names that are not UTF-8 go through the tester and come
// back as the same bytes, shown with "\xNN"; folders list every entry with
// its kind, and the stream opens regular files only.

#include "CStream.h"
#include "FilePaths.h"
#include "Fixtures.h"
#include "textformat/Tsv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace tonvik;

namespace {

#if !defined(_WIN32)

TEST(FilePathsTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    struct Case
    {
        QByteArray bytes;
        QString shown;
        QString field; // as a TSV cell
    } cases[] = {
        {"/music/a.flac", "/music/a.flac", "/music/a.flac"},
        {"/m/\xd0\x91\xd0\xb0\xd1\x85 \xf0\x9f\x8e\xb5", "/m/Бах 🎵", "/m/Бах 🎵"},
        // Windows-1251 "Проба".
        {"/m/\xcf\xf0\xee\xe1\xe0/x.flac", "/m/\\xCF\\xF0\\xEE\\xE1\\xE0/x.flac",
         "/m/\\xCF\\xF0\\xEE\\xE1\\xE0/x.flac"},
        // A sequence cut short, an overlong form, an encoded surrogate, a
        // code point past U+10FFFF, a lone continuation byte.
        {"a\xd0", "a\\xD0", "a\\xD0"},
        {"\xc0\xaf", "\\xC0\\xAF", "\\xC0\\xAF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80"},
        {"\x80\xd0\x91", "\\x80Б", "\\x80Б"},
        // The TSV cell escapes its own characters besides.
        {"a\\b\t\xff", "a\\b\t\\xFF", "a\\\\b\\t\\xFF"},
    };
    for (const Case &c : cases) {
        const QString path = PathFromNative(c.bytes);
        EXPECT_EQ(NativePath(path), c.bytes) << c.bytes.toStdString();
        EXPECT_EQ(ShownPath(path), c.shown) << c.bytes.toStdString();
        EXPECT_EQ(tsv::EscapedField(path), c.field) << c.bytes.toStdString();
        EXPECT_EQ(tsv::UnescapedField(c.field), path) << c.bytes.toStdString();
    }
}

TEST(FilePathsTest, FolderListsEveryEntryWithItsKind)
{
    const QString dir = fixtures::ScratchDir("kinds");
    const QByteArray native = NativePath(dir);
    const QByteArray odd = native + "/\xcf\xf0\xee\xe1\xe0.flac";
    const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    ASSERT_EQ(::mkfifo((native + "/pipe.flac").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir + "/nothing-here", dir + "/dangling.flac"));
    QDir().mkpath(dir + "/sub");
    ASSERT_TRUE(QFile::link(dir + "/sub", dir + "/linked"));

    std::vector<FolderEntry> entries = ListFolder(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    struct Expected
    {
        QString name;
        FileKind kind;
        bool link;
    } expected[] = {
        {"dangling.flac", FileKind::Other, true},
        {"linked", FileKind::Folder, true},
        {"pipe.flac", FileKind::Other, false},
        {"sub", FileKind::Folder, false},
        {PathFromNative("\xcf\xf0\xee\xe1\xe0.flac"), FileKind::File, false},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].path, dir + "/" + expected[i].name);
        EXPECT_EQ(entries[i].kind, expected[i].kind) << entries[i].name.toStdString();
        EXPECT_EQ(entries[i].link, expected[i].link) << entries[i].name.toStdString();
    }
    EXPECT_EQ(KindOf(dir + "/missing"), FileKind::Missing);
    bool readable = false;
    EXPECT_EQ(ListFolder(dir, &readable).size(), std::size(expected));
    EXPECT_TRUE(readable);
    EXPECT_TRUE(ListFolder(dir + "/missing", &readable).empty());
    EXPECT_FALSE(readable);

    // The stream opens the odd name by its bytes, and never the FIFO: opening
    // one for reading would wait here for a writer.
    CStream stream;
    ASSERT_TRUE(stream.Open(PathFromNative(odd)));
    char buf[3];
    EXPECT_EQ(stream.Read(buf, 3), 3);
    EXPECT_FALSE(stream.Open(dir + "/pipe.flac"));
    EXPECT_FALSE(stream.Open(dir + "/dangling.flac"));
    EXPECT_FALSE(stream.Open(dir + "/sub"));
}

TEST(FilePathsTest, RelativePathsBecomeAbsoluteAndClean)
{
    const QString here = AbsolutePath(".");
    EXPECT_EQ(here, QDir::currentPath());
    EXPECT_EQ(AbsolutePath("a/./b/../c.flac"), here + "/a/c.flac");
    EXPECT_EQ(AbsolutePath("/x//y/"), "/x/y");
}

#endif

} // namespace
