#pragma once
// Cell storage of the album table: rows x columns values in pages of a fixed
// number of rows. Each page is one contiguous block, and growing the table
// adds pages without moving what is already stored, so a scan that appends
// rows one album at a time never copies the cells filled before.
//
// Invariant: every value of a row at or beyond rowCount() inside an allocated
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

    void reset(int columns, int rows)
    {
        pages_.clear();
        columns_ = columns;
        rows_ = 0;
        resizeRows(rows);
    }

    void resizeRows(int rows)
    {
        if (rows < rows_) {
            // Rows cut off inside pages that stay are emptied now.
            const int keptPages = (rows + kPageRows - 1) >> kPageShift;
            const int clearEnd = std::min(rows_, keptPages << kPageShift);
            for (int r = rows; r < clearEnd; ++r) {
                T *row = rowData(r);
                for (int c = 0; c < columns_; ++c)
                    row[c] = T();
            }
            pages_.resize(std::size_t(keptPages));
        } else {
            const std::size_t needed = std::size_t((rows + kPageRows - 1) >> kPageShift);
            while (pages_.size() < needed)
                pages_.push_back(std::make_unique<T[]>(std::size_t(kPageRows) * columns_));
        }
        rows_ = rows;
    }

    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }

    T *rowData(int row)
    {
        return pages_[std::size_t(row >> kPageShift)].get()
            + std::size_t(row & (kPageRows - 1)) * columns_;
    }
    const T *rowData(int row) const
    {
        return pages_[std::size_t(row >> kPageShift)].get()
            + std::size_t(row & (kPageRows - 1)) * columns_;
    }
    T &at(int column, int row) { return rowData(row)[column]; }
    const T &at(int column, int row) const { return rowData(row)[column]; }

private:
    int columns_ = 0;
    int rows_ = 0;
    std::vector<std::unique_ptr<T[]>> pages_;
};

} // namespace cq
