/*
 * Keeps every row's height in a vector and a Fenwick tree of prefix sums over it, so a row's top
 * and the row at an offset each cost a logarithmic walk. Rows not yet measured take the average of
 * the measured ones. setMeasured and forget keep the running sum, the count and the measured flags
 * in step. Each later change of one height goes through setHeight, which updates the tree, while
 * reset and insert rebuild the whole tree.
 */
#include "ui/RecordListHeights.h"

#include <algorithm>
#include <climits>

namespace {
constexpr int kDefaultEstimate = 64;
}  // namespace

void RecordListHeights::reset(int count) {
    // The estimate is taken before the sums are cleared, so after a reset the new rows start at
    // the average measured before it, or at the default when nothing was measured.
    const int e = estimate();
    m_heights.fill(e, count);
    m_measured.fill(0, count);
    m_measuredSum = 0;
    m_measuredCount = 0;
    buildTree();
}

void RecordListHeights::forgetMeasures() {
    std::fill(m_measured.begin(), m_measured.end(), char(0));
    m_measuredSum = 0;
    m_measuredCount = 0;
}

int RecordListHeights::estimate() const {
    return m_measuredCount > 0 ? int(m_measuredSum / m_measuredCount) : kDefaultEstimate;
}

void RecordListHeights::setMeasured(int row, int height) {
    // Forgetting first keeps a row measured twice from being counted twice in the sum and the
    // count.
    forget(row);
    m_measured[row] = 1;
    m_measuredSum += height;
    ++m_measuredCount;
    setHeight(row, height);
}

void RecordListHeights::forget(int row) {
    if (!m_measured[row]) return;
    m_measured[row] = 0;
    // The stored height is the one added to the sum when the row was measured, so the sum goes
    // back to what it was without the row.
    m_measuredSum -= m_heights[row];
    --m_measuredCount;
}

void RecordListHeights::insert(int start, int count) {
    m_heights.insert(start, count, estimate());
    m_measured.insert(start, count, char(0));
    buildTree();
}

void RecordListHeights::buildTree() {
    const int n = count();
    m_tree.fill(0, n + 1);
    for (int i = 1; i <= n; ++i) {
        m_tree[i] += m_heights[i - 1];
        // A linear build: each node adds its total into its parent at i plus its lowest set bit;
        // with four rows, node 1 goes into 2, and nodes 2 and 3 go into 4.
        const int j = i + (i & -i);
        if (j <= n) m_tree[j] += m_tree[i];
    }
}

int RecordListHeights::top(int row) const {
    qint64 sum = 0;
    // Sums the heights of rows 0 to row-1 by clearing the lowest bit each step; for row 6 that is
    // tree[6] (rows 4 and 5) plus tree[4] (rows 0 to 3).
    for (int i = std::min(row, count()); i > 0; i -= i & -i) sum += m_tree[i];
    return int(std::min<qint64>(sum, INT_MAX / 2));
}

int RecordListHeights::rowAt(int y) const {
    const int n = count();
    if (n == 0) return -1;
    int pos = 0;
    qint64 rest = y;
    int step = 1;
    while (step * 2 <= n) step *= 2;
    for (; step > 0; step /= 2) {
        // Descends to the largest pos whose prefix sum is at most y; with heights 10 and 20 and y
        // 15, tree[2]=30 is skipped and tree[1]=10 taken, giving row 1. A y at or past the total
        // yields n and is clamped to n-1, and a negative y yields 0.
        if (pos + step <= n && m_tree[pos + step] <= rest) {
            pos += step;
            rest -= m_tree[pos];
        }
    }
    return std::clamp(pos, 0, n - 1);
}

void RecordListHeights::setHeight(int row, int height) {
    const int delta = height - m_heights[row];
    m_heights[row] = height;
    if (delta == 0) return;
    // Tree positions are one-based, so the walk starts at row+1 and adds the delta to every node
    // that covers the row.
    for (int i = row + 1; i <= count(); i += i & -i) m_tree[i] += delta;
}
