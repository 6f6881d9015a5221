// The assignment solver on 500 x 500 random costs 0 to 999 against the
// floor: an O(n^3) shortest-augmenting-path solver with row and column
// potentials (Dijkstra-like growth of one alternating tree per row), written
// here. Both must reach the same total.

#include "legacy/Munkres.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

const int Size = 500;

// The seed is fixed, so every call returns the same matrix and both benchmarks time the same
// problem. Cell (r, c) lies at r * n + c.
std::vector<double> randomCosts(int n)
{
    std::mt19937 rng(500);
    std::uniform_int_distribution<int> cost(0, 999);
    std::vector<double> costs(size_t(n) * size_t(n));
    for (double& c : costs)
        c = cost(rng);
    return costs;
}

// Rows are added one at a time; each grows a tree of tight edges from the new
// row along reduced costs until it reaches a free column, then flips the path.
double shortestAugmentingPath(const std::vector<double>& costs, int n)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Potentials of rows and columns, kept from row to row. Index 0 is a virtual column that holds
    // the row being added, so real rows and columns count from 1.
    std::vector<double> u(size_t(n) + 1, 0.0);
    std::vector<double> v(size_t(n) + 1, 0.0);
    std::vector<int> rowOfColumn(size_t(n) + 1, 0); // 1-based rows, 0 = free
    std::vector<int> way(size_t(n) + 1, 0);
    std::vector<double> minv(size_t(n) + 1);
    std::vector<char> used(size_t(n) + 1);
    for (int i = 1; i <= n; ++i) {
        rowOfColumn[0] = i;
        int j0 = 0;
        std::fill(minv.begin(), minv.end(), inf);
        std::fill(used.begin(), used.end(), 0);
        do {
            used[size_t(j0)] = 1;
            const int i0 = rowOfColumn[size_t(j0)];
            const double* row = costs.data() + size_t(i0 - 1) * size_t(n);
            double delta = inf;
            int j1 = 0;
            for (int j = 1; j <= n; ++j) {
                if (used[size_t(j)])
                    continue;
                // The reduced cost, which the potentials keep from going below zero. minv keeps
                // the least one from any tree row to column j, and way the column it was reached
                // through.
                const double cur = row[j - 1] - u[size_t(i0)] - v[size_t(j)];
                if (cur < minv[size_t(j)]) {
                    minv[size_t(j)] = cur;
                    way[size_t(j)] = j0;
                }
                if (minv[size_t(j)] < delta) {
                    delta = minv[size_t(j)];
                    j1 = j;
                }
            }
            // Raising tree rows and lowering tree columns by delta leaves the tree's edges tight
            // and makes the edge to j1 tight too. Columns outside are now nearer by delta.
            for (int j = 0; j <= n; ++j) {
                if (used[size_t(j)]) {
                    u[size_t(rowOfColumn[size_t(j)])] += delta;
                    v[size_t(j)] -= delta;
                } else {
                    minv[size_t(j)] -= delta;
                }
            }
            j0 = j1;
        } while (rowOfColumn[size_t(j0)] != 0);
        // Each column on the path takes the row of the column before it, back to column 0. With
        // costs {1, 2; 1, 5}, row 2 wants column 1, which row 1 holds; row 1 moves to column 2,
        // row 2 takes column 1, and the total is 3.
        do {
            const int j1 = way[size_t(j0)];
            rowOfColumn[size_t(j0)] = rowOfColumn[size_t(j1)];
            j0 = j1;
        } while (j0 != 0);
    }
    double total = 0;
    for (int j = 1; j <= n; ++j)
        total += costs[size_t(rowOfColumn[size_t(j)] - 1) * size_t(n) + size_t(j - 1)];
    return total;
}

double munkresTotal(const std::vector<double>& costs, int n)
{
    Matrix<double> m(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            m(r, c) = costs[size_t(r) * size_t(n) + size_t(c)];
    Munkres solver;
    if (solver.solve(m) != Munkres::Solved)
        throw std::runtime_error("the solver failed");
    double total = 0;
    // The solver works in m itself and leaves 0 at the assigned cells, so the prices come from the
    // untouched costs.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (m(r, c) == 0.0)
                total += costs[size_t(r) * size_t(n) + size_t(c)];
    return total;
}

void checkTotalsAgree(benchmark::State& state, const std::vector<double>& costs)
{
    // Exact comparison holds because the costs are whole numbers and a total is at most 500 * 999
    // = 499,500. Assignments may differ where optima tie, so only totals are compared.
    const double ours = munkresTotal(costs, Size);
    const double floor = shortestAugmentingPath(costs, Size);
    if (ours != floor)
        state.SkipWithError("the totals differ");
    state.counters["total"] = ours;
}

void BM_Munkres500(benchmark::State& state)
{
    const std::vector<double> costs = randomCosts(Size);
    checkTotalsAgree(state, costs);
    // The timing includes filling the matrix and adding up the total, but not the check above.
    for (auto _ : state)
        benchmark::DoNotOptimize(munkresTotal(costs, Size));
}
BENCHMARK(BM_Munkres500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShortestAugmentingPath500(benchmark::State& state)
{
    const std::vector<double> costs = randomCosts(Size);
    for (auto _ : state)
        benchmark::DoNotOptimize(shortestAugmentingPath(costs, Size));
}
BENCHMARK(BM_ShortestAugmentingPath500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
