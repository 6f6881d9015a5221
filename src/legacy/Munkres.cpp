#include "legacy/Munkres.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

enum MaskState { Normal = 0, Starred = 1, Primed = 2 };

} // namespace

Munkres::Munkres() = default;

Munkres::~Munkres() = default;

QString Munkres::statusText(Status status)
{
    switch (status) {
    case Solved:
        return QString();
    case ForbiddenEntry:
        return QCoreApplication::translate("Munkres", "Every assignment uses an infinite cost.");
    case InvalidCost:
        return QCoreApplication::translate("Munkres", "A cost is not a number or minus infinity.");
    case CostOutOfRange:
        return QCoreApplication::translate("Munkres", "The costs are too large to be added up.");
    case NoProgress:
        return QCoreApplication::translate("Munkres", "The assignment could not be completed.");
    }
    return QString();
}

Munkres::Status Munkres::solve(Matrix<double>& m)
{
    const int rows = m.rows();
    const int columns = m.columns();
    const int k = std::min(rows, columns);

    // Step 5 finds no usable minimum among NaN or -inf and would never end.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    bool anyInfinite = false;
    for (int r = 0; r < rows; ++r) {
        const double* row = m.row(r);
        for (int c = 0; c < columns; ++c) {
            const double v = row[c];
            if (std::isnan(v) || v == -std::numeric_limits<double>::infinity())
                return InvalidCost;
            if (std::isinf(v)) {
                anyInfinite = true;
                continue;
            }
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    // The steps assume costs of at least 0. Every assignment holds k entries,
    // so moving all costs by one amount keeps the same optimum.
    const double shift = std::isfinite(low) && low < 0 ? low : 0.0;
    const double top = std::isfinite(high) ? high - shift : 0.0;
    // A +inf entry stands for a cost above any total of finite entries, so
    // that it is picked only where nothing else is left, and then as seldom
    // as can be.
    const double standIn = 2.0 * (double(k) * top + 1.0);
    if (!std::isfinite(top) || !std::isfinite(4.0 * double(k + 1) * standIn))
        return CostOutOfRange;

    _matrix.resize(rows, columns);
    for (int r = 0; r < rows; ++r) {
        const double* from = m.row(r);
        double* to = _matrix.row(r);
        for (int c = 0; c < columns; ++c)
            to[c] = std::isinf(from[c]) ? standIn : from[c] - shift;
    }

    // Columns are read whole when they are uncovered: a copy by columns
    // keeps that read in one stretch of memory.
    _by_column.resize(size_t(rows) * size_t(columns));
    for (int r = 0; r < rows; ++r) {
        const double* from = _matrix.row(r);
        for (int c = 0; c < columns; ++c)
            _by_column[size_t(c) * size_t(rows) + size_t(r)] = from[c];
    }

    // Nothing of an earlier call may remain.
    _mask.resize(0, 0);
    _mask.resize(rows, columns, Normal);
    _row_cover.assign(size_t(rows), false);
    _col_cover.assign(size_t(columns), false);
    _row_add.assign(size_t(rows), 0.0);
    _col_sub.assign(size_t(columns), 0.0);
    _star_in_row.assign(size_t(rows), -1);
    _star_in_col.assign(size_t(columns), -1);
    _prime_in_row.assign(size_t(rows), -1);
    _primed_rows.clear();
    _row_min.assign(size_t(rows), 0.0);
    _row_min_col.assign(size_t(rows), -1);
    _row_known.assign(size_t(rows), 0);
    _col_key.assign(size_t(columns), 0.0);
    _save_row = 0;
    _save_col = 0;
    _stars = 0;
    _stuck = false;

    // Each augmentation costs at most about 3k steps and there are k of
    // them; a run far beyond that has lost its way.
    const qint64 limit = 8 * qint64(k + 1) * qint64(rows + columns + 2) + 64;
    qint64 steps = 0;
    int step = k > 0 ? 1 : 0;
    while (step != 0 && !_stuck) {
        if (++steps > limit) {
            _stuck = true;
            break;
        }
        switch (step) {
        case 1:
            step = step1();
            break;
        case 2:
            step = step2();
            break;
        case 3:
            step = step3();
            break;
        case 4:
            step = step4();
            break;
        case 5:
            step = step5();
            break;
        default:
            step = 0;
            break;
        }
    }
    if (_stuck) {
        _row_cover.clear();
        _col_cover.clear();
        _by_column.clear();
        return NoProgress;
    }

    bool usedForbidden = false;
    for (int r = 0; r < rows; ++r) {
        double* to = _matrix.row(r);
        const double* from = m.row(r);
        for (int c = 0; c < columns; ++c) {
            const bool starred = _mask(r, c) == Starred;
            if (starred && anyInfinite && std::isinf(from[c]))
                usedForbidden = true;
            to[c] = starred ? 0.0 : -1.0;
        }
    }
    m = _matrix;
    _row_cover.clear();
    _col_cover.clear();
    _by_column.clear();
    return usedForbidden ? ForbiddenEntry : Solved;
}

double Munkres::value(int row, int column) const
{
    // Rounding may leave a zero a hair below 0; it is a zero all the same.
    const double v = (_matrix(row, column) + _row_add[size_t(row)]) - _col_sub[size_t(column)];
    return v > 0.0 ? v : 0.0;
}

void Munkres::star(int row, int column)
{
    _mask(row, column) = Starred;
    _star_in_row[size_t(row)] = column;
    _star_in_col[size_t(column)] = row;
}

void Munkres::unstar(int row, int column)
{
    _mask(row, column) = Normal;
    if (_star_in_row[size_t(row)] == column)
        _star_in_row[size_t(row)] = -1;
    if (_star_in_col[size_t(column)] == row)
        _star_in_col[size_t(column)] = -1;
}

int Munkres::step1()
{
    const int rows = _matrix.rows();
    const int columns = _matrix.columns();
    for (int r = 0; r < rows; ++r) {
        const double* row = _matrix.row(r);
        for (int c = 0; c < columns; ++c) {
            if (row[c] == 0.0 && _star_in_col[size_t(c)] < 0 && _star_in_row[size_t(r)] < 0) {
                star(r, c);
                ++_stars;
            }
        }
    }
    return 2;
}

int Munkres::step2()
{
    const int k = std::min(_matrix.rows(), _matrix.columns());
    for (int c = 0; c < _matrix.columns(); ++c)
        _col_cover[size_t(c)] = _star_in_col[size_t(c)] >= 0;
    if (_stars >= k)
        return 0;
    startSearch();
    return 3;
}

void Munkres::startSearch()
{
    // A covered column is shut out by a key that lifts it to +inf, so the
    // scan of a row runs without a branch on the covers.
    const int columns = _matrix.columns();
    _col_key.resize(size_t(columns));
    for (int c = 0; c < columns; ++c)
        _col_key[size_t(c)] = _col_cover[size_t(c)] ? -std::numeric_limits<double>::infinity() : _col_sub[size_t(c)];
    // A row's minimum is worked out when a scan first reaches the row; most
    // searches end long before the last row.
    _row_known.assign(size_t(_matrix.rows()), 0);
}

void Munkres::computeRow(int row)
{
    const int columns = _matrix.columns();
    const double* base = _matrix.row(row);
    const double* key = _col_key.data();
    double best = std::numeric_limits<double>::infinity();
    int at = -1;
    // Strictly smaller only: the first column in order keeps a tie.
    for (int c = 0; c < columns; ++c) {
        const double v = base[c] - key[c];
        if (v < best) {
            best = v;
            at = c;
        }
    }
    _row_min[size_t(row)] = at >= 0 ? value(row, at) : best;
    _row_min_col[size_t(row)] = at;
    _row_known[size_t(row)] = 1;
}

void Munkres::uncoverColumn(int column)
{
    _col_cover[size_t(column)] = false;
    _col_key[size_t(column)] = _col_sub[size_t(column)];
    const int rows = _matrix.rows();
    const double* base = _by_column.data() + size_t(column) * size_t(rows);
    const double sub = _col_sub[size_t(column)];
    for (int r = 0; r < rows; ++r) {
        if (_row_cover[size_t(r)] || !_row_known[size_t(r)])
            continue;
        double v = (base[r] + _row_add[size_t(r)]) - sub;
        if (v < 0.0)
            v = 0.0;
        double& best = _row_min[size_t(r)];
        int& at = _row_min_col[size_t(r)];
        // The first column in order wins among equal entries, as a scan
        // from the first column would find it.
        if (v < best || (v == best && (at < 0 || column < at))) {
            best = v;
            at = column;
        }
    }
}

int Munkres::step3()
{
    const int rows = _matrix.rows();
    int found = -1;
    for (int r = 0; r < rows; ++r) {
        if (_row_cover[size_t(r)])
            continue;
        if (!_row_known[size_t(r)])
            computeRow(r);
        if (_row_min_col[size_t(r)] >= 0 && _row_min[size_t(r)] == 0.0) {
            found = r;
            break;
        }
    }
    if (found < 0)
        return 5;
    _save_row = found;
    _save_col = _row_min_col[size_t(found)];
    _mask(_save_row, _save_col) = Primed;
    _prime_in_row[size_t(_save_row)] = _save_col;
    _primed_rows.push_back(_save_row);

    const int starColumn = _star_in_row[size_t(_save_row)];
    if (starColumn < 0)
        return 4;
    _row_cover[size_t(_save_row)] = true;
    uncoverColumn(starColumn);
    return 3;
}

int Munkres::step4()
{
    std::vector<std::pair<int, int>> sequence;
    sequence.emplace_back(_save_row, _save_col);
    int column = _save_col;
    // An alternating sequence visits every row at most once.
    const size_t longest = 2 * size_t(_matrix.rows()) + 2;
    while (sequence.size() < longest) {
        const int starRow = _star_in_col[size_t(column)];
        if (starRow < 0)
            break;
        sequence.emplace_back(starRow, column);
        const int primeColumn = _prime_in_row[size_t(starRow)];
        if (primeColumn < 0)
            break;
        sequence.emplace_back(starRow, primeColumn);
        column = primeColumn;
    }
    if (sequence.size() >= longest) {
        _stuck = true;
        return 0;
    }
    for (const auto& p : sequence) {
        if (_mask(p.first, p.second) == Starred)
            unstar(p.first, p.second);
    }
    for (const auto& p : sequence) {
        if (_mask(p.first, p.second) == Primed)
            star(p.first, p.second);
    }
    ++_stars;

    for (int r : _primed_rows) {
        const int c = _prime_in_row[size_t(r)];
        if (c >= 0 && _mask(r, c) == Primed)
            _mask(r, c) = Normal;
        _prime_in_row[size_t(r)] = -1;
    }
    _primed_rows.clear();
    std::fill(_row_cover.begin(), _row_cover.end(), false);
    std::fill(_col_cover.begin(), _col_cover.end(), false);
    return 2;
}

int Munkres::step5()
{
    const int rows = _matrix.rows();
    const int columns = _matrix.columns();
    double h = 0.0;
    for (int r = 0; r < rows; ++r) {
        if (_row_cover[size_t(r)])
            continue;
        if (!_row_known[size_t(r)])
            computeRow(r);
        if (_row_min_col[size_t(r)] < 0)
            continue;
        const double c = _row_min[size_t(r)];
        if (h == 0.0 || (c < h && c != 0.0))
            h = c;
    }
    // Without a positive finite minimum no new zero can appear.
    if (!(h > 0.0) || !std::isfinite(h)) {
        _stuck = true;
        return 0;
    }
    for (int r = 0; r < rows; ++r) {
        if (_row_cover[size_t(r)]) {
            _row_add[size_t(r)] += h;
        } else if (_row_min_col[size_t(r)] >= 0) {
            // Every uncovered column drops by h, so does the row's minimum.
            const double v = _row_min[size_t(r)] - h;
            _row_min[size_t(r)] = v > 0.0 ? v : 0.0;
        }
    }
    for (int c = 0; c < columns; ++c) {
        if (!_col_cover[size_t(c)]) {
            _col_sub[size_t(c)] += h;
            _col_key[size_t(c)] = _col_sub[size_t(c)];
        }
    }
    return 3;
}
