#pragma once

#include <QVector>

// The heights of a record list's rows: each measured when first shown,
// the others counted at the average of the measured ones, and a Fenwick
// tree over them, so the top of any row and the row at any offset are
// found in logarithmic time over 100,000 rows.
class RecordListHeights {
public:
    // `count` rows, none measured.
    void reset(int count);
    // Every row to be measured again (the width changed), heights kept.
    void forgetMeasures();
    int count() const { return int(m_heights.size()); }
    int height(int row) const { return m_heights[row]; }
    bool measured(int row) const { return m_measured[row] != 0; }
    int measuredCount() const { return m_measuredCount; }
    // The height of a row not measured yet.
    int estimate() const;
    // Sets a row's measured height.
    void setMeasured(int row, int height);
    // Marks a row to be measured again (its content changed).
    void forget(int row);
    // `count` rows inserted at `start`, counted at the estimate.
    void insert(int start, int count);
    int top(int row) const;
    int total() const { return top(count()); }
    // The row at offset `y` (clamped to the rows; -1: no rows).
    int rowAt(int y) const;

private:
    void setHeight(int row, int height);
    void buildTree();
    QVector<int> m_heights;
    QVector<char> m_measured;
    QVector<qint64> m_tree;
    qint64 m_measuredSum = 0;
    int m_measuredCount = 0;
};
