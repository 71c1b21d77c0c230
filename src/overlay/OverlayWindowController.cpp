/*
 * Decides when the overlay pill is shown, hidden, placed and timed out, using the toggles, dock
 * edge and dragged position kept in the settings store. It owns the OverlayModel and the
 * OverlayPanel. show, updateAudioLevel, setSticky and ensureVisibleIfNeeded hand their work to
 * runOnMainNowOrQueued, and every closure checks a QPointer first so work queued for a destroyed
 * controller is dropped. The model's latest state is also copied into m_publishedState for
 * currentState(). A right-click opens an OverlayEdgeMenu, which closes on selection, on a key
 * press, or on a press elsewhere, noticed by the outside-click monitor for other applications and
 * an application-wide event filter for this one.
 */
#include "overlay/OverlayWindowController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include "platform/DebugLog.h"
#include "platform/Threading.h"
#include "platform/OutsideClickMonitor.h"
#include "platform/Required.h"
#include "platform/x11/X11OverlayWindow.h"

namespace {
const QString kEnabled = SettingsKeys::overlayEnabled;
const QString kHideWhenIdle = SettingsKeys::overlayHideWhenIdle;
const QString kDockEdge = SettingsKeys::overlayDockEdge;
// A dragged position is a centre X plus either a centre Y or a bottom Y. A drop writes the centre
// pair and removes the bottom Y.
const QString kCenterX = QStringLiteral("overlayPositionCenterX");
const QString kCenterY = QStringLiteral("overlayPositionCenterY");
const QString kBottomY = QStringLiteral("overlayPositionBottomY");

QString boolText(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// A toggle that is not a stored Boolean counts as its shared default (on).
bool toggle(const SettingsStore& s, const QString& key) {
    // A stored value that is not a Boolean is ignored rather than converted.
    return s.isBool(key) ? s.boolean(key) : SettingsDefaults::value(key).toBool(true);
}
}  // namespace

OverlayWindowController::OverlayWindowController(SettingsStore& settings, Clock& clock,
                                                 ScreenSource screens,
                                                 std::unique_ptr<OutsideClickMonitor> clickMonitor,
                                                 OverlayModel::RandomSource random, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_clock(clock),
      m_screens(std::move(screens)),
      m_clickMonitor(std::move(clickMonitor)),
      m_model(clock, std::move(random), this) {
    // The collaborators are checked up front, because showContextMenu calls m_clickMonitor and
    // every positioning call runs m_screens() without a null test.
    requireCollaborators("OverlayWindowController", "screens", m_screens, "clickMonitor",
                         m_clickMonitor);
    // The copy lets currentState() answer from the last published state without reading the model.
    connect(&m_model, &OverlayModel::stateChanged, this,
            [this](OverlayState s) { m_publishedState.store(s); });
}

OverlayWindowController::~OverlayWindowController() {
    // Timers are cancelled first so no scheduled show(idle) fires during teardown. The menu is
    // dismissed to remove the event filter. The panel is reset here because it holds a reference
    // to m_model, which is destroyed after this body.
    cancelTimers();
    dismissContextMenu();
    m_panel.reset();
}

OverlayState OverlayWindowController::currentState() const {
    return m_publishedState.load();
}

bool OverlayWindowController::isEnabled() const {
    return toggle(m_settings, kEnabled);
}
bool OverlayWindowController::hideWhenIdle() const {
    return toggle(m_settings, kHideWhenIdle);
}

OverlayDockEdge OverlayWindowController::currentDockEdge() const {
    const auto raw = m_settings.string(kDockEdge);
    // A missing or unrecognised stored edge falls back to the bottom.
    return raw ? OverlayDock::fromRaw(*raw).value_or(OverlayDockEdge::bottom)
               : OverlayDockEdge::bottom;
}

bool OverlayWindowController::hasCustomDraggedPosition() const {
    // This is what the edge menu receives, inverted, as its "at preset" flag.
    return m_settings.contains(kCenterX) &&
           (m_settings.contains(kCenterY) || m_settings.contains(kBottomY));
}

OverlaySavedPosition OverlayWindowController::savedPosition() const {
    OverlaySavedPosition saved;
    // Only keys actually present are filled in; the geometry code sees the rest as unset.
    if (m_settings.contains(kCenterX)) saved.centerX = m_settings.doubleValue(kCenterX);
    if (m_settings.contains(kCenterY)) saved.centerY = m_settings.doubleValue(kCenterY);
    if (m_settings.contains(kBottomY)) saved.bottomY = m_settings.doubleValue(kBottomY);
    return saved;
}

OverlayScreenSpace OverlayWindowController::screens() const {
    return m_screens();
}

void OverlayWindowController::setup() {
    // Repeat calls are ignored once the panel exists.
    if (m_panel) return;
    m_panel = std::make_unique<OverlayPanel>(m_model, m_clock);
    // The model gets the edge before the first positioning, because the pill's orientation depends
    // on it.
    m_model.setDockEdge(currentDockEdge());
    QPointer<OverlayWindowController> self(this);
    m_panel->onMoved = [self](QPointF centre) {
        // The panel reports window-system points; they are converted into the screen space's
        // coordinates before use.
        if (self) self->handleDrop(self->screens().fromWindowSystem(centre));
    };
    m_panel->onRightClick = [self](QPointF p) {
        if (self) self->showContextMenu(self->screens().fromWindowSystem(p));
    };

    // Screens coming, going or changing their usable area move the pill back
    // into view; so does the application coming back to the foreground.
    auto watchScreen = [this](QScreen* s) {
        connect(s, &QScreen::geometryChanged, this, [this] { ensureVisibleIfNeeded(); });
        connect(s, &QScreen::availableGeometryChanged, this, [this] { ensureVisibleIfNeeded(); });
    };
    for (QScreen* s : QGuiApplication::screens()) watchScreen(s);
    // Screens added later get the same two connections, and the pill is checked at once.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* s) {
        watchScreen(s);
        ensureVisibleIfNeeded();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { ensureVisibleIfNeeded(); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this,
            [this] { ensureVisibleIfNeeded(); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this] { ensureVisibleIfNeeded(); });

    positionPanel();
    // This goes through show(), so with hide-when-idle on, the freshly made panel stays hidden.
    show(OverlayState::idle);
}

void OverlayWindowController::show(OverlayState state) {
    // The toggles are read on the calling thread, before any work is queued; only the window work
    // runs on the main thread.
    const bool enabled = isEnabled();
    debugLog("[Overlay] show(" + overlayStateName(state) + ") called, isEnabled=" +
             boolText(enabled) + ", mainThread=" + boolText(isMainThread()));
    QPointer<OverlayWindowController> self(this);
    if (!enabled) {
        debugLog(QStringLiteral("[Overlay] DISABLED — skipping"));
        runOnMainNowOrQueued([self] {
            if (!self) return;
            // A meter left running behind a hidden pill would tick (and log)
            // until the overlay is turned on again.
            self->m_model.stopWaveform();
            // Disabling hides the panel but leaves the model's state and sticky flag as they were.
            self->orderOut();
        });
        return;
    }
    if (state == OverlayState::idle && hideWhenIdle()) {
        runOnMainNowOrQueued([self] {
            if (self) self->hideStep();
        });
        return;
    }
    runOnMainNowOrQueued([self, state] {
        if (!self) {
            debugLog(QStringLiteral("[Overlay] ERROR: self is nil in work closure!"));
            return;
        }
        self->showStep(state);
    });
}

// The model is reset to idle and un-sticky even though nothing is shown, so the next show starts
// from a clean state.
void OverlayWindowController::hideStep() {
    cancelTimers();
    m_model.stopWaveform();
    m_model.setSticky(false);
    m_model.setState(OverlayState::idle);
    orderOut();
    debugLog(QStringLiteral("[Overlay] Idle + hideWhenIdle -> panel hidden"));
}

void OverlayWindowController::showStep(OverlayState state) {
    debugLog("[Overlay] work() executing for state=" + overlayStateName(state));
    // Pending timeouts are dropped so an earlier success or error timer cannot turn the new state
    // back to idle.
    cancelTimers();
    if (state == OverlayState::recording) {
        debugLog(QStringLiteral("[Overlay] Calling startWaveform()"));
        m_model.startWaveform();
    } else {
        m_model.stopWaveform();
        // Sticky survives only recording, processing and post-processing; reaching idle, success
        // or error ends it.
        if (state == OverlayState::idle || state == OverlayState::success ||
            state == OverlayState::error)
            m_model.setSticky(false);
    }
    // The state is set before positioning because the panel frame depends on it.
    m_model.setState(state);
    positionPanel();
    orderFront();

    // Success returns to idle after 1.5 and error after 2.0. Processing and post-processing get a
    // fallback of 180 in the clock's units.
    double delay = 0;
    ClockTimerPtr* slot = nullptr;
    switch (state) {
        case OverlayState::success:
            delay = 1.5, slot = &m_hideTimer;
            break;
        case OverlayState::error:
            delay = 2.0, slot = &m_hideTimer;
            break;
        case OverlayState::processing:
        case OverlayState::postProcessing:
            delay = 180, slot = &m_fallbackTimer;
            break;
        case OverlayState::idle:
        case OverlayState::recording:
            break;
    }
    if (slot) {
        QPointer<OverlayWindowController> self(this);
        *slot = m_clock.schedule(delay, this, [self] {
            // The timeout goes back through show(), so the toggles are read again when it fires.
            if (self) self->show(OverlayState::idle);
        });
    }
}

void OverlayWindowController::cancelTimers() {
    for (ClockTimerPtr* t : {&m_hideTimer, &m_fallbackTimer}) {
        // Each timer is cancelled and then released, so neither slot keeps a timer that has
        // already ended.
        if (*t) (*t)->cancel();
        t->reset();
    }
}

void OverlayWindowController::updateAudioLevel(float level) {
    QPointer<OverlayWindowController> self(this);
    runOnMainNowOrQueued([self, level] {
        if (self) self->m_model.setAudioLevel(level);
    });
}

void OverlayWindowController::setSticky(bool sticky) {
    QPointer<OverlayWindowController> self(this);
    runOnMainNowOrQueued([self, sticky] {
        if (self) self->m_model.setSticky(sticky);
    });
}

void OverlayWindowController::ensureVisibleIfNeeded() {
    QPointer<OverlayWindowController> self(this);
    runOnMainNowOrQueued([self] {
        // A disabled overlay is left as it is here: nothing is shown, and a panel that is somehow
        // visible is not hidden either.
        if (!self || !self->isEnabled()) return;
        if (self->m_model.state() == OverlayState::idle && self->hideWhenIdle()) {
            self->orderOut();
            return;
        }
        self->positionPanel();
        self->orderFront();
    });
}

std::optional<QRectF> OverlayWindowController::targetPanelFrame() const {
    // This computes the same frame positionPanel would apply, without moving anything.
    return OverlayGeometry::panelFrame(currentDockEdge(), m_model.state(), savedPosition(),
                                       m_screens());
}

void OverlayWindowController::positionPanel() {
    if (!m_panel) return;
    const OverlayScreenSpace space = m_screens();
    const OverlayDockEdge edge = currentDockEdge();
    // The model's edge is refreshed on every placement, so a changed setting reaches the drawing
    // too.
    m_model.setDockEdge(edge);
    const auto frame = OverlayGeometry::panelFrame(edge, m_model.state(), savedPosition(), space);
    // When no frame can be computed, the panel keeps its current geometry.
    if (!frame) return;
    m_panel->setGeometry(space.toWindowSystem(*frame).toRect());
    m_panel->update();
}

void OverlayWindowController::orderFront() {
    if (!m_panel) return;
    m_panel->show();
    m_panel->raise();
    // The all-workspaces request is made once per panel, after its first show().
    if (!m_placedOnAllWorkspaces) {
        OverlayWindowSystem::showOnAllWorkspaces(m_panel.get());
        m_placedOnAllWorkspaces = true;
    }
}

void OverlayWindowController::orderOut() {
    if (m_panel) m_panel->hide();
}

void OverlayWindowController::handleDrop(QPointF c) {
    dismissContextMenu();
    // One call stores the new centre and removes the bottom Y, so the dragged position never mixes
    // the old and new forms.
    m_settings.setMany({{kCenterX, c.x()}, {kCenterY, c.y()}}, {kBottomY});
    debugLog(QStringLiteral("[Overlay] перенесён: centerX=%1 centerY=%2")
                 .arg(static_cast<qint64>(c.x()))
                 .arg(static_cast<qint64>(c.y())));
    // Repositioning lets the geometry code settle the dropped centre into its final frame.
    positionPanel();
}

void OverlayWindowController::selectDockEdge(OverlayDockEdge edge) {
    // Clearing all three position keys returns the pill to the chosen edge's preset place.
    m_settings.setMany({{kDockEdge, OverlayDock::rawValue(edge)}}, {kCenterX, kCenterY, kBottomY});
    m_model.setDockEdge(edge);
    dismissContextMenu();
    positionPanel();
    debugLog("[Overlay] выбрана граница: " + OverlayDock::rawValue(edge) +
             " (vertical=" + boolText(OverlayDock::isVertical(edge)) + ")");
}

void OverlayWindowController::showContextMenu(QPointF p) {
    dismissContextMenu();
    // The menu has no Qt parent; it is tracked only through m_menu and deleted in
    // dismissContextMenu.
    auto* menu = new OverlayEdgeMenu(currentDockEdge(), !hasCustomDraggedPosition());
    QPointer<OverlayWindowController> self(this);
    menu->onSelect = [self](OverlayDockEdge edge) {
        if (self) self->selectDockEdge(edge);
    };
    menu->onEscape = [self] {
        if (self) self->dismissContextMenu();
    };
    const OverlayScreenSpace space = m_screens();
    const QPointF origin = OverlayGeometry::menuOrigin(p, space);
    // The origin is computed in screen-space coordinates, and only the final rect is converted for
    // the window system.
    menu->placeMenu(space.toWindowSystem(QRectF(origin, OverlayGeometry::menuSize)).toRect());
    menu->show();
    menu->raise();
    OverlayWindowSystem::showOnAllWorkspaces(menu);
    m_menu = menu;

    // Presses in other applications: seen, never taken.
    m_clickMonitor->start([self](QPointF global) {
        if (!self || !self->m_menu) return;
        // Global presses are compared with the menu's own frame, leaving out the shadow margin, so
        // a press on the shadow also closes it.
        if (!self->m_menu->menuFrame().contains(global.toPoint())) self->dismissContextMenu();
    });
    // Presses and keys inside this application.
    qApp->installEventFilter(this);
    m_menuFilterInstalled = true;
}

void OverlayWindowController::dismissContextMenu() {
    // Each step checks its own condition, so calling this with no menu open only stops the
    // monitor.
    if (m_clickMonitor) m_clickMonitor->stop();
    if (m_menuFilterInstalled) {
        qApp->removeEventFilter(this);
        m_menuFilterInstalled = false;
    }
    if (m_menu) {
        // The menu may be the one delivering the event that closes it.
        m_menu->hide();
        // Deletion is deferred so the menu survives the event it may still be handling.
        m_menu->deleteLater();
        m_menu.clear();
    }
}

bool OverlayWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (!m_menu) return false;
    switch (event->type()) {
        case QEvent::KeyPress: {
            // Any key closes the menu. Escape is consumed; other keys still reach their target.
            const bool escape = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
            dismissContextMenu();
            return escape;  // Escape stops here; other keys go on
        }
        case QEvent::MouseButtonPress: {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            // Only left and right presses close the menu, and no press is consumed, so the click
            // still reaches whatever it was aimed at.
            if (button != Qt::LeftButton && button != Qt::RightButton) return false;
            // Qt shows a press to the window and then to the widget: judge by window.
            QWindow* window = nullptr;
            // The watched object may be a widget or a window, and both are mapped to a QWindow for
            // the comparison.
            if (auto* w = qobject_cast<QWidget*>(watched))
                window = w->window()->windowHandle();
            else
                window = qobject_cast<QWindow*>(watched);
            if (window && window != m_menu->windowHandle()) dismissContextMenu();
            return false;
        }
        default:
            return false;
    }
}
