#pragma once

#include <QAbstractItemDelegate>
#include <QHash>
#include <QPixmap>

#include "ui/ListRow.h"

// A range of one text part of a row shown as selected.
struct SelectedText {
    int part = -1;  // index into the row's placed parts
    int start = 0;
    int end = 0;
};

// Paints and measures described rows of a record list.
class RecordListDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Paints a row already placed; the spinner's bright spoke is `spoke`,
    // and `selected` (when given) a range of one of its texts.
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const ListRow& row,
                  const RowPlacement& placed, int spoke,
                  const SelectedText* selected = nullptr) const;

private:
    void paintCard(QPainter* p, const QStyleOptionViewItem& option, const ListRow& row,
                   const RowPlacement& placed) const;
    void paintText(QPainter* p, const QPalette& pal, const PlacedPart& pp,
                   const SelectedText* selected) const;
    void paintButton(QPainter* p, const QStyleOptionViewItem& option, const PlacedPart& pp) const;
    void paintFlatButton(QPainter* p, const QPalette& pal, const PlacedPart& pp) const;
    static void paintProgress(QPainter* p, const QPalette& pal, const PlacedPart& pp);
    static void paintToggle(QPainter* p, const QPalette& pal, const PlacedPart& pp);
    QPixmap symbol(const QString& name, int size, const QColor& color, qreal dpr) const;
    mutable QHash<QString, QPixmap> m_symbols;
};
