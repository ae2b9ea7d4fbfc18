#pragma once
// Small Renamer and Tagger tables laid out as the scans leave them: album
// row, its track rows, a separator row between albums, a node per album.

#include "core/AlbumTable.h"
#include "support/NamingTestPrint.h"

#include <QString>

#include <vector>

namespace cq::test {

struct TrackRow
{
    QString current, number, title;
};

struct AlbumRows
{
    QString current, artist, album, year;
    std::vector<TrackRow> tracks;
    QString genre = QStringLiteral("Rock"); // Tagger only
};

// Album i's row and track rows get Path "/m/<album>" and "/m/<album>/<track>";
// Renamer track rows have Type ".mp3" and the mask trackMask, album rows the
// mask albumMask. Every New name equals the Current name (status OK).
inline void FillEditorTable(AlbumTable &t, TableMode mode, const std::vector<AlbumRows> &albums,
                            const QString &albumMask = QStringLiteral("%B - %Y - %A"),
                            const QString &trackMask = QStringLiteral("%N - %T"))
{
    t.SetupColumns(mode);
    const bool renamer = mode == TableMode::Renamer;
    const auto put = [&](int renamerCol, int taggerCol, int row, const QString &text) {
        t.SetCell(renamer ? renamerCol : taggerCol, row, text);
    };
    t.BeginUpdate();
    t.SetRowCount(2);
    for (std::size_t i = 0; i < albums.size(); ++i) {
        const AlbumRows &a = albums[i];
        const int albumRow = t.LastRow();
        const int span = int(a.tracks.size()) + 1;
        t.SetRowCount(albumRow + span);
        for (int r = albumRow; r < albumRow + span; ++r) {
            const bool isAlbum = r == albumRow;
            const TrackRow track = isAlbum ? TrackRow {} : a.tracks[r - albumRow - 1];
            const QString current = isAlbum ? a.current : track.current;
            t.AddCheckBox(r, false);
            put(RenamerCol::CurrentName, TaggerCol::File, r, current);
            put(RenamerCol::Artist, TaggerCol::Artist, r, a.artist);
            put(RenamerCol::Album, TaggerCol::Album, r, a.album);
            put(RenamerCol::Year, TaggerCol::Year, r, a.year);
            put(RenamerCol::Number, TaggerCol::Number, r, track.number);
            put(RenamerCol::Title, TaggerCol::Title, r, track.title);
            put(RenamerCol::Path, TaggerCol::Path, r,
                isAlbum ? QStringLiteral("/m/") + a.current
                        : QStringLiteral("/m/%1/%2.mp3").arg(a.current, current));
            if (!isAlbum)
                put(RenamerCol::Type, TaggerCol::Type, r, QStringLiteral(".mp3"));
            if (renamer) {
                t.SetCell(RenamerCol::NewName, r, current);
                t.SetCell(RenamerCol::Status, r, QStringLiteral("Name -> OK"));
                t.SetCell(RenamerCol::Mask, r, isAlbum ? albumMask : trackMask);
            } else {
                t.SetCell(TaggerCol::Genre, r, a.genre);
            }
        }
        t.SetRowBackground(albumRow, TableColors::AlbumRow);
        t.AddNode(albumRow, span);
        if (i + 1 < albums.size()) {
            t.MakeSeparator(t.AppendRow());
            t.AppendRow();
        }
    }
    t.EndUpdate();
}

// Two albums: "A - 1999 - X" with three tracks, "B - 2001 - Y" with two.
inline std::vector<AlbumRows> TwoAlbums()
{
    return {
        {QStringLiteral("A - 1999 - X"),
         QStringLiteral("A"),
         QStringLiteral("X"),
         QStringLiteral("1999"),
         {{QStringLiteral("01 - One"), QStringLiteral("01"), QStringLiteral("One")},
          {QStringLiteral("02 - Two"), QStringLiteral("02"), QStringLiteral("Two")},
          {QStringLiteral("03 - Three"), QStringLiteral("03"), QStringLiteral("Three")}}},
        {QStringLiteral("B - 2001 - Y"),
         QStringLiteral("B"),
         QStringLiteral("Y"),
         QStringLiteral("2001"),
         {{QStringLiteral("01 - Uno"), QStringLiteral("01"), QStringLiteral("Uno")},
          {QStringLiteral("02 - Due"), QStringLiteral("02"), QStringLiteral("Due")}}},
    };
}

// Rows of TwoAlbums(): album 1 at 1 (tracks 2..4), separator 5, album 2 at 6
// (tracks 7, 8).
inline constexpr int kAlbum1 = 1, kLastTrack1 = 4, kSeparator = 5, kAlbum2 = 6, kLastRow = 8;

} // namespace cq::test
