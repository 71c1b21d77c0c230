/*
 * Implements the overlay's pill window and its docking-edge menu, both floating top-level widgets
 * set up by prepareFloatingWindow. OverlayPanel draws only what the shared OverlayModel says. A
 * state change restarts the fade, tick-scale and shake animations, creates or drops the spinner
 * and pulse, and re-cuts the window mask. Every animation tick and model signal only schedules a
 * repaint, and paintEvent collects the current values through look() and hands them to
 * OverlayPainter. Left-button drags and right-button presses become the onMoved and onRightClick
 * callbacks. OverlayEdgeMenu lays out one row per dock edge, tracks the hovered row and reports a
 * chosen edge or Escape through its own callbacks.
 */
#include "overlay/OverlayPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QResizeEvent>

#include "core/L10n.h"
#include "platform/x11/X11OverlayWindow.h"

namespace {
// Top-level setup shared by the panel and the menu: transparent around the
// drawn shape where a compositor blends windows, else cut to the shape.
bool prepareFloatingWindow(QWidget* w) {
    OverlayWindowSystem::makeNonActivating(w);
    // The compositor is asked once per window: the attribute and the flag returned here are not
    // revisited if compositing is switched later.
    const bool translucent = OverlayWindowSystem::compositingActive();
    w->setAttribute(Qt::WA_TranslucentBackground, translucent);
    // An opaque window paints a black background, and the mask set afterwards limits how much of
    // it shows.
    if (!translucent) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, Qt::black);
        w->setPalette(pal);
    }
    return translucent;
}

// One breath of the hands-free border over a cycle's progress: up and back
// down, each half eased in and out on its own (the common ease-in-out
// curve), so that it slows to a stop at full strength as at 30 %. One easing
// over the whole cycle would pass full strength at full speed.
qreal breathe(qreal progress) {
    // The static curve is built once, on the first call, and then shared by every panel's pulse.
    static const QEasingCurve easeInOut = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    // Progress is folded so the second half runs the curve backwards. At 0.25 the curve gets 0.5
    // and returns 0.5, so the pulse's 0.3..1.0 range gives 0.65. At 0.5 it returns 1, which is
    // full strength. At 0.75 it is back to 0.65.
    return easeInOut.valueForProgress(progress < 0.5 ? 2 * progress : 2 - 2 * progress);
}

// The rounded path is flattened to a polygon with integer points, so the resulting region follows
// the curve in whole-pixel steps.
QRegion roundedRegion(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}
}  // namespace

OverlayPanel::OverlayPanel(OverlayModel& model, Clock& clock, QWidget* parent)
    : QWidget(parent), m_model(model), m_clock(clock), m_pulse(this) {
    // The flag is kept for the panel's lifetime and decides three things: whether paintEvent
    // clears to transparent, whether updateShape sets a mask, and whether the pill gets a shadow.
    m_translucent = prepareFloatingWindow(this);
    setToolTip(L10n::overlayDragHint());
    resize(280, 76);

    // The success tick's scale runs from 0 to 1 over 250 ms, decelerating.
    m_scale.setStartValue(0.0);
    m_scale.setEndValue(1.0);
    m_scale.setDuration(250);
    m_scale.setEasingCurve(QEasingCurve::OutQuad);

    // Four linear steps of 0.04 s: -5, 5, -3, 0.
    m_shake.setDuration(160);
    // The offsets are pixels along the long axis, and the largest, 5, is the room updateShape adds
    // to each end of the error pill's mask.
    m_shake.setKeyValues({{0.0, 0.0}, {0.25, -5.0}, {0.5, 5.0}, {0.75, -3.0}, {1.0, 0.0}});

    // 30 % -> 100 % -> 30 %, each way 0.7 s, for ever.
    m_pulse.setObjectName(QStringLiteral("pulse"));
    m_pulse.setDuration(1400);
    m_pulse.setStartValue(0.3);
    m_pulse.setEndValue(1.0);
    // Start and end stay 0.3 and 1.0, but the custom curve returns to 0 at the end of each loop,
    // so one 1400 ms loop is a full breath in and out.
    QEasingCurve breathing;
    breathing.setCustomType(breathe);
    m_pulse.setEasingCurve(breathing);
    // A loop count of -1 keeps the pulse running until updatePulse stops it.
    m_pulse.setLoopCount(-1);

    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    m_fade.setDuration(200);
    m_fade.setEasingCurve(QEasingCurve::OutQuad);

    // Animation values are never stored here; each tick only repaints, and look() reads the
    // running value back.
    for (QVariantAnimation* a : {&m_scale, &m_shake, &m_pulse, &m_fade})
        connect(a, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&m_model, &OverlayModel::stateChanged, this, &OverlayPanel::onStateChanged);
    connect(&m_model, &OverlayModel::barHeightsChanged, this, [this] { update(); });
    connect(&m_model, &OverlayModel::stickyChanged, this, &OverlayPanel::updatePulse);
    connect(&m_model, &OverlayModel::dockEdgeChanged, this, [this] {
        updateShape();
        update();
    });
    // Applying the model's current state at once keeps the panel from waiting for the first
    // signal; the fade is not started because the panel is not yet visible.
    onStateChanged(m_model.state());
}

OverlayPanel::~OverlayPanel() = default;

void OverlayPanel::updateSpinner() {
    const PillLook::Kind kind = PillLook::kindFor(m_model.state(), m_model.isVertical());
    // The spinner exists only while the panel is visible and shows a processing or post-processing
    // pill. isSpinning() reports exactly whether m_spinner is non-null.
    const bool spins = isVisible() && (kind == PillLook::Kind::processing ||
                                       kind == PillLook::Kind::postProcessing);
    // Each processing pill has its own spinner, starting at the top spoke.
    if (!spins) {
        // Destroying the spinner also drops its connection, so a later processing pill gets a
        // fresh SpinnerModel.
        m_spinner.reset();
    } else if (!m_spinner) {
        m_spinner = std::make_unique<SpinnerModel>(m_clock);
        connect(m_spinner.get(), &SpinnerModel::activeIndexChanged, this, [this] { update(); });
    }
}

void OverlayPanel::showEvent(QShowEvent* e) {
    // Both helpers test isVisible(), so showing or hiding the panel is what starts or stops the
    // spinner and the pulse.
    QWidget::showEvent(e);
    updateSpinner();
    updatePulse();
}

void OverlayPanel::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    updateSpinner();
    updatePulse();
}

void OverlayPanel::onStateChanged(OverlayState state) {
    updateSpinner();
    // Any running transition is cut off, so a state change in the middle of a tick or shake starts
    // from the new state's resting values.
    m_scale.stop();
    m_shake.stop();
    m_fade.stop();
    // The new pill fades in alone: the old one is gone at once, so no frame
    // shows two states over each other.
    if (isVisible()) m_fade.start();
    // Only success starts the growing tick and only error starts the shake; every other state is
    // drawn at scale 1 with no offset.
    if (state == OverlayState::success) m_scale.start();
    if (state == OverlayState::error) m_shake.start();
    updatePulse();
    // The mask is re-cut after the state change because the pill's size and corner radius depend
    // on its kind.
    updateShape();
    update();
}

void OverlayPanel::updatePulse() {
    const PillLook::Kind kind = PillLook::kindFor(m_model.state(), m_model.isVertical());
    const bool bordered = kind == PillLook::Kind::recording || kind == PillLook::Kind::processing ||
                          kind == PillLook::Kind::postProcessing;
    if (m_model.isSticky() && bordered && isVisible()) {
        // A running pulse is left alone, so moving between recording and processing while sticky
        // does not restart the breath.
        if (m_pulse.state() != QAbstractAnimation::Running) m_pulse.start();
    } else {
        m_pulse.stop();
    }
    // Repainting after a stop puts the border back at its resting opacity of 0.3.
    update();
}

PillLook OverlayPanel::look() const {
    PillLook l;
    l.kind = PillLook::kindFor(m_model.state(), m_model.isVertical());
    l.vertical = m_model.isVertical();
    l.sticky = m_model.isSticky();
    // Each animated value is used only while its animation runs. Otherwise the resting values
    // apply: border 0.3, scale 1, offset 0, and spinner index 0 when there is no spinner.
    l.stickyBorderOpacity =
        m_pulse.state() == QAbstractAnimation::Running ? m_pulse.currentValue().toDouble() : 0.3;
    l.barHeights = m_model.barHeights();
    l.spinnerIndex = m_spinner ? m_spinner->activeIndex() : 0;
    l.successScale =
        m_scale.state() == QAbstractAnimation::Running ? m_scale.currentValue().toDouble() : 1.0;
    l.shakeOffset =
        m_shake.state() == QAbstractAnimation::Running ? m_shake.currentValue().toDouble() : 0.0;
    // The text is the post-processing label whatever the kind; OverlayPainter decides whether to
    // show it.
    l.text = L10n::overlayPostProcessing();
    l.shadow = m_translucent;
    return l;
}

bool OverlayPanel::isAnimating() const {
    // The pulse and the spinner are left out because they run for as long as their pill is shown.
    return m_fade.state() == QAbstractAnimation::Running ||
           m_scale.state() == QAbstractAnimation::Running ||
           m_shake.state() == QAbstractAnimation::Running;
}

void OverlayPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_translucent) {
        // Source mode replaces every pixel with transparent, so nothing of the previous frame
        // stays behind the pill. Drawing then returns to normal blending.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The fade's opacity applies to the whole pill, border and contents alike.
    if (m_fade.state() == QAbstractAnimation::Running) p.setOpacity(m_fade.currentValue().toDouble());
    OverlayPainter::paintPill(p, QRectF(rect()), look());
}

void OverlayPanel::updateShape() {
    // A translucent window needs no mask; its transparent pixels already show what lies behind it.
    if (m_translucent) return;
    // Without a compositor the window is cut to the pill (with room for the shake).
    PillLook l = look();
    QRectF r = OverlayPainter::pillRect(l, QRectF(rect()));
    // For example, a horizontal error pill's rect grows by 5 on the left and right, so the shake's
    // largest offset is not clipped.
    if (l.kind == PillLook::Kind::error)
        r = l.vertical ? r.adjusted(0, -5, 0, 5) : r.adjusted(-5, 0, 5, 0);
    const double radius = l.kind == PillLook::Kind::idle ? 4 : 15;
    // Growing by half a pixel on every side keeps the antialiased outer edge inside the mask. Idle
    // pills get radius 4, all others 15.
    setMask(roundedRegion(r.adjusted(-0.5, -0.5, 0.5, 0.5), radius));
}

void OverlayPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The pill rect is derived from the widget's rect, so every resize needs a new mask.
    updateShape();
}

void OverlayPanel::mousePressEvent(QMouseEvent* e) {
    // A right press goes only to the callback, in global coordinates, and is accepted without
    // reaching the base class.
    if (e->button() == Qt::RightButton) {
        if (onRightClick) onRightClick(e->globalPosition());
        e->accept();
        return;
    }
    // The tracker records where the press was and the window's origin at that time, so later moves
    // are offsets from both.
    if (e->button() == Qt::LeftButton) m_drag.press(e->globalPosition(), QPointF(pos()));
    QWidget::mousePressEvent(e);
}

void OverlayPanel::mouseMoveEvent(QMouseEvent* e) {
    // Moves without the left button, or without a recorded press, are left to the base class.
    if (!(e->buttons() & Qt::LeftButton) || !m_drag.isPressed()) {
        QWidget::mouseMoveEvent(e);
        return;
    }
    // The window moves only when the tracker yields an origin; otherwise it stays where it is.
    if (auto origin = m_drag.move(e->globalPosition())) move(origin->toPoint());
    e->accept();
}

void OverlayPanel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // The dragging flag is read before release() is called, so onMoved fires only for a press
        // that became a drag, not for a plain click.
        const bool dragged = m_drag.isDragging();
        m_drag.release();
        // The frame centre is in window-system coordinates; the controller converts it before
        // storing.
        if (dragged && onMoved) onMoved(QRectF(frameGeometry()).center());
    }
    QWidget::mouseReleaseEvent(e);
}

// ---- edge menu ----

namespace {
constexpr double kMenuPadding = 6;
constexpr double kRowSpacing = 2;
// There is one row for each of the four dock edges.
constexpr int kRows = 4;

QString rowText(OverlayDockEdge edge) {
    switch (edge) {
        case OverlayDockEdge::bottom:
            return L10n::overlayDockBottom();
        case OverlayDockEdge::top:
            return L10n::overlayDockTop();
        case OverlayDockEdge::left:
            return L10n::overlayDockLeft();
        case OverlayDockEdge::right:
            return L10n::overlayDockRight();
    }
    // This is reached only for a value outside the four named edges, and gives an empty label.
    return {};
}

// A small screen with the docking side marked: a bar along that side, and an
// arrow towards it for the horizontal edges.
void paintEdgeSymbol(QPainter& p, const QRectF& box, OverlayDockEdge edge, const QColor& color) {
    // The screen is a 14×11 outline centred in the box. Left and right get a 4-wide bar down their
    // full height. Top and bottom get a short 7×2 bar, plus an arrow from the opposite side
    // pointing at it.
    const QRectF screen(box.center().x() - 7, box.center().y() - 5.5, 14, 11);
    QPen pen(color, 1.3);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(screen, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    switch (edge) {
        case OverlayDockEdge::left:
            p.drawRect(QRectF(screen.x(), screen.y(), 4, screen.height()));
            break;
        case OverlayDockEdge::right:
            p.drawRect(QRectF(screen.right() - 4, screen.y(), 4, screen.height()));
            break;
        case OverlayDockEdge::bottom:
        case OverlayDockEdge::top: {
            const bool down = edge == OverlayDockEdge::bottom;
            const double barY = down ? screen.bottom() - 2.5 : screen.y() + 0.5;
            p.drawRect(QRectF(screen.center().x() - 3.5, barY, 7, 2));
            p.setPen(pen);
            const double tipY = down ? screen.bottom() - 4 : screen.y() + 4;
            const double tailY = down ? screen.y() + 2 : screen.bottom() - 2;
            const double c = screen.center().x();
            p.drawLine(QPointF(c, tailY), QPointF(c, tipY));
            // The barbs lie back from the tip against the arrow's direction: above the tip for the
            // downward arrow, below it for the upward one.
            const double back = down ? -2 : 2;
            p.drawLine(QPointF(c - 2, tipY + back), QPointF(c, tipY));
            p.drawLine(QPointF(c + 2, tipY + back), QPointF(c, tipY));
            break;
        }
    }
}

void paintTick(QPainter& p, QPointF c, const QColor& color) {
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // The three points form a check mark about 8 wide and 6.4 high around c.
    path.moveTo(c + QPointF(-4, 0.3));
    path.lineTo(c + QPointF(-1.3, 3.2));
    path.lineTo(c + QPointF(4, -3.2));
    p.drawPath(path);
}
}  // namespace

OverlayEdgeMenu::OverlayEdgeMenu(OverlayDockEdge activeEdge, bool isAtPreset, QWidget* parent)
    : QWidget(parent), m_activeEdge(activeEdge), m_atPreset(isAtPreset) {
    const bool translucent = prepareFloatingWindow(this);
    // The margin exists only to leave room for the shadow, so an opaque menu is exactly menuSize.
    m_margin = translucent ? kShadowMargin : 0;
    // Mouse tracking delivers moves with no button held, which the hover highlight needs.
    setMouseTracking(true);
    setFixedSize(OverlayGeometry::menuSize.toSize() + QSize(2 * m_margin, 2 * m_margin));
    // Radius 10 matches the outline drawn in paintEvent, so the cut follows the menu's rounded
    // border.
    if (!translucent) setMask(roundedRegion(QRectF(rect()), 10));
}

void OverlayEdgeMenu::placeMenu(const QRect& frame) {
    // placeMenu and menuFrame are inverses: one grows the menu frame by the margin, the other
    // shrinks the window frame by it.
    setGeometry(frame.adjusted(-m_margin, -m_margin, m_margin, m_margin));
}

QRect OverlayEdgeMenu::menuFrame() const {
    return frameGeometry().adjusted(m_margin, m_margin, -m_margin, -m_margin);
}

QRectF OverlayEdgeMenu::rowRect(OverlayDockEdge edge) {
    const QSizeF s = OverlayGeometry::menuSize;
    // Row height is what remains after the padding at top and bottom and the gaps between rows.
    // For a menu 150 high this is (150 − 12 − 6) / 4 = 33, with rows starting at y 6, 41, 76 and
    // 111.
    const double h = (s.height() - 2 * kMenuPadding - (kRows - 1) * kRowSpacing) / kRows;
    // The enum's underlying value is the row index, so the edges must be numbered 0 to 3 in
    // display order.
    const int index = static_cast<int>(edge);
    return {kMenuPadding, kMenuPadding + index * (h + kRowSpacing), s.width() - 2 * kMenuPadding,
            h};
}

std::optional<OverlayDockEdge> OverlayEdgeMenu::edgeAt(QPointF p) {
    // Points in the padding or in the gaps between rows match no row and give nullopt.
    for (OverlayDockEdge e : OverlayDock::allCases)
        if (rowRect(e).contains(p)) return e;
    return std::nullopt;
}

void OverlayEdgeMenu::paintEvent(QPaintEvent*) {
    namespace C = OverlayEdgeMenuColors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The window is cleared in both modes, so the shadow margin, when there is one, stays
    // transparent.
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRectF menu(QPointF(m_margin, m_margin), OverlayGeometry::menuSize);
    if (m_margin > 0) OverlayPainter::paintShadow(p, menu, 10, 10, QPointF(0, 3), 0.35);
    // After translating, row rects and edgeAt use the same menu coordinates as drawing.
    p.translate(m_margin, m_margin);
    // A half-pixel inset centres the 1-pixel border on whole pixels.
    const QRectF outer = QRectF(QPointF(0, 0), OverlayGeometry::menuSize).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(C::border, 1));
    p.setBrush(C::background);
    p.drawRoundedRect(outer, 10, 10);

    for (OverlayDockEdge edge : OverlayDock::allCases) {
        const QRectF row = rowRect(edge);
        // An edge counts as active only while the pill sits at an edge preset. After a drag, the
        // current edge keeps its tick, drawn faded at 0.55, but loses the bold text and the
        // highlighted icon.
        const bool active = m_atPreset && edge == m_activeEdge;
        if (m_hovered == edge) {
            p.setPen(Qt::NoPen);
            p.setBrush(C::border);
            p.drawRoundedRect(row, 6, 6);
        }
        const QRectF content = row.adjusted(10, 8, -10, -8);
        paintEdgeSymbol(p, QRectF(content.x(), content.y(), 16, content.height()), edge,
                        active ? C::activeIcon : C::inactiveIcon);
        QFont font;
        font.setPixelSize(13);  // 12.5 points, rounded to whole pixels
        font.setWeight(active ? QFont::DemiBold : QFont::Normal);
        p.setFont(font);
        p.setPen(C::rowText);
        // The text starts 26 past the icon's left edge. Its width leaves 4 of space plus 12 for
        // the tick, which is centred 5.5 in from the right.
        const QRectF textRect(content.x() + 26, content.y(), content.width() - 26 - 4 - 12,
                              content.height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(font).elidedText(rowText(edge), Qt::ElideRight, textRect.width()));
        if (edge == m_activeEdge) {
            QColor tick = C::activeIcon;
            tick.setAlphaF(m_atPreset ? 1.0f : 0.55f);
            paintTick(p, QPointF(content.right() - 5.5, content.center().y()), tick);
        }
    }
}

void OverlayEdgeMenu::mouseMoveEvent(QMouseEvent* e) {
    const auto edge = edgeAt(toMenu(e->position()));
    // A repaint is scheduled only when the hovered row actually changes, not on every move inside
    // the same row.
    if (edge != m_hovered) {
        m_hovered = edge;
        update();
    }
}

void OverlayEdgeMenu::leaveEvent(QEvent*) {
    m_hovered.reset();
    update();
}

void OverlayEdgeMenu::mouseReleaseEvent(QMouseEvent* e) {
    // Selection happens on the left-button release inside a row. The menu does not close itself;
    // the handler decides.
    if (e->button() != Qt::LeftButton) return;
    if (auto edge = edgeAt(toMenu(e->position())); edge && onSelect) onSelect(*edge);
}

void OverlayEdgeMenu::keyPressEvent(QKeyEvent* e) {
    // Without an onEscape handler, Escape falls through to the base class like any other key.
    if (e->key() == Qt::Key_Escape && onEscape) {
        onEscape();
        return;
    }
    QWidget::keyPressEvent(e);
}
