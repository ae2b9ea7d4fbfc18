// The search window's work without widgets: file grid values of a chosen
// match, saving the XMCD text, the album list's clipboard text.

#include "core/AlbumTable.h"
#include "core/TableLayout.h"
#include "freedb/FreeDBSearch.h"
#include "support/freedb/FreeDBTestFiles.h"
#include "platform/Codec1251.h"
#include "support/ScriptedFrontend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;
using cq::test::ScriptedFrontend;

namespace {

TCDDBAlbum VariousAlbum()
{
    return ParseCddbAlbum({"DTITLE=Band / Hits", "DYEAR=2001", "DGENRE=Pop", "TTITLE0=A / X",
                           "TTITLE1=B / Y", "TTITLE2=C / Z"});
}

TEST(FreeDBAlbumFiles, TrackRowsOfTheCurrentAlbumInTableOrder)
{
    for (const TableMode mode : {TableMode::Renamer, TableMode::Tagger}) {
        AlbumTable table;
        table.SetupColumns(mode);
        // Row 1 album of two tracks, row 4 separator, row 5 album of one track.
        table.SetRowCount(7);
        const int path = PathColumn(mode);
        const QStringList cells {"", "/m/A", "/m/A/02.flac", "/m/A/01.flac",
                                 "", "/m/B", "/m/B/b.cue"};
        for (int r = 1; r < cells.size(); ++r)
            table.SetCell(path, r, cells[r]);
        ASSERT_TRUE(table.AddNode(1, 3));
        table.MakeSeparator(4);
        ASSERT_TRUE(table.AddNode(5, 2));

        // Any row of an album gives its tracks, in table order (not sorted).
        for (const int row : {1, 2, 3})
            EXPECT_EQ(AlbumFileList(table, row), (QStringList {"/m/A/02.flac", "/m/A/01.flac"}))
                << row;
        EXPECT_EQ(AlbumFileList(table, 6), QStringList {"/m/B/b.cue"});
        // The header, a separator and rows outside the table belong to no album.
        for (const int row : {0, 4, 99, -1})
            EXPECT_TRUE(AlbumFileList(table, row).isEmpty()) << row;
    }
}

TEST(FreeDBGrid, ChosenMatchFillsTheRows)
{
    using V = FreeDBGridValues;
    // Kind tracks, "Various Artists": each row its own artist, the title
    // carries it too; rows beyond the FreeDB tracks stay empty.
    EXPECT_EQ(FreeDBGridRows(VariousAlbum(), AlbumKind::Tracks, 4),
              (std::vector<V> {{"01", "A - X", "A", "2001", "Hits", "Pop"},
                               {"02", "B - Y", "B", "2001", "Hits", "Pop"},
                               {"03", "C - Z", "C", "2001", "Hits", "Pop"},
                               {}}));
    // Kind image: the album's artist, no number or title; extra FreeDB tracks
    // have no row.
    EXPECT_EQ(FreeDBGridRows(VariousAlbum(), AlbumKind::Image, 2),
              (std::vector<V> {{"", "", "Various Artists", "2001", "Hits", "Pop"},
                               {"", "", "Various Artists", "2001", "Hits", "Pop"}}));
    const TCDDBAlbum plain = ParseCddbAlbum({"DTITLE=Band / Album", "TTITLE0=Intro"});
    EXPECT_EQ(FreeDBGridRows(plain, AlbumKind::Tracks, 1),
              (std::vector<V> {{"01", "Intro", "Band", "", "Album", ""}}));
    EXPECT_TRUE(FreeDBGridRows(plain, AlbumKind::Tracks, 0).empty());
}

class XmcdSaveTest : public ::testing::Test
{
protected:
    QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_tmp;
    QString m_folder = m_tmp.path();
    ScriptedFrontend m_frontend;
    const QStringList m_lines {"# xmcd", "#", QStringLiteral("DTITLE=Кино / Группа крови"),
                               "PLAYORDER="};
};

TEST_F(XmcdSaveTest, SavingTwiceNumbersTheSecondFile)
{
    QString first;
    QString second;
    ASSERT_TRUE(SaveXmcd(m_folder, m_lines, m_frontend, &first));
    ASSERT_TRUE(SaveXmcd(m_folder, m_lines, m_frontend, &second));
    EXPECT_EQ(QFileInfo(first).fileName(), "FreeDB.xmcd");
    EXPECT_EQ(QFileInfo(second).fileName(), "FreeDB (2).xmcd");
    const QByteArray expected = "# xmcd\r\n#\r\n"
        + EncodeCp1251(QStringLiteral("DTITLE=Кино / Группа крови")) + "\r\nPLAYORDER=\r\n";
    EXPECT_EQ(Read(first), expected);
    EXPECT_EQ(Read(second), expected);
    EXPECT_EQ(m_frontend.Lines(),
              (QStringList {"Сообщение: XMCD-файл сохранён в папке альбома!",
                            "Сообщение: XMCD-файл сохранён в папке альбома!"}));
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files).size(), 2); // no temporary left
}

TEST_F(XmcdSaveTest, NothingToSaveOrNoFolderSaysNothing)
{
    EXPECT_FALSE(SaveXmcd(m_folder, {"401 No such CD entry in database."}, m_frontend));
    EXPECT_FALSE(SaveXmcd(m_folder, {}, m_frontend));
    EXPECT_FALSE(SaveXmcd(m_folder + "/gone", m_lines, m_frontend));
    EXPECT_FALSE(SaveXmcd(QString(), m_lines, m_frontend));
    EXPECT_TRUE(m_frontend.Entries().empty());
    EXPECT_TRUE(QDir(m_folder).entryList(QDir::Files).isEmpty());
}

TEST_F(XmcdSaveTest, FailureIsReportedAndLeavesOtherFilesAlone)
{
    // A file of the user's where the writer would put its temporary.
    cq::test::WriteText(m_folder + "/FreeDB.xmcd~", "mine");
    QString saved = "unchanged";
    EXPECT_FALSE(SaveXmcd(m_folder, m_lines, m_frontend, &saved));
    EXPECT_EQ(saved, "unchanged");
    EXPECT_EQ(m_frontend.Lines(), QStringList {"Сообщение: Ошибка при сохранении XMCD-файла!"});
    EXPECT_EQ(Read(m_folder + "/FreeDB.xmcd~"), "mine");
    EXPECT_FALSE(QFileInfo::exists(m_folder + "/FreeDB.xmcd"));
}

TEST(FreeDBClipboard, LinesAreCutAndTheTextLimited)
{
    const QString longLine(300, QLatin1Char('a'));
    const QString cut = QString(255, QLatin1Char('a')) + "\r\n"; // 257 characters

    EXPECT_EQ(AlbumListClipboardText({"Artist:  Band", "01 - X"}), "Artist:  Band\r\n01 - X\r\n");
    EXPECT_EQ(AlbumListClipboardText({}), "");
    // Three cut lines take 771 characters; a fourth would pass 1023 and is
    // left out, a short line after it still fits.
    EXPECT_EQ(AlbumListClipboardText({longLine, longLine, longLine, longLine, "short"}),
              cut + cut + cut + "short\r\n");
    // Exactly 1023 characters and the zero fit.
    const QString fill = QString(1021 - 3 * 257, QLatin1Char('b'));
    EXPECT_EQ(AlbumListClipboardText({longLine, longLine, longLine, fill}).size(), 1023);
    EXPECT_EQ(AlbumListClipboardText({longLine, longLine, longLine, fill + "b"}).size(), 771);
}

} // namespace
