#include "scan/DuplicateNames.h"

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/RowRules.h"
#include "naming/StringUtils.h"

#include <QHash>

namespace cq {

namespace {

constexpr int kYieldEvery = AlbumTable::kYieldEveryRows;

void Yield(Frontend *frontend, int &counter)
{
    if (frontend && ++counter % kYieldEvery == 0)
        frontend->ProcessEvents();
}

// Groups rows by key; the first row of a key is marked when a second one
// arrives, every later one at once.
class CollisionMarker
{
public:
    explicit CollisionMarker(AlbumTable &table) : m_table(table) { }

    void Add(const QString &key, int row)
    {
        auto it = m_firstRow.find(key);
        if (it == m_firstRow.end()) {
            m_firstRow.insert(key, row);
            return;
        }
        if (it.value() >= 0) {
            MarkDuplicateName(m_table, it.value());
            it.value() = -1; // marked already
        }
        MarkDuplicateName(m_table, row);
        m_found = true;
    }
    void Clear() { m_firstRow.clear(); }
    bool Found() const { return m_found; }

private:
    AlbumTable &m_table;
    QHash<QString, int> m_firstRow;
    bool m_found = false;
};

bool IsRenamerTableWithRows(const AlbumTable &table)
{
    return table.Mode() == TableMode::Renamer && !table.IsEmpty();
}

} // namespace

QString AlbumDuplicatesMessage()
{
    return QStringLiteral("Найдены одинаковые новые имена папок альбомов!\r\n"
                          "Проверьте ячейки, подсвеченные жёлтым цветом.");
}

QString TrackDuplicatesMessage()
{
    return QStringLiteral("Найдены одинаковые новые имена треков в пределах альбома!\r\n"
                          "Проверьте ячейки, подсвеченные жёлтым цветом.");
}

bool MarkAlbumDuplicates(AlbumTable &table, Frontend *yield)
{
    if (!IsRenamerTableWithRows(table))
        return false;
    CollisionMarker marker(table);
    int counter = 0;
    for (int row = 1; row < table.RowCount(); ++row) {
        if (table.IsAlbumRow(row))
            marker.Add(ToUpper(table.Cell(RenamerCol::NewName, row)), row);
        Yield(yield, counter);
    }
    return marker.Found();
}

bool MarkTrackDuplicates(AlbumTable &table, Frontend *yield)
{
    if (!IsRenamerTableWithRows(table))
        return false;
    CollisionMarker marker(table);
    int counter = 0;
    for (int row = 1; row < table.RowCount(); ++row) {
        if (!table.IsAlbumRow(row))
            continue;
        marker.Clear();
        const int end = row + table.AlbumSpan(row);
        for (int track = row + 1; track < end && track < table.RowCount(); ++track) {
            marker.Add(ToUpper(table.Cell(RenamerCol::NewName, track)
                               + table.Cell(RenamerCol::Type, track)),
                       track);
            Yield(yield, counter);
        }
        row = end - 1;
    }
    return marker.Found();
}

DuplicateCheckResult CheckDuplicateNames(AlbumTable &table, Frontend &frontend,
                                         bool disableMessages)
{
    DuplicateCheckResult result;
    if (!IsRenamerTableWithRows(table))
        return result;
    table.ResetNameMarks(frontend);

    table.BeginUpdate();
    result.albums = MarkAlbumDuplicates(table, &frontend);
    table.EndUpdate();
    if (result.albums && !disableMessages)
        frontend.Message(CaptionAttention(), AlbumDuplicatesMessage(), MessageIcon::Warning);

    table.BeginUpdate();
    result.tracks = MarkTrackDuplicates(table, &frontend);
    table.EndUpdate();
    if (result.tracks && !disableMessages)
        frontend.Message(CaptionAttention(), TrackDuplicatesMessage(), MessageIcon::Warning);
    return result;
}

} // namespace cq
