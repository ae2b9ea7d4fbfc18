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
        frontend->processEvents();
}

// Groups rows by key; the first row of a key is marked when a second one
// arrives, every later one at once.
class CollisionMarker
{
public:
    explicit CollisionMarker(AlbumTable &table) : table_(table) { }

    void add(const QString &key, int row)
    {
        auto it = firstRow_.find(key);
        if (it == firstRow_.end()) {
            firstRow_.insert(key, row);
            return;
        }
        if (it.value() >= 0) {
            MarkDuplicateName(table_, it.value());
            it.value() = -1; // marked already
        }
        MarkDuplicateName(table_, row);
        found_ = true;
    }
    void clear() { firstRow_.clear(); }
    bool found() const { return found_; }

private:
    AlbumTable &table_;
    QHash<QString, int> firstRow_;
    bool found_ = false;
};

bool IsRenamerTableWithRows(const AlbumTable &table)
{
    return table.mode() == TableMode::Renamer && !table.isEmpty();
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
    for (int row = 1; row < table.rowCount(); ++row) {
        if (table.IsAlbumRow(row))
            marker.add(ToUpper(table.cell(RenamerCol::NewName, row)), row);
        Yield(yield, counter);
    }
    return marker.found();
}

bool MarkTrackDuplicates(AlbumTable &table, Frontend *yield)
{
    if (!IsRenamerTableWithRows(table))
        return false;
    CollisionMarker marker(table);
    int counter = 0;
    for (int row = 1; row < table.rowCount(); ++row) {
        if (!table.IsAlbumRow(row))
            continue;
        marker.clear();
        const int end = row + table.albumSpan(row);
        for (int track = row + 1; track < end && track < table.rowCount(); ++track) {
            marker.add(ToUpper(table.cell(RenamerCol::NewName, track)
                               + table.cell(RenamerCol::Type, track)),
                       track);
            Yield(yield, counter);
        }
        row = end - 1;
    }
    return marker.found();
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
        frontend.message(CaptionAttention(), AlbumDuplicatesMessage(), MessageIcon::Warning);

    table.BeginUpdate();
    result.tracks = MarkTrackDuplicates(table, &frontend);
    table.EndUpdate();
    if (result.tracks && !disableMessages)
        frontend.message(CaptionAttention(), TrackDuplicatesMessage(), MessageIcon::Warning);
    return result;
}

} // namespace cq
