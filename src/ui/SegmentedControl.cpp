#include "ui/SegmentedControl.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <numeric>

#include "ui/Accessible.h"
#include "ui/Colors.h"
#include "ui/Typography.h"

namespace {
constexpr int kPadH = 12;
constexpr int kPadV = 4;
constexpr int kInset = 2;

// The width a title needs on one line (the least it can wrap into is its
// widest word, Typography::widestWord).
int lineWidth(const QFontMetrics& fm, const QString& title) {
    return fm.horizontalAdvance(title);
}
}  // namespace

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent) {
    Accessible::exposeChoices(
        this, {QAccessible::Grouping, QAccessible::RadioButton, [this] { return count(); },
               [this](int i) { return m_titles.value(i); },
               [this](int i) { return segmentRect(i).toAlignedRect(); },
               [this] { return m_current; }, [this](int i) { setCurrentIndex(i); }});
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent)
    : SegmentedControl(parent) {
    setTitles(titles);
}

void SegmentedControl::setTitles(const QStringList& titles) {
    if (titles == m_titles) return;
    const bool sameCount = titles.size() == m_titles.size();
    m_titles = titles;
    if (m_current >= count()) m_current = count() - 1;
    if (m_current < 0 && count() > 0) m_current = 0;
    updateGeometry();
    update();
    if (sameCount && QAccessible::isActive()) {
        for (int i = 0; i < count(); ++i) {
            QAccessibleEvent event(this, QAccessible::NameChanged);
            event.setChild(i);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void SegmentedControl::setCurrentIndex(int index) {
    // -1 marks no segment (a stored value no segment stands for).
    if (index < -1 || index >= count() || index == m_current) return;
    const int previous = m_current;
    m_current = index;
    update();
    Accessible::choiceChanged(this, previous, index);
    emit currentIndexChanged(index);
}

QList<double> SegmentedControl::segmentWidths(double inner) const {
    QList<double> widths;
    if (count() == 0) return widths;
    const QFontMetrics fm(font());
    QList<double> needs;
    for (const QString& t : m_titles) needs << lineWidth(fm, t) + 2 * kPadH;
    const double widest = *std::max_element(needs.cbegin(), needs.cend());
    const double total = std::accumulate(needs.cbegin(), needs.cend(), 0.0);
    if (widest * count() <= inner) {
        // Every title fits an equal share: the design's even segments.
        for (int i = 0; i < count(); ++i) widths << inner / count();
    } else {
        // Short of room: each segment in proportion to what its title needs
        // on one line, so a long title takes the room a short one spares;
        // below the total, titles wrap.
        for (double need : needs) widths << inner * need / total;
    }
    return widths;
}

int SegmentedControl::titleFlags() const {
    return Qt::AlignCenter | Qt::TextWordWrap;
}

QSize SegmentedControl::sizeHint() const {
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString& t : m_titles) widest = qMax(widest, lineWidth(fm, t));
    const int w = qMax(count() * (widest + 2 * kPadH) + 2 * kInset, 40);
    // Its height is fixed at what its titles need at the width it was given.
    return {w, heightForWidth(width() > 0 && width() < w ? width() : w)};
}

void SegmentedControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (heightForWidth(width()) != height()) updateGeometry();
}

QSize SegmentedControl::minimumSizeHint() const {
    // Narrower than the words of its titles, some word would be cut.
    const QFontMetrics fm(font());
    double needed = 0;
    double total = 0;
    QList<double> lines;
    for (const QString& t : m_titles) lines << lineWidth(fm, t) + 2 * kPadH;
    for (double l : lines) total += l;
    // A segment gets its share of the width in proportion to its line, so
    // the whole needs enough for each widest word at its share.
    for (int i = 0; i < count(); ++i) {
        const double word = Typography::widestWord(fm, m_titles[i]) + 2 * kPadH;
        needed = qMax(needed, word * total / lines[i]);
    }
    return {qMax(int(std::ceil(needed)) + 2 * kInset, count() * 24),
            fm.height() + 2 * kPadV + 2 * kInset};
}

int SegmentedControl::heightForWidth(int width) const {
    const QFontMetrics fm(font());
    const QList<double> widths = segmentWidths(width - 2 * kInset);
    int textHeight = fm.height();
    for (int i = 0; i < count(); ++i) {
        const int space = qMax(1, int(widths[i]) - 2 * kPadH);
        textHeight = qMax(textHeight,
                          fm.boundingRect(QRect(0, 0, space, 10000), titleFlags(), m_titles[i])
                              .height());
    }
    return textHeight + 2 * kPadV + 2 * kInset;
}

QRectF SegmentedControl::segmentRect(int index) const {
    const QRectF inner = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    const QList<double> widths = segmentWidths(inner.width());
    if (index < 0 || index >= widths.size()) return {};
    double left = inner.left();
    for (int i = 0; i < index; ++i) left += widths[i];
    QRectF r(left, inner.top(), widths[index], inner.height());
    // Mirrored for a right-to-left interface: the first segment on the right.
    if (layoutDirection() == Qt::RightToLeft) r.moveRight(inner.right() - (left - inner.left()));
    return r;
}

bool SegmentedControl::titleFits(int index) const {
    const QRectF r = segmentRect(index).adjusted(kPadH / 2.0, 0, -kPadH / 2.0, 0);
    const QFontMetrics fm(font());
    const QRect needed = fm.boundingRect(QRect(0, 0, int(r.width()), 10000), titleFlags(),
                                         m_titles.value(index));
    return Typography::widestWord(fm, m_titles.value(index)) <= r.width() &&
           needed.height() <= r.height();
}

int SegmentedControl::indexAt(const QPoint& pos) const {
    for (int i = 0; i < count(); ++i)
        if (segmentRect(i).contains(pos)) return i;
    return -1;
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    p.fillPath(track, Colors::withOpacity(pal.color(QPalette::WindowText), 0.08));
    for (int i = 0; i < count(); ++i) {
        const QRectF r = segmentRect(i);
        if (i == m_current) {
            QPainterPath seg;
            seg.addRoundedRect(r, 5, 5);
            p.fillPath(seg, pal.color(QPalette::Base));
            p.setPen(QPen(Colors::separator(pal), 0.8));
            p.drawPath(seg);
        } else if (i > 0 && i - 1 != m_current) {
            const double x = layoutDirection() == Qt::RightToLeft ? r.right() : r.left();
            p.setPen(QPen(Colors::separator(pal), 1));
            p.drawLine(QPointF(x, r.top() + 5), QPointF(x, r.bottom() - 5));
        }
        p.setPen(isEnabled() ? pal.color(QPalette::WindowText) : Colors::secondary(pal));
        const QRectF textRect = r.adjusted(kPadH / 2.0, 0, -kPadH / 2.0, 0);
        if (titleFits(i))
            p.drawText(textRect, titleFlags(), m_titles[i]);
        else
            p.drawText(textRect, Qt::AlignCenter,
                       QFontMetrics(font()).elidedText(m_titles[i], Qt::ElideRight,
                                                       int(textRect.width())));
    }
    if (hasFocus()) {
        p.setPen(QPen(Colors::withOpacity(Colors::accent(pal), 0.6), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(track);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const int i = indexAt(event->position().toPoint());
    if (i >= 0) setCurrentIndex(i);
}

void SegmentedControl::choose(int index) {
    if (index >= 0 && index < count()) setCurrentIndex(index);
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    // As in a group of radio buttons: the arrows move the choice (Left
    // towards the first segment on the screen), Home and End go to the ends.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
        case Qt::Key_Left:
            return choose(m_current + (rtl ? 1 : -1));
        case Qt::Key_Right:
            return choose(m_current + (rtl ? -1 : 1));
        case Qt::Key_Up:
            return choose(m_current - 1);
        case Qt::Key_Down:
            return choose(m_current + 1);
        case Qt::Key_Home:
            return choose(0);
        case Qt::Key_End:
            return choose(count() - 1);
        default:
            QWidget::keyPressEvent(event);
    }
}

void SegmentedControl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // A screen reader announces the chosen segment within its group, as it
    // does for the checked button of a radio group. Qt tells it that the
    // group has the focus only after this handler; the segment's word comes
    // after that, so that a reader that follows the last one says the choice.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus()) Accessible::choiceFocused(this, m_current);
        },
        Qt::QueuedConnection);
}
