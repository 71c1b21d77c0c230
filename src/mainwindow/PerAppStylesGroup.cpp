/*
 * A settings group that turns per-application styles on and off, shows one row for each
 * application that has a rule, and adds rules for running applications through a menu. The
 * settings store holds the only copy of the rules: every edit loads them, changes one entry and
 * saves them, and the store's changed signal for the enabled key, the rules key or the interface
 * language calls refresh(). refresh() rereads everything and rebuilds rows only when their
 * identifiers or names differ. Running applications are read into m_apps when the group is shown,
 * when the feature is turned on and on watcher signals while visible, and they feed the add menu's
 * offers. Signal blockers keep the act of showing a stored state from writing it back.
 */
#include "mainwindow/PerAppStylesGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "core/L10n.h"
#include "mainwindow/SettingsBinding.h"
#include "mainwindow/SettingsLayout.h"
#include "platform/AppIdentity.h"
#include "platform/RunningApps.h"
#include "platform/SettingsStore.h"
#include "platform/WindowWatcher.h"
#include "ui/LabelledComboBox.h"
#include "ui/Metrics.h"
#include "ui/Texts.h"

using namespace PerAppStyles;

namespace {
// Serves both as the store key and as the check box's object name.
const QString kEnabledKey = SettingsKeys::perAppStylesEnabled;
// Fixed width of each row's name check box; the name is elided to fit what is left of it.
constexpr int kNameWidth = 170;
// Caps the add button's width; refresh() elides the button's title to fit inside this cap.
constexpr int kMenuMaxWidth = 260;

// Built once, on the first call, from toneOptions(); each choice returns the title it captured and
// carries the option's tag as its value.
const QList<SettingsBinding::Choice>& toneChoices() {
    static const QList<SettingsBinding::Choice> list = [] {
        QList<SettingsBinding::Choice> out;
        for (const ToneOption& o : toneOptions())
            out.append({[title = o.title] { return title; }, o.tag});
        return out;
    }();
    return list;
}

// Names are shown as they are: an "&" is no shortcut mark.
QString literal(QString text) {
    // Doubling every ampersand keeps Qt from taking the next letter as a mnemonic, e.g. "A&B"
    // becomes "A&&B" and is drawn as "A&B".
    return text.replace(u'&', QStringLiteral("&&"));
}
}  // namespace

// Takes the store from the context and the shared running-apps and window-watcher instances, then
// applies the focused-app flag, which refreshes a second time.
PerAppStylesGroup::PerAppStylesGroup(const MainWindowContext& context, QWidget* parent)
    : PerAppStylesGroup(*context.settings, RunningApps::shared(), WindowWatcher::shared(), parent) {
    setFocusedAppUnknown(context.focusedAppUnknown);
}

// The flag decides whether the caption carries its extra note, so refresh() runs at once to redraw
// it.
void PerAppStylesGroup::setFocusedAppUnknown(bool unknown) {
    m_focusedAppUnknown = unknown;
    refresh();
}

PerAppStylesGroup::PerAppStylesGroup(SettingsStore& store, RunningApps& running,
                                     WindowWatcher& watcher, QWidget* parent)
    : QGroupBox(parent), m_store(store), m_running(running) {
    setObjectName(QStringLiteral("perAppStylesGroup"));
    auto* layout = SettingsLayout::groupStack(this);

    m_enabled = new QCheckBox(this);
    m_enabled->setObjectName(kEnabledKey);
    layout->addWidget(m_enabled);
    m_caption = SettingsLayout::caption(this);
    m_caption->setObjectName(QStringLiteral("perAppStylesCaption"));
    layout->addWidget(m_caption);

    m_rows = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(Metrics::groupGap);
    layout->addWidget(m_rows);

    // A push button with a menu keeps room for its arrow beside the text.
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("perAppAddRunning"));
    m_add->setMaximumWidth(kMenuMaxWidth);
    m_menu = new QMenu(m_add);
    m_add->setMenu(m_menu);
    layout->addWidget(m_add, 0, Qt::AlignLeft);

    // The check box writes the enabled key itself; the connection below only adds the read of
    // running applications when it turns on.
    SettingsBinding::writeOnToggle(m_enabled, m_store, kEnabledKey);
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        // The menu appears: it reads the running applications.
        if (on) refreshRunningApps();
    });
    // Only these keys change what refresh() shows: the feature flag, the rules, and the interface
    // language that the texts and display names depend on.
    connect(&m_store, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == kEnabledKey || key == SettingsKeys::perAppStyles || key == SettingsKeys::interfaceLanguage) refresh();
    });
    // Applications that start, stop or get the focus; read only while the
    // group is seen (it reads them again when it appears).
    auto onChange = [this] {
        // Signals that arrive while the group is hidden are dropped; showEvent() reads the list
        // again instead.
        if (isVisible()) refreshRunningApps();
    };
    connect(&watcher, &WindowWatcher::clientListChanged, this, onChange);
    connect(&watcher, &WindowWatcher::activeWindowChanged, this, onChange);
    // The watcher is started only after both of its signals are connected.
    watcher.start();
    refresh();
}

QString PerAppStylesGroup::language() const {
    return L10n::currentLanguage();
}

// Reading on every show catches the changes that onChange ignored while the group was hidden.
void PerAppStylesGroup::showEvent(QShowEvent* event) {
    QGroupBox::showEvent(event);
    refreshRunningApps();
}

void PerAppStylesGroup::refresh() {
    // The title is compared first, so an unchanged title is not set again.
    if (title() != L10n::perAppStyles()) setTitle(L10n::perAppStyles());
    Texts::set(m_enabled, L10n::perAppStyles());
    Texts::set(m_caption, m_focusedAppUnknown ? L10n::perAppStylesHint() + QLatin1Char('\n') +
                                                    L10n::perAppStylesWaylandNote()
                                              : L10n::perAppStylesHint());
    // Within the menu's width, with room for its arrow: a longer title is
    // cut (the whole of it in the tooltip and for screen readers).
    const QString add = L10n::perAppAddRunning();
    // Text room is kMenuMaxWidth minus the style's frame for an empty menu button, minus the menu
    // arrow, minus 8 spare pixels; with a 30 pixel frame and a 12 pixel arrow the title gets 260 -
    // 30 - 12 - 8 = 210 pixels.
    QStyleOptionButton option;
    option.initFrom(m_add);
    option.features = QStyleOptionButton::HasMenu;
    const QSize frame =
        style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), m_add);
    const int indicator = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, m_add);
    Texts::set(m_add, m_add->fontMetrics().elidedText(
                          add, Qt::ElideRight, kMenuMaxWidth - frame.width() - indicator - 8));
    Texts::setToolTip(m_add, add);
    m_add->setAccessibleName(add);
    const bool enabled = SettingsBinding::boolean(m_store, kEnabledKey);
    {
        // Without the blocker, setChecked would emit toggled, which writes the key back and reads
        // the running applications again.
        const QSignalBlocker blocker(m_enabled);
        m_enabled->setChecked(enabled);
    }
    m_rules = load(m_store);
    // The rules and the last read of running applications together decide which rows exist and
    // their names.
    const QStringList ids = ruledBundleIds(m_rules, m_apps, language());
    rebuildRows(ids);
    // A row is checked only while its identifier has a rule; the tone box is disabled otherwise
    // but still shows the stored tone or "neutral".
    for (const Row& row : m_rowWidgets) {
        const QStringList rowIds{row.id};
        const bool ruled = hasRule(m_rules, rowIds);
        const QSignalBlocker blocker(row.check);
        row.check->setChecked(ruled);
        row.tone->setEnabled(ruled);
        SettingsBinding::showChoices(row.tone, toneChoices(),
                                     m_rules.value(row.id, QStringLiteral("neutral")));
    }
    // The rows are hidden when the feature is off or there are none; the add button is hidden only
    // when the feature is off.
    m_rows->setVisible(enabled && !m_rowWidgets.isEmpty());
    m_add->setVisible(enabled);
}

// The key lists each identifier followed by its display name; when it equals the last one, nothing
// is rebuilt, so the widgets and their focus survive. For ids {a, b} it is {a, nameA, b, nameB},
// and row i reads its name at key[2*i+1].
void PerAppStylesGroup::rebuildRows(const QStringList& ids) {
    QStringList key;
    for (const QString& id : ids) key << id << appDisplayName(id, m_apps, language());
    if (key == m_rowKey) return;
    m_rowKey = key;
    // A row may be the sender of the change that got here: it goes later.
    for (const Row& row : m_rowWidgets) {
        // Hidden at once, so the old rows never show beside the new ones before deleteLater
        // removes them.
        row.check->parentWidget()->hide();
        row.check->parentWidget()->deleteLater();
    }
    m_rowWidgets.clear();

    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString& id = ids[i];
        const QString name = key[2 * i + 1];
        // Every row stands for one ruled identifier; a row that is turned
        // on again takes the tone it had.
        const QString rowTone = m_rules.value(id, QStringLiteral("neutral"));
        auto* line = new QWidget(m_rows);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto* check = new QCheckBox(line);
        check->setObjectName(QStringLiteral("perAppRule:") + id);
        check->setFixedWidth(kNameWidth);
        const QIcon icon = appIcon(id);
        if (!icon.isNull()) check->setIcon(icon);
        const QStyle* s = check->style();
        // Room for the name is the fixed width minus the indicator, the label spacing and, with an
        // icon, its width plus 4; with 16, 6 and a 16 pixel icon that is 170 - 16 - 6 - 20 = 128
        // pixels.
        const int room = kNameWidth - s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check) -
                         s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check) -
                         (icon.isNull() ? 0 : check->iconSize().width() + 4);
        // The plain name is measured and elided first, and the ampersands are doubled only
        // afterwards for display.
        const QString shown = check->fontMetrics().elidedText(name, Qt::ElideRight, room);
        check->setText(literal(shown));
        // The tooltip is added only when the name was cut, and it carries the full name.
        if (shown != name) check->setToolTip(name);
        row->addWidget(check, 0, Qt::AlignVCenter);
        // Named by the application it is for, the row's label.
        auto* tone = new LabelledComboBox(line);
        tone->setAccessibleName(name);
        tone->setObjectName(QStringLiteral("perAppTone:") + id);
        tone->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        row->addWidget(tone, 0, Qt::AlignVCenter);
        row->addStretch();
        m_rowsLayout->addWidget(line);
        line->show();  // now, not when the layout gets to it

        // Turning a row off removes only that row's identifier; turning it on inserts the tone
        // captured when the row was built.
        connect(check, &QCheckBox::toggled, this,
                [this, id, rowTone](bool on) { setRuled(id, {id}, rowTone, on); });
        // activated fires only on a user's choice, so showChoices() in refresh() does not write a
        // tone back.
        connect(tone, &QComboBox::activated, this,
                [this, id, tone](int index) { pick(id, tone->itemData(index).toString()); });
        m_rowWidgets.append({id, check, tone});
    }
}

// Offers are computed from the running applications, the program's own identifier and freshly
// loaded rules. Rows are not rebuilt here, so new names appear only at the next refresh().
void PerAppStylesGroup::refreshRunningApps() {
    m_apps = m_running.applications();
    m_offers = runningExtraApps(m_apps, AppIdentity::ownIdentifier(), load(m_store), language());
    rebuildMenu();
}

void PerAppStylesGroup::rebuildMenu() {
    // The action that was chosen may be the one running this: old ones go
    // later.
    for (QAction* old : m_menu->actions()) {
        // The action is detached from the menu now and deleted later, once control has left its
        // triggered handler.
        m_menu->removeAction(old);
        old->deleteLater();
    }
    for (const Offer& offer : m_offers) {
        QAction* action = m_menu->addAction(appIcon(offer.id), literal(offer.name));
        action->setData(offer.id);
        // The lambda captures the identifier by value, so it does not read the action when it
        // runs.
        connect(action, &QAction::triggered, this, [this, id = offer.id] { add(id); });
    }
}

// The new rule gets defaultTone(id). The offers are then recomputed against the saved rules, so
// the added application leaves the menu.
void PerAppStylesGroup::add(const QString& id) {
    Rules rules = load(m_store);
    rules.insert(id, defaultTone(id));
    save(m_store, rules);
    refreshRunningApps();
}

// Each edit starts from a fresh load, so keys changed elsewhere since the last refresh are kept.
void PerAppStylesGroup::setRuled(const QString& id, const QStringList& ids, const QString& tone,
                                 bool on) {
    Rules rules = load(m_store);
    if (on) {
        rules.insert(id, tone);
    } else {
        for (const QString& each : ids) rules.remove(each);
    }
    save(m_store, rules);
}

// Reached only from an enabled tone box, that is, from a row that has a rule.
void PerAppStylesGroup::pick(const QString& id, const QString& tone) {
    Rules rules = load(m_store);
    rules.insert(id, tone);
    save(m_store, rules);
}
