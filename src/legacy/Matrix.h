/*
 * Keeps every row in a vector of its own, so the elements of one row lie side by side while
 * separate rows do not. The element operators and the row pointers check their indexes with
 * Q_ASSERT alone, which is compiled out where QT_NO_DEBUG is defined. References and pointers they
 * hand out hold only until a resize or an assignment changes the storage.
 */
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <vector>

// A rectangular matrix of values, one array per row; element (row, column).
// An index outside the matrix is a programming error.
template <class T>
class Matrix
{
public:
    Matrix() = default;
    Matrix(int rows, int columns, const T& value = T()) { resize(rows, columns, value); }

    int rows() const { return _rows; }
    int columns() const { return _columns; }

    // Keeps the elements that stay inside; new elements get `value`.
    void resize(int rows, int columns, const T& value = T())
    {
        Q_ASSERT(rows >= 0 && columns >= 0);
        _data.resize(size_t(rows));
        // Rows added above start with no columns, so this loop fills them whole, while older rows
        // only gain or lose their tail. Growing 2 x 2 to 3 x 3 with 7 keeps four elements and sets
        // five to 7.
        for (std::vector<T>& row : _data)
            row.resize(size_t(columns), value);
        _rows = rows;
        _columns = columns;
    }

    void fill(const T& value)
    {
        for (std::vector<T>& row : _data)
            std::fill(row.begin(), row.end(), value);
    }

    T& operator()(int row, int column)
    {
        Q_ASSERT(row >= 0 && row < _rows && column >= 0 && column < _columns);
        return _data[size_t(row)][size_t(column)];
    }
    const T& operator()(int row, int column) const
    {
        Q_ASSERT(row >= 0 && row < _rows && column >= 0 && column < _columns);
        return _data[size_t(row)][size_t(column)];
    }

    // The pointer is good for columns() elements; with no columns there is nothing to read through
    // it.
    T* row(int index)
    {
        Q_ASSERT(index >= 0 && index < _rows);
        return _data[size_t(index)].data();
    }
    const T* row(int index) const
    {
        Q_ASSERT(index >= 0 && index < _rows);
        return _data[size_t(index)].data();
    }

    bool operator==(const Matrix& other) const
    {
        // The sizes count too: 0 x 3 and 0 x 5 both hold no rows, yet they differ.
        return _rows == other._rows && _columns == other._columns && _data == other._data;
    }
    bool operator!=(const Matrix& other) const { return !(*this == other); }

private:
    int _rows = 0;
    int _columns = 0;
    std::vector<std::vector<T>> _data;
};
