// Moving to the freedesktop trash: the item and a valid .trashinfo record,
// name clashes in the trash keep both items.

#include "PlatformTestSupport.h"
#include "platform/Trash.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace cq;
using namespace cq::test;

namespace {

class Trash : public TempDirTest
{
protected:
    void SetUp() override
    {
        m_saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", P(QStringLiteral("data")).toLocal8Bit());
    }
    void TearDown() override
    {
        if (m_saved.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_saved);
    }
    QString TrashDir() const { return P(QStringLiteral("data/Trash")); }

    // Path and DeletionDate of a record, after checking its form.
    void ReadRecord(const QString &name, QString *path, QDateTime *date)
    {
        const QByteArray text = FileBytes(TrashDir() + QStringLiteral("/info/") + name
                                          + QStringLiteral(".trashinfo"));
        const QList<QByteArray> lines = text.split('\n');
        ASSERT_GE(lines.size(), 3) << text.constData();
        EXPECT_EQ(lines[0], QByteArray("[Trash Info]"));
        ASSERT_TRUE(lines[1].startsWith("Path="));
        ASSERT_TRUE(lines[2].startsWith("DeletionDate="));
        const QByteArray encoded = lines[1].mid(5);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9%/._~-]+$"))
                        .match(QString::fromLatin1(encoded))
                        .hasMatch())
            << encoded.constData();
        *path = QFile::decodeName(QByteArray::fromPercentEncoding(encoded));
        *date = QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)),
                                      QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }

    QByteArray m_saved;
};

TEST_F(Trash, FileGoesToTheTrashWithAValidRecord)
{
    const QString file = P(QStringLiteral("Музыка/A & B [live] 100%.mp3"));
    ASSERT_TRUE(PutFile(file, "audio"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    QString error;
    ASSERT_TRUE(MoveToTrash(file, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    const QString name = QStringLiteral("A & B [live] 100%.mp3");
    EXPECT_EQ(FileBytes(TrashDir() + QStringLiteral("/files/") + name), QByteArray("audio"));

    QString path;
    QDateTime date;
    ReadRecord(name, &path, &date);
    EXPECT_EQ(path,
              QFileInfo(file).absoluteFilePath().replace(
                  m_tmp.path(), QFileInfo(m_tmp.path()).canonicalFilePath()));
    ASSERT_TRUE(date.isValid());
    EXPECT_GE(date, before);
    EXPECT_LE(date, QDateTime::currentDateTime().addSecs(2));
}

TEST_F(Trash, ANameClashInTheTrashKeepsBoth)
{
    ASSERT_TRUE(PutFile(P(QStringLiteral("one/cover.jpg")), "first"));
    ASSERT_TRUE(PutFile(P(QStringLiteral("two/cover.jpg")), "second"));
    ASSERT_TRUE(MoveToTrash(P(QStringLiteral("one/cover.jpg"))));
    ASSERT_TRUE(MoveToTrash(P(QStringLiteral("two/cover.jpg"))));

    const QStringList files = QDir(TrashDir() + QStringLiteral("/files")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 2) << files.join(QLatin1Char(',')).toStdString();
    QStringList contents, origins;
    for (const QString &name : files) {
        contents << QString::fromLatin1(FileBytes(TrashDir() + QStringLiteral("/files/") + name));
        QString path;
        QDateTime date;
        ReadRecord(name, &path, &date);
        origins << QFileInfo(path).dir().dirName() + QLatin1Char('/') + QFileInfo(path).fileName();
    }
    contents.sort();
    origins.sort();
    EXPECT_EQ(contents, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(origins,
              QStringList({QStringLiteral("one/cover.jpg"), QStringLiteral("two/cover.jpg")}));
}

TEST_F(Trash, AStaleRecordIsNotOverwritten)
{
    // A record without its file (left by another program) keeps its name.
    QDir().mkpath(TrashDir() + QStringLiteral("/files"));
    ASSERT_TRUE(
        PutFile(TrashDir() + QStringLiteral("/info/x.txt.trashinfo"), "[Trash Info]\nPath=/old\n"));
    ASSERT_TRUE(PutFile(P(QStringLiteral("x.txt")), "new"));
    ASSERT_TRUE(MoveToTrash(P(QStringLiteral("x.txt"))));
    EXPECT_EQ(FileBytes(TrashDir() + QStringLiteral("/info/x.txt.trashinfo")),
              QByteArray("[Trash Info]\nPath=/old\n"));
    EXPECT_FALSE(QFileInfo::exists(TrashDir() + QStringLiteral("/files/x.txt")));
    const QStringList files = QDir(TrashDir() + QStringLiteral("/files")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(TrashDir() + QStringLiteral("/info/") + files[0]
                                  + QStringLiteral(".trashinfo")));
}

TEST_F(Trash, FoldersAndLinksGoWhole)
{
    ASSERT_TRUE(PutFile(P(QStringLiteral("outside/keep.flac")), "keep"));
    ASSERT_TRUE(PutFile(P(QStringLiteral("album/Scans/front.jpg"))));
    ASSERT_TRUE(QFile::link(P(QStringLiteral("outside")), P(QStringLiteral("album/link"))));
    ASSERT_TRUE(MoveToTrash(P(QStringLiteral("album"))));
    EXPECT_TRUE(QFileInfo::exists(TrashDir() + QStringLiteral("/files/album/Scans/front.jpg")));
    EXPECT_TRUE(QFileInfo(TrashDir() + QStringLiteral("/files/album/link")).isSymLink());

    // A link is trashed as a link; its destination stays.
    ASSERT_TRUE(
        QFile::link(P(QStringLiteral("outside/keep.flac")), P(QStringLiteral("shortcut.flac"))));
    ASSERT_TRUE(MoveToTrash(P(QStringLiteral("shortcut.flac"))));
    EXPECT_TRUE(QFileInfo(TrashDir() + QStringLiteral("/files/shortcut.flac")).isSymLink());
    EXPECT_EQ(FileBytes(P(QStringLiteral("outside/keep.flac"))), QByteArray("keep"));

    EXPECT_FALSE(MoveToTrash(P(QStringLiteral("missing"))));
}

TEST_F(Trash, AnotherVolumeUsesItsOwnTrashWithARelativePath)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/cq-trash-XXXXXX"));
    const QString volumeTrash = QStringLiteral("/dev/shm/.Trash-%1").arg(::getuid());
    if (!other.isValid()
        || QStorageInfo(other.path()).device() == QStorageInfo(m_tmp.path()).device()
        || QStorageInfo(other.path()).rootPath() != QLatin1String("/dev/shm")
        || QFileInfo::exists(volumeTrash) || QFileInfo::exists(QStringLiteral("/dev/shm/.Trash")))
        GTEST_SKIP() << "no separate volume with an unused trash for the test";
    const QString file = other.path() + QStringLiteral("/song.ogg");
    ASSERT_TRUE(PutFile(file, "ogg"));
    const bool moved = MoveToTrash(file);
    const QByteArray record = FileBytes(volumeTrash + QStringLiteral("/info/song.ogg.trashinfo"));
    const QByteArray content = FileBytes(volumeTrash + QStringLiteral("/files/song.ogg"));
    QDir(volumeTrash).removeRecursively(); // made by this test only
    ASSERT_TRUE(moved);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(content, QByteArray("ogg"));
    EXPECT_TRUE(
        record.contains("\nPath=" + QFileInfo(other.path()).fileName().toUtf8() + "/song.ogg\n"))
        << record.constData();
    EXPECT_FALSE(QFileInfo::exists(HomeTrashFolder() + QStringLiteral("/files/song.ogg")));
}

TEST(TrashPath, PercentEncodingKeepsOnlyUnreservedBytes)
{
    EXPECT_EQ(EncodeTrashPath("/a b/c%d/Ü~x_y-z.1"), QByteArray("/a%20b/c%25d/%C3%9C~x_y-z.1"));
    EXPECT_EQ(EncodeTrashPath("/x?#[]"), QByteArray("/x%3F%23%5B%5D"));
}

} // namespace
