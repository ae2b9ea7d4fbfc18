#pragma once
// The album table: the one data model of the main program. A list of rows
// with text cells, a check box per row, album nodes that expand and collapse,
// an icon per row and a background colour per cell. Row 0 is the header row
// (the captions of the current layout); data rows follow from row 1. The
// window only views it (through an item-model adapter); scans fill it,
// editors change it, executors read checked rows and write Status cells.
//
// Cells live in pages of contiguous rows (one text and one colour store) and
// every row knows the album row whose node covers it, so filling and the
// queries stay fast for collections of hundreds of thousands of files.

#include "core/AlbumTableStorage.h"
#include "core/TableLayout.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace cq {

class Frontend;

// A cell background: none, a fixed RGB colour, or the system's tool-tip
// background, which the view resolves from its palette.
class CellColor
{
public:
    constexpr CellColor() = default;
    static constexpr CellColor Rgb(int r, int g, int b)
    {
        return CellColor(kRgb,
                         (std::uint32_t(r & 0xff) << 16) | (std::uint32_t(g & 0xff) << 8)
                             | std::uint32_t(b & 0xff));
    }
    static constexpr CellColor ToolTipBackground() { return CellColor(kToolTip, 0); }

    constexpr bool IsNone() const { return m_kind == kNone; }
    constexpr bool IsToolTipBackground() const { return m_kind == kToolTip; }
    constexpr bool IsRgb() const { return m_kind == kRgb; }
    constexpr int Red() const { return int((m_value >> 16) & 0xff); }
    constexpr int Green() const { return int((m_value >> 8) & 0xff); }
    constexpr int Blue() const { return int(m_value & 0xff); }
    // An invalid QColor for none; toolTip stands in for the role.
    QColor ToQColor(const QColor &toolTip = QColor()) const
    {
        if (IsRgb())
            return QColor(Red(), Green(), Blue());
        if (IsToolTipBackground())
            return toolTip;
        return QColor();
    }

    friend constexpr bool operator==(CellColor a, CellColor b)
    {
        return a.m_kind == b.m_kind && a.m_value == b.m_value;
    }
    friend constexpr bool operator!=(CellColor a, CellColor b) { return !(a == b); }

private:
    enum Kind : std::uint8_t { kNone, kRgb, kToolTip };
    constexpr CellColor(Kind kind, std::uint32_t value) : m_kind(kind), m_value(value) { }
    Kind m_kind = kNone;
    std::uint32_t m_value = 0;
};

namespace TableColors {
inline constexpr CellColor AlbumRow = CellColor::Rgb(247, 247, 247);
inline constexpr CellColor MoneyGreen = CellColor::Rgb(192, 220, 192);
inline constexpr CellColor Yellow = CellColor::Rgb(255, 255, 0);
inline constexpr CellColor ToolTip = CellColor::ToolTipBackground();
} // namespace TableColors

// Icon indices into the window's icon list.
namespace TableIcons {
inline constexpr int Album = 0;
inline constexpr int Track = 1; // a separate track or a CD image (Renamer)
inline constexpr int Cue = 2;   // a CUE sheet (Renamer); a Cleaner file row
} // namespace TableIcons

enum class RowKind { Header, Album, Track, Separator, File };

enum class CheckBox : std::uint8_t { Absent, Off, On };

inline constexpr int kSeparatorRowHeight = 2;
inline constexpr int kDefaultRowHeight = 0; // the view's normal height

// What a double click on a cell does (the window runs it; a busy window
// ignores double clicks altogether).
enum class DoubleClickAction { None, ToggleAlbum, EditName, EditTags, OpenFolder };

struct CellRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const CellRect &, const CellRect &) = default;
};

// What changed, for the view. AboutToReset/Reset enclose every change of the
// row or column structure (and a whole suspended update); after a Reset the
// view reads everything again, widths, hidden columns and selection included.
// Cells covers text, colour, icon and check changes in a rectangle;
// Visibility an expand, a collapse or a row height; Selection the selected
// rectangle; Columns the widths or hidden columns.
struct TableChange
{
    enum Kind { AboutToReset, Reset, Cells, Visibility, Selection, Columns };
    Kind kind;
    CellRect area;
};

class AlbumTable
{
public:
    using Listener = std::function<void(const TableChange &)>;
    // Called to let pending events run during a long pass over the rows.
    using YieldFn = std::function<void()>;
    // A long pass over the rows yields once per this many rows.
    static constexpr int kYieldEveryRows = 256;

    AlbumTable(); // Renamer layout, header plus one empty data row

    // --- layout and content ---
    void SetupColumns(TableMode mode);
    void ClearTable();
    TableMode Mode() const { return m_mode; }
    int ColumnCount() const { return m_columns; }
    int RowCount() const { return int(m_rows.size()); }
    int LastRow() const { return RowCount() - 1; }
    // Grows with empty rows or cuts rows off (never below 2); nodes that no
    // longer fit lose their node.
    void SetRowCount(int count);
    int AppendRow(); // the new row's index

    // Suspends change notifications; the outermost EndUpdate reports one reset.
    void BeginUpdate();
    void EndUpdate();

    // --- cells ---
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString &text);
    CellColor Background(int column, int row) const;
    void SetBackground(int column, int row, CellColor color);
    // Every non-fixed cell of the row (columns 2 and up).
    void SetRowBackground(int row, CellColor color);
    int Icon(int row) const { return Valid(row) ? m_rows[row].icon : -1; }
    int IconColumn(int row) const { return Valid(row) ? m_rows[row].iconColumn : -1; }
    void SetIcon(int column, int row, int icon); // one icon per row
    int RowHeight(int row) const { return Valid(row) ? m_rows[row].height : kDefaultRowHeight; }
    void SetRowHeight(int row, int height);
    bool IsMerged(int row) const { return Valid(row) && m_rows[row].merged; }
    void MergeRow(int row);
    // A separator row: merged over all columns and 2 pixels high.
    void MakeSeparator(int row);

    // --- what a scan filled ---
    // Remembers which cells of the row hold text now (columns below 16): a
    // cell that held text when the scan filled it and is empty later was
    // emptied by the user.
    void MarkScannedCells(int row);
    bool WasFilledByScan(int column, int row) const;

    // --- notes ---
    // A note on a cell, which the view shows as its tool tip: why a change
    // failed. Changing the cell's text drops it.
    QString CellNote(int column, int row) const;
    void SetCellNote(int column, int row, const QString &note);

    // --- check boxes (header and separator rows take none) ---
    void AddCheckBox(int row, bool on);
    bool HasCheckBox(int row) const { return Valid(row) && m_rows[row].check != CheckBox::Absent; }
    bool IsChecked(int row) const { return Valid(row) && m_rows[row].check == CheckBox::On; }
    CheckBox CheckBoxOf(int row) const { return Valid(row) ? m_rows[row].check : CheckBox::Absent; }
    void SetChecked(int row, bool on); // no effect on a row without a box

    // --- album nodes ---
    // Makes row an album row covering itself and the next span - 1 rows.
    // Refused (false) when the rows do not exist, when row is the header or
    // when one of them already belongs to a node.
    bool AddNode(int row, int span);
    bool IsAlbumRow(int row) const { return Valid(row) && m_rows[row].span > 0; }
    int AlbumRowOf(int row) const { return Valid(row) ? m_rows[row].albumRow : -1; }
    int AlbumSpan(int row) const { return IsAlbumRow(row) ? m_rows[row].span : 0; }
    bool IsCollapsed(int albumRow) const
    {
        return IsAlbumRow(albumRow) && m_rows[albumRow].collapsed;
    }
    // A track row of a collapsed album.
    bool IsRowHidden(int row) const;
    RowKind RowKindOf(int row) const;

    // --- queries ---
    bool IsEmpty() const; // the Path cell of row 1 is empty
    int AlbumCount() const;

    // --- check operations ---
    void CheckAllAlbums() { SetAllAlbums(true); }
    void UncheckAllAlbums() { SetAllAlbums(false); }
    void CheckAllTracks() { SetAllTracks(true); }
    void UncheckAllTracks() { SetAllTracks(false); }
    void CheckSelection() { SetSelectionChecks(true); }
    void UncheckSelection() { SetSelectionChecks(false); }
    // A click on the row's check box: flips it (when there is one), then in
    // Tagger mode runs PropagateAlbumCheck.
    void ClickCheckBox(int row);
    // Tagger mode: the album containing row is expanded; when row is an album
    // row its track rows take its check state.
    void PropagateAlbumCheck(int row);

    // --- album nodes ---
    void ExpandAll() { SetAllCollapsed(false); }
    void CollapseAll() { SetAllCollapsed(true); }
    void ToggleAlbum(int row);

    // --- selection and clipboard text ---
    CellRect Selection() const { return m_selection; }
    void SetSelection(const CellRect &rect); // clamped to the table
    void SelectAllCells();
    QString CopySelection() const;

    // --- marks ---
    // Renamer: the Current name and New name backgrounds of every row become
    // the background of the row's Path cell. Calls yield every kYieldEveryRows
    // rows.
    void ResetNameMarks(const YieldFn &yield = {});
    void ResetNameMarks(Frontend &frontend);

    // --- column widths and visibility ---
    // The view supplies its font metrics and client width; without them
    // content widths count as 0 and the client width as 0.
    void SetViewMetrics(TextWidthFn textWidth, int clientWidth);
    void ApplyColumnWidths();
    const std::vector<int> &ColumnWidths() const { return m_widths; }
    bool IsColumnHidden(int column) const;
    void SetColumnHidden(int column, bool hidden);
    bool IsSortableByCaption() const { return cq::IsSortableByCaption(m_mode); }

    // --- status bar panels 0..2 ---
    QString StatusPanel(int index) const;
    void SetStatusPanel(int index, const QString &text);

    // --- view events ---
    // Panels 1 and 2 for a newly selected row. Renamer and Tagger: for a row
    // inside an album, its number of track rows and the row's Path. Cleaner:
    // the row number, and Path followed by File when Path is not empty.
    void ShowRowInStatus(int row);
    // Right click on the header cell of column: the whole column (rows 1 ..
    // last) is selected when the layout allows it.
    void SelectColumnByCaption(int column);
    // Nothing on the header, on a separator and on a row without a Path.
    DoubleClickAction DoubleClickActionAt(int column, int row) const;

    // --- change notifications ---
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    struct Row
    {
        int albumRow = -1; // album row whose node covers this row
        int span = 0;      // > 0 on album rows
        std::int16_t height = kDefaultRowHeight;
        std::int8_t icon = -1;
        std::int8_t iconColumn = -1;
        CheckBox check = CheckBox::Absent;
        bool merged = false;
        bool collapsed = false;
        std::uint16_t filledAtScan = 0; // bit per column
    };

    bool Valid(int row) const { return row >= 0 && row < int(m_rows.size()); }
    bool ValidCell(int column, int row) const
    {
        return Valid(row) && column >= 0 && column < m_columns;
    }
    CellRect Clamped(const CellRect &rect) const; // normalised and inside the table
    void ResetContent();                          // header plus one empty row, captions of the mode
    void SetAllAlbums(bool on);
    void SetAllTracks(bool on);
    void SetSelectionChecks(bool on);
    void SetAllCollapsed(bool collapsed);
    void ExpandAllNodes();
    void RemoveNodesFrom(int firstRow);

    void Notify(TableChange::Kind kind, CellRect area = {});
    void NotifyCells(int left, int top, int right, int bottom);
    void BeginStructure();
    void EndStructure();

    TableMode m_mode = TableMode::Renamer;
    int m_columns = 0;
    std::vector<Row> m_rows;
    CellPages<QString> m_text;
    CellPages<CellColor> m_colors;
    std::vector<int> m_widths;
    TextWidthFn m_textWidth;
    int m_clientWidth = 0;
    std::vector<bool> m_hidden;
    CellRect m_selection {2, 1, 2, 1};
    QString m_panels[3];
    QHash<quint64, QString> m_notes; // (row << 32 | column) -> note

    int m_updateDepth = 0;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextListenerId = 1;
};

} // namespace cq
