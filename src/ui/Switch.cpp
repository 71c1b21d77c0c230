/*
 * Draws and sizes a checkable on/off button whose label sits on the left and wraps in whatever
 * width is left once the track, its focus-ring room and a gap are taken from the right.
 * heightForWidth, sizeHint and minimumSizeHint all work from the same constants through textRect,
 * so layout and painting agree on where the label ends. resizeEvent asks for a new layout when a
 * new width changes the height the lines need. paintEvent draws the label, the track, the knob
 * and, while focused, a ring around the track.
 */
#include "ui/Switch.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/Colors.h"
#include "ui/Typography.h"

namespace {
constexpr double kTrackW = 32;
constexpr double kTrackH = 18;
// Room around the track for the focus ring, which stands apart from the
// track so that it shows on the accent-filled track of a switch that is on.
constexpr double kRingGap = 2;
constexpr double kRingWidth = 2;
// Each side of the track keeps 4 pixels (a gap of 2 plus a ring width of 2), so the ring drawn in
// paintEvent stays inside the widget.
constexpr int kRingRoom = int(kRingGap + kRingWidth);
constexpr int kGap = 10;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
}  // namespace

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    // A label longer than the room wraps onto more lines instead of being cut.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
}

QRect Switch::textRect(int width) const {
    // The label gets what is left of `width` after the track (32), the ring room on the right (4)
    // and the gap (10), so 200 gives 154. qMax keeps it at least 1 for a very narrow switch, and
    // the huge height lets boundingRect measure every wrapped line.
    return {0, 0, qMax(1, width - int(kTrackW) - kRingRoom - kGap), 100000};
}

int Switch::heightForWidth(int width) const {
    const QFontMetrics fm(font());
    const int textH =
        text().isEmpty() ? 0 : fm.boundingRect(textRect(width), kTextFlags, text()).height();
    // The height is the larger of two values: the track with ring room above and below (18 + 8 =
    // 26), or the wrapped label plus 4. An empty label gives 26.
    return qMax(int(kTrackH) + 2 * kRingRoom, textH + 4);
}

QSize Switch::minimumSizeHint() const {
    // Down to the widest word of the label.
    const QFontMetrics fm(font());
    // The widest word plus the gap is the narrowest label that wraps without cutting a word. The
    // height leaves room for one line of text.
    const int textW = text().isEmpty() ? 0 : Typography::widestWord(fm, text()) + kGap;
    return {textW + int(kTrackW) + 2 * kRingRoom,
            qMax(int(kTrackH) + 2 * kRingRoom, fm.height() + 4)};
}

Switch::Switch(const QString& text, QWidget* parent) : Switch(parent) { setText(text); }

QSize Switch::sizeHint() const {
    const QFontMetrics fm(font());
    const int textW = text().isEmpty() ? 0 : fm.horizontalAdvance(text()) + kGap;
    // This is the one-line width: the whole label's advance and the gap, then the track, then ring
    // room on both sides.
    const int w = textW + int(kTrackW) + 2 * kRingRoom;
    // Its height is fixed at what its lines need at the width it was given.
    return {w, heightForWidth(width() > 0 && width() < w ? width() : w)};
}

void Switch::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // With a fixed vertical policy, the layout must be told when a new width needs a different
    // height. Comparing first avoids a layout pass on a resize that leaves the lines as they were.
    if (heightForWidth(width()) != height()) updateGeometry();
}

QRectF Switch::trackRect() const {
    // The track is pinned to the right edge, inset by the ring room, and centred vertically.
    return {width() - kTrackW - kRingRoom, (height() - kTrackH) / 2, kTrackW, kTrackH};
}

// A click anywhere in the widget counts, on the label as well as on the track.
bool Switch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    if (!text().isEmpty()) {
        p.setPen(isEnabled() ? pal.color(QPalette::WindowText) : Colors::secondary(pal));
        // The label ends one gap before the track, which matches the width textRect gives it.
        p.drawText(QRect(0, 0, int(trackRect().left()) - kGap, height()), kTextFlags, text());
    }
    const QRectF track = trackRect();
    QPainterPath path;
    path.addRoundedRect(track, kTrackH / 2, kTrackH / 2);
    QColor fill = isChecked() ? Colors::accent(pal)
                              : Colors::withOpacity(pal.color(QPalette::WindowText), 0.18);
    // A disabled switch halves the opacity of whichever fill applies, on or off.
    if (!isEnabled()) fill = Colors::withOpacity(fill, 0.5);
    p.fillPath(path, fill);
    const double d = kTrackH - 4;
    // The knob is 14 across and sits 2 pixels inside the track: at the right end when checked, at
    // the left when not.
    const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setPen(QPen(Colors::withOpacity(Qt::black, 0.15), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        // The pen is centred on its path, so the path is pushed out by the gap plus half the pen
        // width (3). That leaves a 2-pixel gap between the track and the ring. The corner radius
        // grows by the same amount so the ring stays concentric with the track.
        const double out = kRingGap + kRingWidth / 2;
        QPainterPath ring;
        ring.addRoundedRect(track.adjusted(-out, -out, out, out), kTrackH / 2 + out,
                            kTrackH / 2 + out);
        p.setPen(QPen(Colors::withOpacity(Colors::accent(pal), 0.8), kRingWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ring);
    }
}
