/*
 * Builds a page as one column by appending layouts and widgets in the order they are called, so
 * the order of the addHeader, addSearch, addDivider and addList calls is the order on screen.
 * Every widget it makes is parented to the page. The title and subtitle pointers stay null until
 * addHeader creates them, and the subtitle stays null when it is not asked for.
 */
#include "ui/RecordListPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/FocusRing.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/RecordList.h"
#include "ui/SearchField.h"

RecordListPage::RecordListPage(QWidget* page) : m_page(page), m_layout(new QVBoxLayout(page)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void RecordListPage::addHeader(QWidget* trailing, bool withSubtitle, int bottom) {
    auto* header = new QHBoxLayout;
    // The sides use the list inset, as the search row does, and the top uses the section gap; only
    // the room below is the caller's.
    header->setContentsMargins(Metrics::listInset, Metrics::sectionGap, Metrics::listInset, bottom);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Metrics::tightGap);
    m_title = Labels::create({}, TextStyle::Title2, QFont::Bold, m_page);
    texts->addWidget(m_title);
    if (withSubtitle) {
        // The subtitle is made only on request, so subtitle() stays null on pages without one.
        m_subtitle = Labels::create({}, TextStyle::Caption, m_page, true);
        m_subtitle->setWordWrap(true);
        texts->addWidget(m_subtitle);
    }
    // A stretch of 1 gives the titles all spare width, pushing the trailing widget to the right
    // edge.
    header->addLayout(texts, 1);
    if (trailing) header->addWidget(trailing);
    m_layout->addLayout(header);
}

QPushButton* RecordListPage::makeAddButton() const {
    auto* add = new QPushButton(m_page);
    add->setIcon(Icons::icon(QStringLiteral("plus"), m_page->palette().color(QPalette::ButtonText)));
    add->setDefault(true);
    FocusRing::attach(add);
    return add;
}

SearchField* RecordListPage::addSearch() {
    auto* search = new SearchField(m_page);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(Metrics::listInset, 0, Metrics::listInset, Metrics::itemGap);
    row->addWidget(search);
    m_layout->addLayout(row);
    return search;
}

void RecordListPage::addDivider() {
    m_layout->addWidget(Labels::divider(m_page));
}

RecordList* RecordListPage::addList(const QString& emptySymbol) {
    addDivider();
    auto* list = new RecordList(emptySymbol, m_page);
    // A stretch of 1 lets the list take all the height left under the rows above it.
    m_layout->addWidget(list, 1);
    return list;
}
