#pragma once

#include <QString>

#include "ui/Metrics.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class RecordList;
class SearchField;

// The frame a record list page is built in, top to bottom: the header (a
// bold title, a caption under it when asked, the page's own button at the
// right), whatever the page adds under it, the search row, a divider and
// the list filling the rest. The pages differ only in what they put in it.
class RecordListPage {
public:
    // Lays `page` out as a column without margins.
    explicit RecordListPage(QWidget* page);

    // The header row; `bottom` is the room under it.
    void addHeader(QWidget* trailing = nullptr, bool withSubtitle = false,
                   int bottom = Metrics::sectionGap);
    // The "+" button a header holds on a page that adds entries.
    QPushButton* makeAddButton() const;
    // A search field across the page.
    SearchField* addSearch();
    void addDivider();
    // The list, under a divider, taking the rest of the page.
    RecordList* addList(const QString& emptySymbol);

    QVBoxLayout* layout() const { return m_layout; }
    QLabel* title() const { return m_title; }
    QLabel* subtitle() const { return m_subtitle; }

private:
    QWidget* m_page;
    QVBoxLayout* m_layout;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
};
