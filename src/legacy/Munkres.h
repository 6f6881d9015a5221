#pragma once

#include "legacy/Matrix.h"

#include <QString>

#include <vector>

// Minimum-cost assignment on a rectangular cost matrix by the Hungarian
// method in Munkres' five steps (stars, primes, row and column covers).
// min(rows, columns) entries are picked, at most one per row and column,
// with the smallest total; the caller's matrix comes back with 0 at the
// picked entries and -1 elsewhere.
class Munkres
{
public:
    enum Status {
        Solved = 0,
        // Solved, but every assignment uses at least one +inf entry; the
        // result uses as few of them as can be.
        ForbiddenEntry,
        // A cost is NaN or -inf: the matrix is left as it was.
        InvalidCost,
        // The finite costs span a range whose totals no double holds: the
        // matrix is left as it was.
        CostOutOfRange,
        // The steps stopped finding new zeros (rounding in extreme real
        // costs): the matrix is left as it was.
        NoProgress
    };

    Munkres();
    ~Munkres();

    // Each call starts afresh; the object may solve any number of matrices.
    Status solve(Matrix<double>& m);
    static QString statusText(Status status);

private:
    int step1();
    int step2();
    int step3();
    int step4();
    int step5();

    void startSearch();
    void computeRow(int row);
    void uncoverColumn(int column);
    double value(int row, int column) const;
    void star(int row, int column);
    void unstar(int row, int column);

    Matrix<int> _mask;
    // The costs as the steps began; step 5's additions are held in the row
    // and column offsets below, so that a step costs a row or a column and
    // not the whole matrix.
    Matrix<double> _matrix;
    std::vector<bool> _row_cover;
    std::vector<bool> _col_cover;
    int _save_row = 0;
    int _save_col = 0;

    std::vector<double> _by_column;
    std::vector<double> _row_add;
    std::vector<double> _col_sub;
    std::vector<int> _star_in_row;
    std::vector<int> _star_in_col;
    std::vector<int> _prime_in_row;
    std::vector<int> _primed_rows;
    // Per uncovered row, once known: the smallest entry over the uncovered
    // columns and the first column that holds it.
    std::vector<double> _row_min;
    std::vector<int> _row_min_col;
    std::vector<char> _row_known;
    // Per column: its offset, or -inf while it is covered.
    std::vector<double> _col_key;
    int _stars = 0;
    bool _stuck = false;
};
