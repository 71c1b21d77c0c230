/*
 * Builds the tray menu from its collaborators on every rebuild. rebuildMenu() empties the menu and
 * its submenus, then adds items for the state, the hotkeys, the recent transcriptions, the
 * clipboard history and the settings, reading every value afresh. Each item's handler gets its
 * action, and the action's string data or integer tag property carries the choice. Setting
 * handlers store through storeAndPush(), which rebuilds the menu and then asks for a push. The
 * three window actions are made once in the constructor and added back on every rebuild. An event
 * filter on the menu and on each submenu matches key presses against the items' shortcuts.
 */
#include "app/StatusMenu.h"

#include "core/RecognitionLanguages.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QJsonValue>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>

#include "core/L10n.h"
#include "core/AppState.h"
#include "pipeline/HotkeyService.h"
#include "platform/Characters.h"
#include "platform/Clock.h"
#include "platform/InputAccess.h"
#include "platform/Pasteboard.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "platform/Required.h"

namespace {

// Name of the dynamic property that holds an item's integer tag: the row index for history items
// and the level for ducking items.
const char* const kTagProperty = "ormilTag";

struct Choice {
    const char* value;
    QString (*title)();
};

// The item's tag, or -1 when the item is null, has no tag, or holds a tag that is not an integer.
// Handlers treat -1 as no choice.
int tagOf(const QAction* item) {
    const QVariant tag = item ? item->property(kTagProperty) : QVariant();
    bool ok = false;
    const int value = tag.toInt(&ok);
    return tag.isValid() && ok ? value : -1;
}

// The item's data, but only when it holds a string. A null item or any other data type gives
// nothing, and the handlers then do nothing.
std::optional<QString> representedString(const QAction* item) {
    if (!item || item->data().typeId() != QMetaType::QString) return std::nullopt;
    return item->data().toString();
}

// The first `limit` characters and "..." when longer.
QString shorten(const QString& text, int limit) {
    // If the head is shorter than the text, something was cut. With limit 3, "hello" gives
    // "hel...", and "hi" stays "hi".
    const QString head = Characters::leading(text, limit);
    return head.size() < text.size() ? head + QStringLiteral("...") : text;
}

}  // namespace

// The five required pointers are checked first; the optional functions may stay empty. The menu
// has no parent and is deleted in the destructor.
StatusMenu::StatusMenu(Collaborators collaborators, QObject* parent)
    : QObject(parent), m_c(std::move(collaborators)), m_menu(new QMenu) {
    requireCollaborators("StatusMenu", "settings", m_c.settings, "appState", m_c.appState, "clock",
                         m_c.clock, "inputAccess", m_c.inputAccess);
    requireCollaborator(m_c.pasteboard, "StatusMenu", "pasteboard");
    // Parented to this object rather than to the menu. This is what lets the rebuild remove these
    // actions without deleting them.
    m_open = new QAction(this);
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(m_open, &QAction::triggered, this, [this] {
        if (m_c.openMainWindow) m_c.openMainWindow();
    });
    m_settings = new QAction(this);
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(m_settings, &QAction::triggered, this, [this] {
        if (m_c.openSettings) m_c.openSettings();
    });
    m_quit = new QAction(this);
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QAction::triggered, this, [this] {
        // Without a quit callback, the application's event loop is asked to quit directly.
        if (m_c.quit)
            m_c.quit();
        else
            QCoreApplication::quit();
    });
    // Lets the open menu answer its shortcut keys; addSubmenu() installs the same filter on each
    // submenu.
    m_menu->installEventFilter(this);
    // Filled in place as it opens: a menu replaced while it is being opened
    // would still show its previous contents.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        // While aboutToShow runs, isVisible() is still false, so m_opening is what tells
        // addRecentTranscriptions() that the menu is about to be seen.
        m_opening = true;
        rebuildMenu();
        m_opening = false;
    });
}

// The menu has no QObject parent, so it is deleted here; its submenus and the actions it owns go
// with it.
StatusMenu::~StatusMenu() {
    delete m_menu;
}

// With no callback, all three hotkeys stay unset (key code -1).
StatusMenu::Hotkeys StatusMenu::hotkeys() const {
    return m_c.hotkeys ? m_c.hotkeys() : Hotkeys{};
}

QString StatusMenu::versionLine() {
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Ormil v") + (version.isEmpty() ? QStringLiteral("?") : version);
}

QAction* StatusMenu::addDisabled(QMenu* menu, const QString& title) {
    QAction* item = menu->addAction(title);
    item->setEnabled(false);
    return item;
}

// Tracked so that the next rebuild can delete it; it also gets the shortcut filter.
QMenu* StatusMenu::addSubmenu(const QString& title) {
    QMenu* sub = m_menu->addMenu(title);
    sub->installEventFilter(this);
    m_submenus.emplace_back(sub);
    return sub;
}

void StatusMenu::rebuildMenu() {
    ORMIL_ASSERT_MAIN_THREAD();
    // m_menu is a QPointer, so this also covers a menu that has already been destroyed.
    if (!m_menu) return;
    // Emptied without deleting at once: the rebuild may run inside the
    // triggered signal of one of the items being removed.
    for (QAction* action : m_menu->actions()) {
        m_menu->removeAction(action);
        // Only actions the menu owns are scheduled for deletion. The three window actions belong
        // to this object, so they are only removed here and added back below.
        if (action->parent() == m_menu) action->deleteLater();
    }
    for (auto& sub : m_submenus) {
        // An entry may already be null if its submenu was destroyed elsewhere.
        if (sub) sub->deleteLater();
    }
    m_submenus.clear();

    SettingsStore& settings = *m_c.settings;
    AppState& state = *m_c.appState;
    const Hotkeys keys = hotkeys();

    addDisabled(m_menu, versionLine());
    // A status line appears only while recording or processing; recording wins when both hold.
    if (state.isRecording() || state.isProcessing()) {
        addDisabled(m_menu, state.isRecording() ? L10n::recording() : L10n::processing());
    }
    m_menu->addSeparator();

    m_open->setText(L10n::openOrmil());
    // Enabled only when the callback exists. The shortcut filter skips disabled items, so the key
    // does nothing in that case too.
    m_open->setEnabled(bool(m_c.openMainWindow));
    m_menu->addAction(m_open);
    m_menu->addSeparator();

    // Push-to-talk unless the stored mode is exactly the string "toggle". A missing or non-string
    // value counts as push-to-talk.
    const bool toggle = settings.isString(SettingsKeys::recordingMode) &&
                        settings.string(SettingsKeys::recordingMode) == QStringLiteral("toggle");
    addDisabled(m_menu,
                L10n::hotkey() + QStringLiteral(": ") +
                    HotkeyService::displayName(keys.dictation.keyCode, keys.dictation.modifiers,
                                               keys.dictation.isModifierOnly) +
                    QStringLiteral(" (") + (toggle ? L10n::toggleRecord() : L10n::pushToTalk()) +
                    QStringLiteral(")"));
    // A negative key code means the hotkey is not set, so its line, or its suffix on the paste
    // item, is left out.
    if (keys.translate.keyCode >= 0) {
        const QString target = settings.stringOrDefault(SettingsKeys::translateTargetLanguage);
        addDisabled(m_menu,
                    L10n::translateHotkey() + QStringLiteral(": ") +
                        HotkeyService::displayName(keys.translate.keyCode, keys.translate.modifiers,
                                                   keys.translate.isModifierOnly) +
                        QStringLiteral(" → ") + targetLanguageName(target));
    }
    m_menu->addSeparator();

    QString pasteTitle = L10n::pasteLastTranscription();
    if (keys.pasteLast.keyCode >= 0) {
        pasteTitle += QStringLiteral(" (") +
                      HotkeyService::displayName(keys.pasteLast.keyCode, keys.pasteLast.modifiers,
                                                 keys.pasteLast.isModifierOnly) +
                      QStringLiteral(")");
    }
    QAction* paste = m_menu->addAction(pasteTitle);
    // Disabled when there is no last transcription, which matches the early return in pasteLast().
    paste->setEnabled(!state.lastTranscribedText().isEmpty());
    connect(paste, &QAction::triggered, this, &StatusMenu::pasteLast);

    addRecentTranscriptions();
    addClipboardHistory();
    m_menu->addSeparator();
    addSettingsSubmenus();
    m_menu->addSeparator();

    m_settings->setText(L10n::settings() + QStringLiteral("..."));
    m_settings->setEnabled(bool(m_c.openSettings));
    m_menu->addAction(m_settings);
    QAction* updates = m_menu->addAction(L10n::checkForUpdates());
    updates->setEnabled(bool(m_c.checkForUpdates));
    connect(updates, &QAction::triggered, this, &StatusMenu::checkForUpdates);
    m_menu->addSeparator();

    m_quit->setText(L10n::quitOrmil());
    m_menu->addAction(m_quit);
}

bool StatusMenu::eventFilter(QObject* watched, QEvent* event) {
    // A tray menu belongs to no window, so the toolkit's shortcuts never
    // reach its items: the open menu matches the keys itself.
    if (event->type() != QEvent::KeyPress || !m_menu) return false;
    // The pressed key and its modifiers form one sequence, compared with the shortcut of each
    // top-level item. Even when the key arrives at a submenu, only the main menu's items are
    // searched. A match swallows the key; anything else passes on.
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (QAction* item : m_menu->actions()) {
        if (!item->isEnabled() || item->shortcut().isEmpty() || item->shortcut() != pressed)
            continue;
        // Closed first, as a click on the item closes it.
        if (auto* open = qobject_cast<QMenu*>(watched)) open->hide();
        m_menu->hide();
        item->trigger();
        return true;
    }
    return false;
}

void StatusMenu::addRecentTranscriptions() {
    QMenu* sub = addSubmenu(L10n::recentTranscriptions());
    // Nobody sees a closed menu, and reading the items opens the history
    // store: the launch and the rebuilds while the menu is closed leave them
    // to the rebuild that opens it.
    if (!m_opening && !m_menu->isVisible()) return;
    const QList<QVariantMap> records =
        m_c.fetchTranscriptions ? m_c.fetchTranscriptions(7, 0) : QList<QVariantMap>{};
    int added = 0;
    for (int i = 0; i < records.size(); ++i) {
        const QVariant text = records[i].value(QStringLiteral("text"));
        if (text.typeId() != QMetaType::QString) continue;
        QAction* item = sub->addAction(shorten(text.toString(), 60));
        // The full text goes in the data and a version shortened to 60 characters in the title.
        // The copy handler uses the data.
        item->setData(text.toString());
        item->setProperty(kTagProperty, i);
        connect(item, &QAction::triggered, this, [this, item] { copyRecentTranscription(item); });
        ++added;
    }
    // Also shown when the callback is missing or every record was skipped. It is not reached while
    // the menu is closed: the submenu stays empty until the rebuild on opening.
    if (added == 0) addDisabled(sub, L10n::noRecentTranscriptions());
}

void StatusMenu::addClipboardHistory() {
    QMenu* sub = addSubmenu(L10n::clipboardHistoryMenu());
    const auto entries =
        m_c.clipboardHistory ? m_c.clipboardHistory() : std::vector<ClipboardEntry>{};
    const QDateTime now = m_c.clock->currentDateTime();
    // At most ten entries. Each tag is an index into the history as read now, and
    // copyClipboardItem() reads the history again and looks the entry up by that index.
    const int count = int(std::min<size_t>(entries.size(), 10));
    for (int i = 0; i < count; ++i) {
        const auto& entry = entries[size_t(i)];
        QString title = entry.isFromDictation ? QStringLiteral("🎙 ") : QString();
        // Shortened to 50 characters before newlines become spaces, so each title stays on one
        // line.
        title += shorten(entry.text, 50).replace(QLatin1Char('\n'), QLatin1Char(' '));
        title += QStringLiteral(" — ") + relativeTime(entry.timestamp, now);
        QAction* item = sub->addAction(title);
        item->setProperty(kTagProperty, i);
        connect(item, &QAction::triggered, this, [this, item] { copyClipboardItem(item); });
    }
    if (count == 0) addDisabled(sub, L10n::clipboardEmptyShort());
}

void StatusMenu::addSettingsSubmenus() {
    SettingsStore& settings = *m_c.settings;
    // The stored string, or the key's default when the value is missing or is not a string.
    const auto stored = [&](const SettingsKey& key) {
        return settings.isString(key) ? *settings.string(key) : key.defaultValue().toString();
    };
    // Each choice keeps its value in the item's data. The checked item is the one equal to the
    // stored value, so a stored value that is not in the list leaves nothing checked.
    const auto addChoices = [&](QMenu* sub, const std::vector<std::pair<QString, QString>>& items,
                                const QString& current, void (StatusMenu::*action)(QAction*)) {
        // One choice of several: shown with radio marks.
        auto* group = new QActionGroup(sub);
        for (const auto& [value, title] : items) {
            QAction* item = sub->addAction(title);
            group->addAction(item);
            item->setData(value);
            item->setCheckable(true);
            item->setChecked(value == current);
            connect(item, &QAction::triggered, this,
                    [this, item, action] { (this->*action)(item); });
        }
    };

    std::vector<std::pair<QString, QString>> languages;
    for (const auto& [code, name] : recognitionLanguageNames())
        languages.emplace_back(QString::fromLatin1(code), QString::fromUtf8(name));
    addChoices(addSubmenu(L10n::language()), languages,
               stored(SettingsKeys::recognitionLanguage), &StatusMenu::setLanguage);
    addChoices(addSubmenu(L10n::toneStyle()),
               {{"none", L10n::toneNone()},
                {"neutral", L10n::toneNeutral()},
                {"readable", L10n::toneReadable()},
                {"concise", L10n::toneConcise()},
                {"summary", L10n::toneSummary()},
                {"theses", L10n::toneTheses()},
                {"formal", L10n::toneFormal()}},
               stored(SettingsKeys::toneStyle), &StatusMenu::setTone);

    QMenu* ducking = addSubmenu(L10n::audioDucking());
    // Ducking uses the integer tag rather than data, with levels 0, 1 and 2. A stored level
    // outside these leaves nothing checked.
    const qint64 duckLevel = settings.integerOrDefault(SettingsKeys::audioDucking);
    const std::pair<int, QString> duckItems[] = {
        {0, L10n::duckNone()}, {1, L10n::duckPartial()}, {2, L10n::duckFull()}};
    auto* duckGroup = new QActionGroup(ducking);
    for (const auto& [tag, title] : duckItems) {
        QAction* item = ducking->addAction(title);
        duckGroup->addAction(item);
        item->setProperty(kTagProperty, tag);
        item->setCheckable(true);
        item->setChecked(duckLevel == tag);
        connect(item, &QAction::triggered, this, [this, item] { setDucking(item); });
    }

    // These two toggles sit in the main menu itself, so the next rebuild deletes them along with
    // the other actions the menu owns.
    QAction* layout = m_menu->addAction(L10n::autoSwitchLayout());
    layout->setCheckable(true);
    layout->setChecked(settings.boolOrDefault(SettingsKeys::autoSwitchLayout));
    connect(layout, &QAction::triggered, this, &StatusMenu::toggleAutoSwitchLayout);

    QAction* normalize = m_menu->addAction(L10n::audioNormalization());
    normalize->setCheckable(true);
    // Absent or not a Boolean counts as on.
    normalize->setChecked(!settings.isBool(SettingsKeys::audioNormalization) ||
                          settings.value(SettingsKeys::audioNormalization).toBool());
    connect(normalize, &QAction::triggered, this, &StatusMenu::toggleAudioNormalization);

    addChoices(addSubmenu(L10n::audioQuality()),
               {{"fast", L10n::audioQualityFast()},
                {"balanced", L10n::audioQualityBalanced()},
                {"high", L10n::audioQualityHigh()},
                {"best", L10n::audioQualityBest()}},
               stored(SettingsKeys::audioQuality), &StatusMenu::selectAudioQuality);
}

// Matched case-sensitively against seven lowercase codes, so "EN" is not matched and shows as
// "EN".
QString StatusMenu::targetLanguageName(const QString& code) {
    static const std::pair<const char*, const char*> names[] = {
        {"en", "English"}, {"ru", "Russian"}, {"de", "German"},  {"fr", "French"},
        {"es", "Spanish"}, {"zh", "Chinese"}, {"ja", "Japanese"}};
    for (const auto& [c, name] : names) {
        if (code == QLatin1String(c)) return QString::fromLatin1(name);
    }
    return code.toUpper();
}

// Examples: 90 s gives "1 min ago", 3600 s gives "1 hr ago", 86399 s gives "23 hr ago", and 172800
// s gives "2 days ago". A date in the future gives a negative count and "just now".
QString StatusMenu::relativeTime(const QDateTime& date, const QDateTime& now) {
    // Whole seconds since the date, truncated toward zero.
    const qint64 s = date.msecsTo(now) / 1000;
    if (s < 60) return QStringLiteral("just now");
    if (s <= 3599) return QStringLiteral("%1 min ago").arg(s / 60);
    if (s >= 86400) return QStringLiteral("%1 days ago").arg(s / 86400);
    return QStringLiteral("%1 hr ago").arg(s / 3600);
}

void StatusMenu::storeAndPush(const QString& key, const QJsonValue& value) {
    // Stored before the rebuild, so the rebuilt marks read the new value.
    m_c.settings->set(key, value);
    // The check mark moves now, whatever the push does.
    rebuildMenu();
    if (m_c.pushSettings) m_c.pushSettings();
}

void StatusMenu::pasteLast() {
    ORMIL_ASSERT_MAIN_THREAD();
    const QString text = m_c.appState->lastTranscribedText();
    if (text.isEmpty()) return;
    // Inserting text needs the input permission. Without it, an error is set on the shared state
    // and nothing is pasted.
    if (!m_c.inputAccess->isTrusted()) {
        m_c.appState->setLastError(QStringLiteral("Accessibility permission required"));
        return;
    }
    if (m_c.insertTextViaPasteboard) m_c.insertTextViaPasteboard(text);
}

void StatusMenu::copyRecentTranscription(QAction* item) {
    ORMIL_ASSERT_MAIN_THREAD();
    const auto text = representedString(item);
    if (!text) return;
    // The pasteboard is cleared first, then the item's full text is set.
    m_c.pasteboard->clearContents();
    m_c.pasteboard->setString(*text);
}

void StatusMenu::copyClipboardItem(QAction* item) {
    ORMIL_ASSERT_MAIN_THREAD();
    const int index = tagOf(item);
    const auto entries =
        m_c.clipboardHistory ? m_c.clipboardHistory() : std::vector<ClipboardEntry>{};
    // The history may have changed since the menu was built.
    if (index < 0 || size_t(index) >= entries.size()) return;
    const QString& text = entries[size_t(index)].text;
    // When set, the callback takes over the copy; otherwise the text goes straight onto the
    // pasteboard.
    if (m_c.copyClipboardEntry) {
        m_c.copyClipboardEntry(text);
    } else {
        m_c.pasteboard->clearContents();
        m_c.pasteboard->setString(text);
    }
}

void StatusMenu::setLanguage(QAction* item) {
    ORMIL_ASSERT_MAIN_THREAD();
    // Items without string data are ignored, as in the tone and audio-quality handlers.
    if (const auto value = representedString(item)) storeAndPush(SettingsKeys::recognitionLanguage, *value);
}

void StatusMenu::setTone(QAction* item) {
    ORMIL_ASSERT_MAIN_THREAD();
    if (const auto value = representedString(item)) storeAndPush(SettingsKeys::toneStyle, *value);
}

void StatusMenu::selectAudioQuality(QAction* item) {
    ORMIL_ASSERT_MAIN_THREAD();
    if (const auto value = representedString(item)) storeAndPush(SettingsKeys::audioQuality, *value);
}

void StatusMenu::setDucking(QAction* item) {
    ORMIL_ASSERT_MAIN_THREAD();
    // Stores the tag as the level (0, 1 or 2); an untagged item is ignored.
    const int tag = tagOf(item);
    if (tag < 0) return;
    storeAndPush(SettingsKeys::audioDucking, tag);
}

void StatusMenu::toggleAutoSwitchLayout() {
    ORMIL_ASSERT_MAIN_THREAD();
    // Flips the stored value, or the default when none is stored. The item's own check state is
    // not read.
    storeAndPush(SettingsKeys::autoSwitchLayout, !m_c.settings->boolOrDefault(SettingsKeys::autoSwitchLayout));
}

void StatusMenu::toggleAudioNormalization() {
    ORMIL_ASSERT_MAIN_THREAD();
    // Uses the same on-by-default reading as the check mark. With nothing stored, the value reads
    // as on, so false is stored.
    const bool isOn = !m_c.settings->isBool(SettingsKeys::audioNormalization) ||
                      m_c.settings->value(SettingsKeys::audioNormalization).toBool();
    storeAndPush(SettingsKeys::audioNormalization, !isOn);
}

void StatusMenu::checkForUpdates() {
    ORMIL_ASSERT_MAIN_THREAD();
    if (m_c.checkForUpdates) m_c.checkForUpdates();
}

QString StatusMenu::aboutText() const {
    // Only the dictation hotkey is described.
    const Hotkey key = hotkeys().dictation;
    return L10n::voiceToText() + QStringLiteral("\n\n") +
           L10n::holdHotkeyToRecord(
               HotkeyService::displayName(key.keyCode, key.modifiers, key.isModifierOnly)) +
           QStringLiteral("\n") + L10n::releaseToTranscribe();
}

void StatusMenu::showAbout() {
    ORMIL_ASSERT_MAIN_THREAD();
    // Modal: exec() blocks in a local event loop until the box closes. The version line is used as
    // both the window title and the main text.
    QMessageBox box(QMessageBox::Information, versionLine(), versionLine(), QMessageBox::Ok);
    box.setInformativeText(aboutText());
    box.exec();
}
