/*
 * Lays out a one-row strip of tab buttons from a tab list, an active key and a busy flag.
 * `setState`, `setTrailing` and width changes in `resizeEvent` all lead to `relayout`. `relayout`
 * asks `currentSplit` (and through it the static `computeSplitInner`) which tabs fit, builds their
 * buttons with the caller's builder, and puts the rest in a "+N" tool button whose menu reports
 * picks through `onActivate`. Tab widths come from `estimatedWidth`, not from the real buttons, so
 * the split can be computed before any button exists.
 */
#include "windows/OverflowTabsView.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolButton>

#include "ui/Graphemes.h"
#include "ui/Icons.h"

namespace {

constexpr int kChevronSize = 9;
constexpr int kChevronGap = 2;

// The text's advance plus the gap and the chevron make the width; the height is the taller of the
// font line and the chevron. For a text advance of 14 this gives 14 + 2 + 9 = 25.
QSize countWithChevronSize(const QString& count, const QFont& font) {
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(count) + kChevronGap + kChevronSize,
            std::max(metrics.height(), kChevronSize)};
}

QIcon countWithChevron(const QString& count, const QFont& font, const QColor& color, qreal dpr) {
    const QSize size = countWithChevronSize(count, font);
    // The pixmap is sized in device pixels, and setting the ratio lets the painting below use
    // logical units, so the label stays sharp on high-density screens.
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(color);
    const int textWidth = size.width() - kChevronGap - kChevronSize;
    painter.drawText(QRect(0, 0, textWidth, size.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     count);
    // The chevron is centred vertically in the label's height, just after the text and the gap.
    painter.drawPixmap(QPoint(textWidth + kChevronGap, (size.height() - kChevronSize) / 2),
                       Icons::pixmap("chevron.down", kChevronSize, color, dpr));
    return QIcon(pixmap);
}

}  // namespace

OverflowTabsView::OverflowTabsView(TabButtonBuilder tabButton, QWidget* parent)
    : QWidget(parent), m_tabButton(std::move(tabButton)) {
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(int(spacing));
    // The fixed height and zero minimum width let the parent shrink the strip freely; narrowing it
    // moves tabs into the menu instead of clipping them.
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(0);
}

double OverflowTabsView::estimatedWidth(const QString& title) {
    // For example, a six-grapheme title is 6 * 7.5 + 26 = 71 points. Graphemes are counted rather
    // than UTF-16 units, so combined characters count once.
    return Graphemes::count(title) * 7.5 + 26;
}

OverflowTabsView::Split OverflowTabsView::computeSplitInner(const QList<EditorTab>& tabs,
                                                            const std::optional<QString>& activeKey,
                                                            double available, double spacing,
                                                            double overflowWidth) {
    Split split;
    if (tabs.isEmpty()) return split;
    // The first tab is always visible, even when it alone is wider than the available width.
    split.visible << tabs[0];
    double used = estimatedWidth(tabs[0].title);
    const qsizetype n = tabs.size();
    for (qsizetype i = 1; i < n; ++i) {
        used += estimatedWidth(tabs[i].title) + spacing;
        // Room for the overflow button is kept only while later tabs remain. With 300 available,
        // spacing 6 and three tabs of 101: 101, then 208 + 58 = 266 fits, then 315 with no reserve
        // does not, so the third tab is hidden.
        const double reserve = i < n - 1 ? overflowWidth + spacing : 0;
        if (used + reserve <= available) {
            split.visible << tabs[i];
            continue;
        }
        // A later, shorter tab is never pulled forward.
        split.hidden = tabs.mid(i);
        break;
    }
    if (activeKey) {
        for (qsizetype h = 0; h < split.hidden.size(); ++h) {
            if (split.hidden[h].key != *activeKey) continue;
            // A hidden active tab takes the place of the last visible one, which moves into the
            // menu, so both counts stay the same. In the example above, an active third tab gives
            // visible [first, third] and hidden [second].
            std::swap(split.hidden[h], split.visible.last());
            break;
        }
    }
    return split;
}

OverflowTabsView::Split OverflowTabsView::currentSplit() const {
    // The trailing control's width is kept free only while one is set.
    const double reserve = m_trailing ? trailingWidth + spacing : 0;
    return computeSplitInner(m_tabs, m_activeKey, width() - reserve, spacing, overflowWidth);
}

void OverflowTabsView::setState(const QList<EditorTab>& tabs,
                                const std::optional<QString>& activeKey, bool busy) {
    m_tabs = tabs;
    m_activeKey = activeKey;
    m_busy = busy;
    relayout();
}

void OverflowTabsView::setTrailing(QWidget* trailing) {
    m_trailing = trailing;
    if (trailing) trailing->setParent(this);
    relayout();
}

void OverflowTabsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Height-only changes and resizes while a relayout is already queued are ignored, so a burst
    // of resizes leads to one rebuild.
    if (event->oldSize().width() == event->size().width() || m_relayoutPending) return;
    // Not inside the parent's layout pass that resized us: after it.
    m_relayoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_relayoutPending = false;
            relayout();
        },
        Qt::QueuedConnection);
}

void OverflowTabsView::relayout() {
    // The tab whose button has the keyboard focus keeps it in the new row
    // (a tab chosen with Space rebuilds the row); given before the old
    // buttons go, so that it never jumps past the row meanwhile.
    std::optional<QString> focusedKey;
    // Only indices of tab buttons are checked; the overflow button at the end of m_items has no
    // key.
    for (qsizetype i = 0; i < m_itemKeys.size(); ++i)
        if (m_items.at(i)->hasFocus()) focusedKey = m_itemKeys.at(i);
    const QList<QWidget*> old = std::exchange(m_items, {});
    m_itemKeys.clear();
    while (m_row->count() > 0) delete m_row->takeAt(0);
    m_overflow = nullptr;
    m_row->setSpacing(int(spacing));

    const Split split = currentSplit();
    for (const EditorTab& tab : split.visible) {
        QWidget* button = m_tabButton(tab, this);
        m_items << button;
        m_itemKeys << tab.key;
        m_row->addWidget(button, 0, Qt::AlignVCenter);
        button->show();  // at once, not queued: a grab may follow this layout
        if (tab.key == focusedKey) button->setFocus(Qt::OtherFocusReason);
    }
    // Later: a button may be inside its own click handler right now.
    for (QWidget* item : old) {
        item->hide();
        item->deleteLater();
    }
    if (!split.hidden.isEmpty()) {
        m_overflow = new QToolButton(this);
        m_overflow->setObjectName("overflowButton");
        m_overflow->setText(QStringLiteral("+%1").arg(split.hidden.size()));
        QFont font = m_overflow->font();
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        m_overflow->setFont(font);
        // The count and the chevron 2 points after it, drawn as one label:
        // the style's own icon and text leave a wide gap between them.
        m_overflow->setIcon(countWithChevron(
            m_overflow->text(), font, palette().color(QPalette::ButtonText), devicePixelRatioF()));
        m_overflow->setIconSize(countWithChevronSize(m_overflow->text(), font));
        m_overflow->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_overflow->setAutoRaise(true);
        m_overflow->setPopupMode(QToolButton::InstantPopup);
        m_overflow->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0; }");
        m_overflow->setFixedWidth(int(overflowWidth));
        auto* menu = new QMenu(m_overflow);
        for (const EditorTab& tab : split.hidden) {
            // A single '&' in a menu text marks a shortcut letter, so it is doubled to show the
            // title as written.
            QAction* action = menu->addAction(QString(tab.title).replace('&', "&&"));
            const QString key = tab.key;
            connect(action, &QAction::triggered, this, [this, key] {
                // m_busy is read when the item is chosen, not when the menu was built, so a pick
                // during a request is ignored.
                if (!m_busy && onActivate) onActivate(key);
            });
        }
        m_overflow->setMenu(menu);
        m_items << m_overflow;
        m_row->addWidget(m_overflow, 0, Qt::AlignVCenter);
        m_overflow->show();
    }
    if (m_trailing) {
        m_row->addWidget(m_trailing, 0, Qt::AlignVCenter);
        m_trailing->show();
    }
    // The stretch after the items keeps the tabs packed to the left.
    m_row->addStretch(1);
    // Activating now gives the new buttons their geometry immediately instead of at the next event
    // loop pass.
    m_row->activate();
}
