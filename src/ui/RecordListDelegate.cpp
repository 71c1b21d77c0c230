/*
 * Paints and measures record-list rows described by a RecordListModel. sizeHint and paint both lay
 * the row out with ListRows::place for the option's rect and font, so the measured height and the
 * painted parts come from the same placement. paintRow draws the card, then each placed part by
 * kind. Symbol pixmaps are cached in m_symbols by name, size, colour and device pixel ratio.
 */
#include "ui/RecordListDelegate.h"

#include <QApplication>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "ui/BusySpinner.h"
#include "ui/Colors.h"
#include "ui/Icons.h"
#include "ui/RecordListModel.h"

namespace {

// qobject_cast yields null for any other model; callers then paint nothing and measure an empty
// size.
const RecordListModel* rowsOf(const QModelIndex& index) {
    return qobject_cast<const RecordListModel*>(index.model());
}

// An explicit colour wins; otherwise secondary parts use the secondary colour and the rest use the
// window text colour.
QColor textColor(const ListPart& part, const QPalette& palette) {
    if (part.color.isValid()) return part.color;
    return part.secondary ? Colors::secondary(palette) : palette.color(QPalette::WindowText);
}

// A card's colour under the mouse: a touch of the text colour over it.
QColor hovered(const QColor& card, const QPalette& palette) {
    const QColor ink = palette.color(QPalette::WindowText);
    // Each channel moves 5% toward the text colour and the card's alpha is kept: a white card
    // (1.0) under black text becomes 0.95.
    const double a = 0.05;
    return QColor::fromRgbF(float(card.redF() * (1 - a) + ink.redF() * a),
                            float(card.greenF() * (1 - a) + ink.greenF() * a),
                            float(card.blueF() * (1 - a) + ink.blueF() * a), card.alphaF());
}

// The key joins name, size, rgba and ratio, so the same symbol in another colour or at another
// screen scale gets its own pixmap.
QString symbolKey(const QString& name, int size, const QColor& color, qreal dpr) {
    return QStringLiteral("%1/%2/%3/%4").arg(name).arg(size).arg(color.rgba()).arg(dpr);
}

}  // namespace

QPixmap RecordListDelegate::symbol(const QString& name, int size, const QColor& color,
                                   qreal dpr) const {
    const QString key = symbolKey(name, size, color, dpr);
    auto it = m_symbols.constFind(key);
    if (it != m_symbols.constEnd()) return *it;
    const QPixmap pixmap = Icons::pixmap(name, size, color, dpr);
    m_symbols.insert(key, pixmap);
    return pixmap;
}

QSize RecordListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const RecordListModel* model = rowsOf(index);
    if (!model) return {};
    const RowPlacement placed =
        ListRows::place(model->rowAt(index.row()), option.rect, option.font);
    // The width is the option's own; only the height comes from the placement.
    return {option.rect.width(), placed.height};
}

void RecordListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const RecordListModel* model = rowsOf(index);
    if (!model) return;
    const ListRow row = model->rowAt(index.row());
    // Spoke 0 and no selection: this path draws spinners at their first spoke and never shows a
    // text selection.
    paintRow(painter, option, row, ListRows::place(row, option.rect, option.font), 0);
}

void RecordListDelegate::paintRow(QPainter* p, const QStyleOptionViewItem& option,
                                  const ListRow& row, const RowPlacement& placed, int spoke,
                                  const SelectedText* selected) const {
    const QPalette& pal = option.palette;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (!row.header) paintCard(p, option, row, placed);
    for (int i = 0; i < placed.parts.size(); ++i) {
        const PlacedPart& pp = placed.parts.at(i);
        const ListPart& part = pp.part;
        const QRect& r = pp.rect;
        switch (part.kind) {
            case ListPart::Kind::text:
                // A selection is handed only to the text part whose index it names.
                paintText(p, pal, pp, selected && selected->part == i ? selected : nullptr);
                break;
            case ListPart::Kind::symbol:
                p->drawPixmap(r.topLeft(), symbol(part.symbol, r.height(), textColor(part, pal),
                                                  p->device()->devicePixelRatioF()));
                break;
            case ListPart::Kind::button:
                paintButton(p, option, pp);
                break;
            case ListPart::Kind::progress:
                paintProgress(p, pal, pp);
                break;
            case ListPart::Kind::toggle:
                paintToggle(p, pal, pp);
                break;
            case ListPart::Kind::spinner:
                BusySpinner::paintSpokes(
                    *p, QRectF(r), spoke,
                    part.color.isValid() ? part.color : pal.color(QPalette::WindowText));
                break;
            case ListPart::Kind::stretch:
                break;
        }
    }
    p->restore();
}

void RecordListDelegate::paintCard(QPainter* p, const QStyleOptionViewItem& option,
                                   const ListRow& row, const RowPlacement& placed) const {
    const QPalette& pal = option.palette;
    // The row's share of its group's card: rounded at the group's ends. A
    // rounded rectangle running past the ends that are not the group's,
    // cut at the row: no path arithmetic on each paint.
    const QRectF card = QRectF(placed.card);
    // With r = 8, a middle row's rounded rect runs 16 px above and below the card, so its corners
    // fall outside the clip and only straight edges show; a first row keeps its top corners and a
    // last row its bottom ones.
    const double r = 8;
    const QRectF rounded =
        card.adjusted(0, row.firstInGroup ? 0 : -2 * r, 0, row.lastInGroup ? 0 : 2 * r);
    QColor fill = Colors::controlBackground(pal);
    // The row under the mouse is tinted a little, as a polished list is.
    if (option.state & QStyle::State_MouseOver) fill = hovered(fill, pal);
    p->save();
    // The clip keeps the overhanging corners of the enlarged rect off the neighbouring rows.
    p->setClipRect(placed.card);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(rounded, r, r);
    p->restore();
    // The hairline starts cardPadding in from the left on the top edge of each row except a
    // group's first, so it falls between rows.
    if (!row.firstInGroup)
        p->fillRect(QRect(placed.card.left() + ListRows::cardPadding, placed.card.top(),
                          placed.card.width() - ListRows::cardPadding, 1),
                    Colors::separator(pal));
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(Colors::withOpacity(Colors::accent(pal), 0.7), 2));
        p->setBrush(Qt::NoBrush);
        // The ring is inset 1 px, so its 2 px pen stays within the card.
        p->drawRoundedRect(card.adjusted(1, 1, -1, -1), 6, 6);
    }
}

void RecordListDelegate::paintText(QPainter* p, const QPalette& pal, const PlacedPart& pp,
                                   const SelectedText* selected) const {
    if (selected) {
        // The selection under the text, as a text field shows it.
        const QColor highlight = Colors::withOpacity(Colors::accent(pal), 0.35);
        // The highlight is filled before the glyphs, so the text is drawn on top of it.
        for (const QRect& r : ListRows::rangeRects(pp, selected->start, selected->end))
            p->fillRect(r, highlight);
    }
    // Shaped once when the row was placed.
    p->setPen(textColor(pp.part, pal));
    // Glyph runs are positioned from the part's top left, so each is drawn from that point without
    // being shaped again.
    for (const QGlyphRun& run : pp.runs) p->drawGlyphRun(pp.rect.topLeft(), run);
}

void RecordListDelegate::paintButton(QPainter* p, const QStyleOptionViewItem& option,
                                     const PlacedPart& pp) const {
    const ListPart& part = pp.part;
    const QRect& r = pp.rect;
    const QPalette& pal = option.palette;
    // A button without a title is its icon alone, sized by Typography::pixels(14) and centred in
    // the rect with a 1 px nudge right and down; a disabled one keeps its colour at 40% opacity.
    if (part.text.isEmpty()) {
        const int s = Typography::pixels(14);
        QColor c = part.color.isValid() ? part.color : Colors::secondary(pal);
        if (!part.enabled) c = Colors::withOpacity(c, 0.4);
        const QPoint at(r.center().x() - s / 2 + 1, r.center().y() - s / 2 + 1);
        p->drawPixmap(at, symbol(part.symbol, s, c, p->device()->devicePixelRatioF()));
        return;
    }
    if (part.flat) {
        paintFlatButton(p, pal, pp);
        return;
    }
    QStyleOptionButton b;
    b.rect = r;
    b.palette = pal;
    // A disabled button is drawn with the palette's Disabled group and without State_Enabled, so
    // the style greys it.
    if (!part.enabled) b.palette.setCurrentColorGroup(QPalette::Disabled);
    b.text = part.text;
    b.fontMetrics = QFontMetrics(Typography::font(part.style));
    b.state = part.enabled ? QStyle::State_Enabled | QStyle::State_Raised : QStyle::State_Raised;
    p->setFont(Typography::font(part.style));
    QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p, option.widget);
}

void RecordListDelegate::paintFlatButton(QPainter* p, const QPalette& pal,
                                         const PlacedPart& pp) const {
    const ListPart& part = pp.part;
    const QRect& r = pp.rect;
    const QFont f = Typography::font(part.style, part.weight);
    const QFontMetrics m(f);
    QColor c = part.color.isValid() ? part.color : pal.color(QPalette::ButtonText);
    if (!part.enabled) c = Colors::withOpacity(c, 0.4);
    // Contents start 4 px in. An icon is as tall as the font's ascent and pushes the title right
    // by its size plus 4 px: with a 13 px ascent the title starts at left + 21.
    int x = r.left() + 4;
    if (!part.symbol.isEmpty()) {
        const int s = m.ascent();
        p->drawPixmap(QPoint(x, r.center().y() - s / 2),
                      symbol(part.symbol, s, c, p->device()->devicePixelRatioF()));
        x += s + 4;
    }
    p->setFont(f);
    p->setPen(c);
    p->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                part.text);
}

void RecordListDelegate::paintProgress(QPainter* p, const QPalette& pal, const PlacedPart& pp) {
    // The track shrinks by 0.5 px at top and bottom, and its radius is half its height, which
    // gives it round ends.
    const QRectF track = QRectF(pp.rect).adjusted(0, 0.5, 0, -0.5);
    p->setPen(Qt::NoPen);
    p->setBrush(Colors::withOpacity(pal.color(QPalette::WindowText), 0.12));
    p->drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // Values are clamped to 0..100: at 0 only the track shows, and a value of 40 fills 40% of the
    // track's width.
    const double done = std::clamp(pp.part.value, 0, 100) / 100.0;
    if (done <= 0) return;
    p->setBrush(Colors::accent(pal));
    QRectF bar = track;
    bar.setWidth(track.width() * done);
    p->drawRoundedRect(bar, track.height() / 2, track.height() / 2);
}

void RecordListDelegate::paintToggle(QPainter* p, const QPalette& pal, const PlacedPart& pp) {
    const QRectF track(pp.rect);
    const bool on = pp.part.checked;
    QPainterPath path;
    path.addRoundedRect(track, track.height() / 2, track.height() / 2);
    p->fillPath(path, on ? Colors::accent(pal)
                         : Colors::withOpacity(pal.color(QPalette::WindowText), 0.18));
    // The knob is a circle 2 px inside the track: in a 20 px high track it is 16 px wide and sits
    // 2 px from the right end when on, or 2 px from the left end when off.
    const double d = track.height() - 4;
    const double x = on ? track.right() - 2 - d : track.left() + 2;
    p->setPen(QPen(Colors::withOpacity(Qt::black, 0.15), 0.5));
    p->setBrush(Qt::white);
    p->drawEllipse(QRectF(x, track.top() + 2, d, d));
}
