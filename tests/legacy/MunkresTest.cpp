// The assignment solver against brute force over every injective choice of
// columns for the rows (or rows for the columns).

#include "legacy/Munkres.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

const double Inf = std::numeric_limits<double>::infinity();

Matrix<double> matrixOf(const std::vector<std::vector<double>>& rows)
{
    Matrix<double> m(int(rows.size()), rows.empty() ? 0 : int(rows.front().size()));
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.columns(); ++c)
            m(r, c) = rows[size_t(r)][size_t(c)];
    return m;
}

// The smallest total over every way to give each entry of the shorter side
// its own entry of the longer side.
double bruteForceMinimum(const Matrix<double>& m)
{
    const bool byRows = m.rows() <= m.columns();
    const int k = std::min(m.rows(), m.columns());
    const int n = std::max(m.rows(), m.columns());
    auto cost = [&](int shortIndex, int longIndex) {
        return byRows ? m(shortIndex, longIndex) : m(longIndex, shortIndex);
    };
    double best = Inf;
    std::vector<int> chosen(size_t(k), -1);
    std::vector<bool> used(size_t(n), false);
    std::function<void(int, double)> walk = [&](int index, double total) {
        if (index == k) {
            best = std::min(best, total);
            return;
        }
        for (int j = 0; j < n; ++j) {
            if (used[size_t(j)])
                continue;
            used[size_t(j)] = true;
            walk(index + 1, total + cost(index, j));
            used[size_t(j)] = false;
        }
    };
    walk(0, 0.0);
    return best;
}

// Checks the form of a result (0 at min(rows, columns) entries, one per row
// and column at most, -1 elsewhere) and returns the picked total of `costs`.
double pickedTotal(const Matrix<double>& result, const Matrix<double>& costs)
{
    EXPECT_EQ(result.rows(), costs.rows());
    EXPECT_EQ(result.columns(), costs.columns());
    std::vector<int> perRow(size_t(result.rows()), 0);
    std::vector<int> perColumn(size_t(result.columns()), 0);
    int zeros = 0;
    double total = 0;
    for (int r = 0; r < result.rows(); ++r) {
        for (int c = 0; c < result.columns(); ++c) {
            const double v = result(r, c);
            if (v == 0.0) {
                ++zeros;
                ++perRow[size_t(r)];
                ++perColumn[size_t(c)];
                total += costs(r, c);
            } else {
                EXPECT_EQ(v, -1.0) << "entry (" << r << ", " << c << ")";
            }
        }
    }
    EXPECT_EQ(zeros, std::min(result.rows(), result.columns()));
    for (int count : perRow)
        EXPECT_LE(count, 1);
    for (int count : perColumn)
        EXPECT_LE(count, 1);
    return total;
}

enum class Costs { Integers, Reals, Ties, AllEqual, NoZero, Negative };

Matrix<double> randomCosts(int rows, int columns, Costs kind, std::mt19937& rng)
{
    Matrix<double> m(rows, columns);
    std::uniform_int_distribution<int> integers(0, 99);
    std::uniform_int_distribution<int> few(0, 2);
    std::uniform_int_distribution<int> positive(1, 50);
    std::uniform_int_distribution<int> signedIntegers(-40, 40);
    std::uniform_real_distribution<double> reals(0.0, 10.0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            switch (kind) {
            case Costs::Integers:
                m(r, c) = integers(rng);
                break;
            case Costs::Reals:
                m(r, c) = reals(rng);
                break;
            case Costs::Ties:
                m(r, c) = few(rng);
                break;
            case Costs::AllEqual:
                m(r, c) = 7;
                break;
            case Costs::NoZero:
                m(r, c) = positive(rng);
                break;
            case Costs::Negative:
                m(r, c) = signedIntegers(rng) + 0.25 * few(rng);
                break;
            }
        }
    }
    return m;
}

} // namespace

TEST(Munkres, EveryShapeUpToSevenBySevenFindsTheBruteForceMinimum)
{
    std::mt19937 rng(20261213);
    const Costs kinds[] = {Costs::Integers, Costs::Reals, Costs::Ties, Costs::AllEqual, Costs::NoZero, Costs::Negative};
    Munkres solver;
    for (Costs kind : kinds) {
        for (int rows = 1; rows <= 7; ++rows) {
            for (int columns = 1; columns <= 7; ++columns) {
                for (int trial = 0; trial < 3; ++trial) {
                    const Matrix<double> costs = randomCosts(rows, columns, kind, rng);
                    Matrix<double> m = costs;
                    ASSERT_EQ(solver.solve(m), Munkres::Solved);
                    const double expected = bruteForceMinimum(costs);
                    const double total = pickedTotal(m, costs);
                    EXPECT_NEAR(total, expected, 1e-9 * (1 + std::fabs(expected)))
                        << rows << " x " << columns << " kind " << int(kind) << " trial " << trial;
                }
            }
        }
    }
}

TEST(Munkres, TheSameObjectSolvingAgainGivesTheSameAnswer)
{
    std::mt19937 rng(7);
    const Matrix<double> a = randomCosts(6, 6, Costs::Ties, rng);
    const Matrix<double> b = randomCosts(5, 7, Costs::Integers, rng);
    Munkres solver;
    Matrix<double> first = a;
    ASSERT_EQ(solver.solve(first), Munkres::Solved);
    Matrix<double> other = b;
    ASSERT_EQ(solver.solve(other), Munkres::Solved);
    Matrix<double> again = a;
    ASSERT_EQ(solver.solve(again), Munkres::Solved);
    EXPECT_TRUE(again == first);
    Matrix<double> fresh = a;
    Munkres newSolver;
    ASSERT_EQ(newSolver.solve(fresh), Munkres::Solved);
    EXPECT_TRUE(fresh == first);
    // Stars of an earlier call on a larger matrix must not survive either.
    Matrix<double> small = matrixOf({{3, 1}, {1, 3}});
    ASSERT_EQ(solver.solve(small), Munkres::Solved);
    EXPECT_TRUE(small == matrixOf({{-1, 0}, {0, -1}}));
}

TEST(Munkres, CasesOfTheMethod)
{
    Munkres solver;
    // Two rows, three columns: one entry a row, different columns, the last column unused.
    Matrix<double> wide = matrixOf({{4, 1, 3}, {2, 0, 5}});
    ASSERT_EQ(solver.solve(wide), Munkres::Solved);
    EXPECT_TRUE(wide == matrixOf({{-1, 0, -1}, {0, -1, -1}}));

    // Row minima in pairwise different columns, the only optimum: exactly those.
    Matrix<double> minima = matrixOf({{9, 2, 7}, {1, 8, 6}, {5, 4, 3}});
    ASSERT_EQ(solver.solve(minima), Munkres::Solved);
    EXPECT_TRUE(minima == matrixOf({{-1, 0, -1}, {0, -1, -1}, {-1, -1, 0}}));

    // No zero anywhere: the first zeros come from step 5.
    Matrix<double> noZero = matrixOf({{5, 6}, {7, 9}});
    ASSERT_EQ(solver.solve(noZero), Munkres::Solved);
    EXPECT_TRUE(noZero == matrixOf({{-1, 0}, {0, -1}}));

    Matrix<double> empty(0, 4);
    EXPECT_EQ(solver.solve(empty), Munkres::Solved);
    EXPECT_EQ(empty.rows(), 0);
}

// An infinite cost is forbidden: it is picked only where every assignment
// needs one, and the solver says so.
TEST(Munkres, InfiniteCostsArePickedOnlyWhereNothingElseIsLeft)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<double>> costs;
        std::vector<std::vector<double>> expected;
        Munkres::Status status;
    };
    const Case cases[] = {
        // The largest finite cost plus 1 would make the forbidden pair the cheaper (0 + 6 < 5 + 5).
        {"forbidden corner", {{0, 5}, {5, Inf}}, {{-1, 0}, {0, -1}}, Munkres::Solved},
        {"forbidden diagonal", {{Inf, 1, 2}, {1, Inf, 2}, {1, 2, Inf}}, {}, Munkres::Solved},
        {"one row all forbidden", {{Inf, Inf}, {3, 4}}, {}, Munkres::ForbiddenEntry},
        {"all forbidden", {{Inf, Inf}, {Inf, Inf}}, {}, Munkres::ForbiddenEntry},
        // Two forbidden entries are needed only when one will not do.
        {"fewest forbidden", {{Inf, Inf, 0}, {Inf, Inf, 9}, {Inf, 1, Inf}}, {}, Munkres::ForbiddenEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix<double> costs = matrixOf(c.costs);
        Matrix<double> m = costs;
        Munkres solver;
        EXPECT_EQ(solver.solve(m), c.status);
        if (!c.expected.empty()) {
            EXPECT_TRUE(m == matrixOf(c.expected));
        }
        pickedTotal(m, costs);
        int forbidden = 0;
        for (int r = 0; r < m.rows(); ++r)
            for (int col = 0; col < m.columns(); ++col)
                if (m(r, col) == 0.0 && std::isinf(costs(r, col)))
                    ++forbidden;
        // Brute force on the same matrix with the forbidden entries counted apart.
        Matrix<double> counts = costs;
        for (int r = 0; r < counts.rows(); ++r)
            for (int col = 0; col < counts.columns(); ++col)
                counts(r, col) = std::isinf(costs(r, col)) ? 1 : 0;
        EXPECT_EQ(forbidden, int(bruteForceMinimum(counts)));
        EXPECT_EQ(forbidden > 0, c.status == Munkres::ForbiddenEntry);
    }
    EXPECT_FALSE(Munkres::statusText(Munkres::ForbiddenEntry).isEmpty());
}

TEST(Munkres, CostsThatNoMinimumCanBeFoundAmongAreRefused)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<std::vector<double>>> bad = {
        {{1, NaN}, {2, 3}},
        {{1, -Inf}, {2, 3}},
        {{NaN}},
        {{1e308, 0}, {0, 1e308}},
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        const Matrix<double> given = matrixOf(bad[i]);
        Matrix<double> m = given;
        Munkres solver;
        const Munkres::Status status = solver.solve(m);
        EXPECT_TRUE(status == Munkres::InvalidCost || status == Munkres::CostOutOfRange);
        EXPECT_FALSE(Munkres::statusText(status).isEmpty());
        // The caller's matrix is left as it was (NaN compares unequal to itself).
        for (int r = 0; r < m.rows(); ++r)
            for (int c = 0; c < m.columns(); ++c)
                EXPECT_TRUE(m(r, c) == given(r, c) || (std::isnan(m(r, c)) && std::isnan(given(r, c))));
    }
}

TEST(Munkres, NegativeCostsAreShiftedNotMisread)
{
    const Matrix<double> costs = matrixOf({{-5, -1, 2}, {-3, -7, 0}, {4, -2, -9}});
    Matrix<double> m = costs;
    Munkres solver;
    ASSERT_EQ(solver.solve(m), Munkres::Solved);
    EXPECT_EQ(pickedTotal(m, costs), bruteForceMinimum(costs));
    EXPECT_EQ(pickedTotal(m, costs), -21);
}

// Costs that span the whole range of doubles, or differ only in their last
// bits, leave step 5 with minima that rounding can swallow: every call still
// ends, either with a complete assignment as good as brute force to within
// rounding of the largest cost, or with an error and the matrix untouched.
TEST(Munkres, ExtremeRealCostsEndWithAnAnswerOrAnError)
{
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> exponent(-300, 300);
    std::uniform_int_distribution<int> pick(0, 3);
    for (int kind = 0; kind < 2; ++kind) {
        for (int trial = 0; trial < 400; ++trial) {
            const int rows = 1 + int(rng() % 6);
            const int columns = 1 + int(rng() % 6);
            Matrix<double> costs(rows, columns);
            const double big = std::ldexp(1.0, 40 + int(rng() % 30));
            double largest = 0;
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    const int p = pick(rng);
                    if (kind == 0)
                        costs(r, c) = (p == 0 ? -1 : 1) * std::pow(10.0, exponent(rng));
                    else
                        costs(r, c) = p == 0 ? 0.0 : p == 1 ? big : p == 2 ? big * (1 + 1e-15 * (rng() % 5)) : 1e-3 * (rng() % 1000);
                    largest = std::max(largest, std::fabs(costs(r, c)));
                }
            }
            Matrix<double> m = costs;
            Munkres solver;
            const Munkres::Status status = solver.solve(m);
            SCOPED_TRACE(testing::Message() << "kind " << kind << " trial " << trial);
            if (status == Munkres::Solved) {
                const double total = pickedTotal(m, costs);
                EXPECT_LE(total - bruteForceMinimum(costs), 1e-12 * largest * std::min(rows, columns));
            } else {
                EXPECT_EQ(status, Munkres::NoProgress);
                EXPECT_TRUE(m == costs);
            }
        }
    }
}
