/*
 * Binds the application's hotkeys through the desktop's GlobalShortcuts portal over D-Bus and
 * turns the portal's signals into KeyEvents for a callback. On its first run, bind() subscribes to
 * the portal signals and reads the version; then createSession() and bindShortcuts() run in that
 * order. Each goes through request(), which routes the portal's later Response signal to a handler
 * keyed by request path. Triggers the desktop reports are kept and announced with boundChanged(),
 * and a failure emits failed() with the state set to failed or refused.
 */
#include "platform/linux/GlobalShortcutsPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

#include "platform/DebugLog.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// A request the desktop answers without asking the user; binding may wait on
// the user's dialog and has no such limit.
constexpr int kAnswerTimeoutMs = 30000;

// One shortcut on the wire: (s a{sv}).
struct WireShortcut {
    QString id;
    QVariantMap properties;
};
using WireShortcuts = QList<WireShortcut>;

// Both operators keep the id and then the properties inside one structure, matching the a(sa{sv})
// signature of the portal's shortcut lists.
QDBusArgument& operator<<(QDBusArgument& a, const WireShortcut& s) {
    a.beginStructure();
    a << s.id << s.properties;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, WireShortcut& s) {
    a.beginStructure();
    a >> s.id >> s.properties;
    a.endStructure();
    return a;
}

}  // namespace

Q_DECLARE_METATYPE(WireShortcut)
Q_DECLARE_METATYPE(WireShortcuts)

namespace {

// The static initialiser registers the types once per process, and each constructor calls this
// before anything is marshalled.
void registerTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<WireShortcut>();
        qDBusRegisterMetaType<WireShortcuts>();
        return true;
    }();
    Q_UNUSED(done);
}

// A map nested in a variant can arrive as an unparsed QDBusArgument rather than a QVariantMap, so
// both forms are read; pathOf likewise accepts an object path or a plain string.
QVariantMap mapOf(const QVariant& v) {
    if (v.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

QString pathOf(const QVariant& v) {
    if (v.canConvert<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
    return v.toString();
}

// Only setCurrent() sets it, and the destructor of that same portal clears it so current() never
// returns a destroyed object.
GlobalShortcutsPortal* g_current = nullptr;

}  // namespace

GlobalShortcutsPortal* GlobalShortcutsPortal::current() {
    return g_current;
}

void GlobalShortcutsPortal::setCurrent(GlobalShortcutsPortal* portal) {
    g_current = portal;
}

GlobalShortcutsPortal::GlobalShortcutsPortal(QDBusConnection bus,
                                             std::function<QList<Shortcut>()> shortcuts,
                                             QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_shortcutsSource(std::move(shortcuts)) {
    registerTypes();
}

GlobalShortcutsPortal::~GlobalShortcutsPortal() {
    if (g_current == this) g_current = nullptr;
}

// Binding starts only from idle, or when bound and the source now gives a different list. While
// binding, failed or refused, the call just updates the callback and the running flag. It returns
// true regardless: failures arrive later through failed().
bool GlobalShortcutsPortal::start(Callback callback) {
    m_callback = std::move(callback);
    m_running = true;
    const QList<Shortcut> wanted = m_shortcutsSource ? m_shortcutsSource() : QList<Shortcut>{};
    if (m_state == State::idle || (m_state == State::bound && wanted != m_shortcuts)) {
        m_shortcuts = wanted;
        bind();
    }
    return true;
}

// Held keys are forgotten, so the first activation after a restart counts as a press even if the
// release never arrived.
void GlobalShortcutsPortal::stop() {
    m_running = false;
    m_active.clear();
}

void GlobalShortcutsPortal::bind() {
    m_state = State::binding;
    m_active.clear();
    // With a session already open, the signal subscriptions and the version from the first bind
    // still hold, so only a new session is needed.
    if (!m_session.isEmpty()) {
        // New shortcuts: a new session under the same token replaces the
        // desktop's binding of the old one.
        m_bus.asyncCall(QDBusMessage::createMethodCall(
            kService, m_session, QStringLiteral("org.freedesktop.portal.Session"),
            QStringLiteral("Close")));
        m_session.clear();
        createSession();
        return;
    }
    // All three signals carry the session path first, which each slot compares with m_session to
    // ignore other sessions.
    for (const char* signal : {"Activated", "Deactivated", "ShortcutsChanged"}) {
        const QString name = QLatin1String(signal);
        const char* slot = name == u"Activated"     ? SLOT(onActivated(QDBusMessage))
                           : name == u"Deactivated" ? SLOT(onDeactivated(QDBusMessage))
                                                    : SLOT(onShortcutsChanged(QDBusMessage));
        m_bus.connect(kService, kPath, kInterface, name, this, slot);
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    // An error here, such as a missing property, means there is no usable portal. The version
    // later decides whether configureShortcuts() can call ConfigureShortcuts (version 2 and up).
    auto* versionCall = new QDBusPendingCallWatcher(m_bus.asyncCall(get, kAnswerTimeoutMs), this);
    connect(
        versionCall, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            QDBusPendingReply<QDBusVariant> reply = *w;
            if (reply.isError()) {
                fail(QStringLiteral("no GlobalShortcuts portal (%1)").arg(reply.error().name()));
                return;
            }
            m_version = reply.value().variant().toUInt();
            createSession();
        });
}

namespace {

// A modifier key held alone, which no desktop binds by its side.
bool isLoneModifier(const GlobalShortcutsPortal::Shortcut& s) {
    return s.modifierOnly && s.modifiers == 0 && KeyCodes::modifierFlag(s.keyCode) != 0;
}

// "SHIFT+Menu" as the Keys tab names keys: "Shift+Menu".
QString readableTrigger(QString trigger) {
    return trigger.replace(QLatin1String("SHIFT+"), QLatin1String("Shift+"))
        .replace(QLatin1String("CTRL+"), QLatin1String("Ctrl+"));
}

}  // namespace

// Two passes: ordinary shortcuts first claim their own triggers, then each lone modifier takes the
// first of Menu, SHIFT+Menu and CTRL+Menu still free. With three lone modifiers and nothing else,
// they get Menu, SHIFT+Menu and CTRL+Menu in list order, and a fourth gets no entry.
QMap<QString, QString> GlobalShortcutsPortal::offeredTriggers() const {
    QMap<QString, QString> offered;
    QSet<QString> taken;
    for (const Shortcut& s : m_shortcuts) {
        if (isLoneModifier(s)) continue;
        const QString trigger = KeyCodes::triggerText(s.keyCode, s.modifiers);
        offered.insert(s.id, trigger);
        taken.insert(trigger);
    }
    for (const Shortcut& s : m_shortcuts) {
        if (!isLoneModifier(s)) continue;
        for (const char* nearest : {"Menu", "SHIFT+Menu", "CTRL+Menu"}) {
            const QString trigger = QLatin1String(nearest);
            if (taken.contains(trigger)) continue;
            offered.insert(s.id, trigger);
            taken.insert(trigger);
            break;
        }
    }
    return offered;
}

// Lists only the lone modifiers that were given a replacement trigger, keyed by id and spelt as
// the Keys tab names keys.
QMap<QString, QString> GlobalShortcutsPortal::substitutes() const {
    const QMap<QString, QString> offered = offeredTriggers();
    QMap<QString, QString> out;
    for (const Shortcut& s : m_shortcuts)
        if (isLoneModifier(s) && offered.contains(s.id))
            out.insert(s.id, readableTrigger(offered.value(s.id)));
    return out;
}

// A shortcut with no offered trigger is still sent, with only its description, leaving the choice
// to the desktop.
QVariant GlobalShortcutsPortal::shortcutList() const {
    const QMap<QString, QString> triggers = offeredTriggers();
    WireShortcuts list;
    for (const Shortcut& s : m_shortcuts) {
        QVariantMap properties{{QStringLiteral("description"), s.description}};
        const QString trigger = triggers.value(s.id);
        if (!trigger.isEmpty()) properties.insert(QStringLiteral("preferred_trigger"), trigger);
        list.append({s.id, properties});
    }
    return QVariant::fromValue(list);
}

// The log shows each id with its offered trigger, or with nothing after "=" when it has none.
void GlobalShortcutsPortal::createSession() {
    const QMap<QString, QString> triggers = offeredTriggers();
    QStringList offered;
    for (const Shortcut& s : m_shortcuts) {
        offered << s.id + "=" + triggers.value(s.id);
        if (isLoneModifier(s))
            debugLog(QStringLiteral("[Hotkey] %1 held alone cannot be bound exactly through the "
                                    "portal (the desktop would take either side's key, also "
                                    "inside its chords): offering %2 for %3 instead")
                         .arg(KeyCodes::triggerText(s.keyCode, 0), triggers.value(s.id), s.id));
    }
    debugLog(QStringLiteral("[Hotkey] GlobalShortcuts portal v%1: binding %2")
                 .arg(m_version)
                 .arg(offered.join(QStringLiteral(", "))));
    // Some desktops bind only the shortcuts a session is created with; the
    // option is ignored by the others.
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), QLatin1String(sessionToken)},
             {QStringLiteral("shortcuts"), shortcutList()}},
            [this](uint code, const QVariantMap& results) {
                // The session path comes from the results, not from the call's reply; an empty
                // path counts as a failure even when the code is 0.
                m_session = pathOf(results.value(QStringLiteral("session_handle")));
                if (code != 0 || m_session.isEmpty()) {
                    fail(QStringLiteral("CreateSession answered %1").arg(code));
                    return;
                }
                bindShortcuts();
            });
}

// No answer timeout applies to this call in request(), since the desktop may wait on the user's
// dialog.
void GlobalShortcutsPortal::bindShortcuts() {
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), shortcutList(), QString()}, {},
            [this](uint code, const QVariantMap& results) {
                if (code != 0) {
                    // The user turned the desktop's dialog down.
                    fail(QStringLiteral("BindShortcuts answered %1").arg(code), true);
                    return;
                }
                m_state = State::bound;
                readShortcuts(results.value(QStringLiteral("shortcuts")));
                // Some desktops answer the binding without its result.
                request(QStringLiteral("ListShortcuts"),
                        {QVariant::fromValue(QDBusObjectPath(m_session))}, {},
                        [this](uint listCode, const QVariantMap& listed) {
                            if (listCode == 0)
                                readShortcuts(listed.value(QStringLiteral("shortcuts")));
                        });
            });
}

void GlobalShortcutsPortal::configureShortcuts() {
    if (m_session.isEmpty()) {
        debugLog(
            QStringLiteral("[Hotkey] No portal session: the desktop's shortcut settings "
                           "cannot be opened from here"));
        return;
    }
    if (m_version >= 2) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("ConfigureShortcuts"));
        call << QVariant::fromValue(QDBusObjectPath(m_session)) << QString() << QVariantMap{};
        m_bus.asyncCall(call);
        return;
    }
    // Before ConfigureShortcuts, binding again is what brings up the
    // desktop's dialog or shortcut settings.
    bindShortcuts();
}

void GlobalShortcutsPortal::request(const QString& method, QList<QVariant> arguments,
                                    QVariantMap options, Handler handler) {
    // The counter makes each token unique within this object. The expected request path follows
    // the portal's naming: the bus's unique name without its leading colon and with dots turned to
    // underscores, then the token. For example, ":1.42" with token "ormil3" gives
    // ".../request/1_42/ormil3".
    const QString token = QStringLiteral("ormil%1").arg(++m_requestCount);
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = kPath + QStringLiteral("/request/") + sender + "/" + token;
    options.insert(QStringLiteral("handle_token"), token);
    // Subscribed before the call: the answer may come before the reply.
    m_bus.connect(kService, path, kRequest, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
    m_pending.insert(path, std::move(handler));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    arguments << options;
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kAnswerTimeoutMs), this);
    // The handler moves to the handle the portal returned only while it is still pending under the
    // expected path, that is, when no Response has arrived there yet.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path, method](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (reply.isError()) {
                    m_pending.remove(path);
                    fail(method + ": " + reply.error().message());
                    return;
                }
                const QString handle = reply.value().path();
                if (handle != path && m_pending.contains(path)) {
                    // An older portal names the request itself.
                    m_bus.connect(kService, handle, kRequest, QStringLiteral("Response"), this,
                                  SLOT(onResponse(QDBusMessage)));
                    m_pending.insert(handle, m_pending.take(path));
                }
            });
    // The timer fails the request only if its handler is still pending; a handled Response has
    // already removed it, so a late timer does nothing.
    if (method != u"BindShortcuts")
        QTimer::singleShot(kAnswerTimeoutMs, this, [this, path, method] {
            if (m_pending.remove(path)) fail(method + QStringLiteral(": no answer"));
        });
}

// Each request is answered once, so the subscription is dropped first. A response with an unknown
// path or fewer than two arguments is then ignored, and code 0 means success.
void GlobalShortcutsPortal::onResponse(const QDBusMessage& message) {
    m_bus.disconnect(kService, message.path(), kRequest, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
    const Handler handler = m_pending.take(message.path());
    const QList<QVariant> args = message.arguments();
    if (!handler || args.size() < 2) return;
    handler(args[0].toUInt(), mapOf(args[1]));
}

// Builds a map from id to the desktop's trigger_description. An empty list is ignored while
// triggers are known, so the known bindings are kept, and an unchanged map emits nothing.
void GlobalShortcutsPortal::readShortcuts(const QVariant& value) {
    if (!value.canConvert<QDBusArgument>()) return;
    const auto list = qdbus_cast<WireShortcuts>(value.value<QDBusArgument>());
    QMap<QString, QString> triggers;
    for (const WireShortcut& s : list) {
        const QString trigger =
            s.properties.value(QStringLiteral("trigger_description")).toString();
        if (!trigger.isEmpty()) triggers.insert(s.id, trigger);
    }
    if ((list.isEmpty() && !m_triggers.isEmpty()) || triggers == m_triggers) return;
    QStringList bound;
    for (auto it = triggers.cbegin(); it != triggers.cend(); ++it)
        bound << it.key() + "=" + it.value();
    debugLog(QStringLiteral("[Hotkey] Desktop bound: ") +
             (bound.isEmpty() ? QStringLiteral("nothing yet") : bound.join(QStringLiteral(", "))));
    m_triggers = triggers;
    emit boundChanged();
}

void GlobalShortcutsPortal::onActivated(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || pathOf(args[0]) != m_session) return;
    deliver(args[1].toString(), true);
}

void GlobalShortcutsPortal::onDeactivated(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || pathOf(args[0]) != m_session) return;
    deliver(args[1].toString(), false);
}

void GlobalShortcutsPortal::onShortcutsChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || pathOf(args[0]) != m_session) return;
    readShortcuts(args[1]);
}

void GlobalShortcutsPortal::deliver(const QString& id, bool down) {
    // A held key repeats its activation; only the first is the press.
    if (down == m_active.contains(id)) return;
    if (down)
        m_active.insert(id);
    else
        m_active.remove(id);
    // The held set is updated even while stopped or without a callback, so presses and releases
    // stay paired; an id matching no shortcut is ignored.
    if (!m_running || !m_callback) return;
    for (const Shortcut& s : m_shortcuts) {
        if (s.id != id) continue;
        KeyEvent e;
        e.keyCode = s.keyCode;
        e.keyIsDown = down;
        // A lone modifier arrives as flagsChanged, carrying its own flag while down and no flags
        // when released; any other shortcut arrives as keyDown or keyUp carrying its modifiers.
        if (s.modifierOnly && s.modifiers == 0) {
            e.type = KeyEventType::flagsChanged;
            e.flags = down ? KeyCodes::modifierFlag(s.keyCode) : 0;
        } else {
            e.type = down ? KeyEventType::keyDown : KeyEventType::keyUp;
            e.flags = s.modifiers;
        }
        m_callback(e);
        return;
    }
}

// Only the first failure of a binding attempt logs and emits; bind() resets the state, so a later
// attempt can fail again.
void GlobalShortcutsPortal::fail(const QString& reason, bool refused) {
    if (m_state == State::failed || m_state == State::refused) return;
    m_state = refused ? State::refused : State::failed;
    debugLog(QStringLiteral("[Hotkey] GlobalShortcuts portal unavailable: ") + reason +
             QStringLiteral(" — hotkeys work only through commands bound by the desktop "
                            "(ormil --toggle-dictation)"));
    emit failed(reason, refused);
}
