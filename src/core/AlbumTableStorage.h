#pragma once
// Cell storage of the album table: rows x columns values in pages of a fixed
// number of rows. Each page is one contiguous block, and growing the table
// adds pages without moving what is already stored, so a scan that appends
// rows one album at a time never copies the cells filled before.
//
// Invariant: every value of a row at or beyond RowCount() inside an allocated
// page is default, so rows that come back after a cut come back empty.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace cq {

template<typename T> class CellPages
{
public:
    static constexpr int kPageShift = 10;
    static constexpr int kPageRows = 1 << kPageShift;

    void Reset(int columns, int rows)
    {
        m_pages.clear();
        m_columns = columns;
        m_rows = 0;
        ResizeRows(rows);
    }

    void ResizeRows(int rows)
    {
        if (rows < m_rows) {
            // Rows cut off inside pages that stay are emptied now.
            const int keptPages = (rows + kPageRows - 1) >> kPageShift;
            const int clearEnd = std::min(m_rows, keptPages << kPageShift);
            for (int r = rows; r < clearEnd; ++r) {
                T *row = RowData(r);
                for (int c = 0; c < m_columns; ++c)
                    row[c] = T();
            }
            m_pages.resize(std::size_t(keptPages));
        } else {
            const std::size_t needed = std::size_t((rows + kPageRows - 1) >> kPageShift);
            while (m_pages.size() < needed)
                m_pages.push_back(std::make_unique<T[]>(std::size_t(kPageRows) * m_columns));
        }
        m_rows = rows;
    }

    int RowCount() const { return m_rows; }
    int ColumnCount() const { return m_columns; }

    T *RowData(int row)
    {
        return m_pages[std::size_t(row >> kPageShift)].get()
            + std::size_t(row & (kPageRows - 1)) * m_columns;
    }
    const T *RowData(int row) const
    {
        return m_pages[std::size_t(row >> kPageShift)].get()
            + std::size_t(row & (kPageRows - 1)) * m_columns;
    }
    T &At(int column, int row) { return RowData(row)[column]; }
    const T &At(int column, int row) const { return RowData(row)[column]; }

private:
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::unique_ptr<T[]>> m_pages;
};

} // namespace cq
