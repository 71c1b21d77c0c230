#pragma once

#include <QAccessibleWidget>
#include <QHash>

class RecordListView;

// What a screen reader sees of a record list: a list whose children are
// its rows (RecordRowAccessible), as Qt's own list views show theirs. The
// rows are made when asked for, so a list of 100,000 rows costs nothing
// until a reader walks it.
class RecordListAccessible : public QAccessibleWidget {
public:
    explicit RecordListAccessible(RecordListView* view);
    ~RecordListAccessible() override;
    // Makes Qt use this interface for every RecordListView.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // Whether a reader was given row `index` and its name has changed
    // since the reader last read it (a list refreshed with the same rows
    // tells nothing).
    bool rowNameChanged(int index) const;

private:
    RecordListView* view() const;
    // The row interfaces made so far, by row, and every one ever made
    // (rows move and go; Qt keeps an interface until it is deleted).
    mutable QHash<int, QAccessible::Id> m_rows;
    mutable QList<QAccessible::Id> m_made;
};
