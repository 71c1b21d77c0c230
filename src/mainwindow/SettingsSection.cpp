#include "mainwindow/SettingsSection.h"

#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/L10n.h"
#include "mainwindow/SettingsAppTab.h"
#include "mainwindow/SettingsKeysTab.h"
#include "mainwindow/SettingsSoundTab.h"
#include "mainwindow/SettingsTextTab.h"
#include "platform/Required.h"
#include "platform/SettingsStore.h"
#include "ui/Accessible.h"
#include "ui/Metrics.h"
#include "ui/Scrolling.h"
#include "ui/Texts.h"

namespace {
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    QScrollArea* area = Scrolling::area(parent, content);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}
}  // namespace

SettingsSection::SettingsSection(const MainWindowContext& context, QWidget* parent)
    : Page(parent), m_context(context) {
    requireCollaborator(m_context.settings, "SettingsSection", "settings");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Metrics::around(Metrics::groupGap));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    // Qt's own tabs tell a screen reader that the current tab has the focus
    // wherever the focus is; these say it only while the tab row has it.
    QTabBar* bar = m_tabs->tabBar();
    Accessible::exposeChoices(
        bar, {QAccessible::PageTabList, QAccessible::PageTab, [bar] { return bar->count(); },
              [bar](int i) { return bar->tabText(i).replace(QLatin1String("&&"), QLatin1String("&")); },
              [bar](int i) { return bar->tabRect(i); }, [bar] { return bar->currentIndex(); },
              [bar](int i) { bar->setCurrentIndex(i); }});
    m_keys = new SettingsKeysTab(m_context);
    m_text = new SettingsTextTab(m_context);
    m_sound = new SettingsSoundTab(m_context);
    m_app = new SettingsAppTab(m_context);
    for (QWidget* tab : {static_cast<QWidget*>(m_keys), static_cast<QWidget*>(m_text),
                         static_cast<QWidget*>(m_sound), static_cast<QWidget*>(m_app)})
        m_tabs->addTab(scrolling(tab, m_tabs), {});
    layout->addWidget(m_tabs);
    // Ctrl+Tab and Ctrl+Shift+Tab switch the tabs, also from the tab row
    // itself (where the tab widget's own keys do not reach); Ctrl+PgDn and
    // Ctrl+PgUp do too, as in the desktop's notebooks.
    const auto step = [this](int by) {
        m_tabs->setCurrentIndex((m_tabs->currentIndex() + by + m_tabs->count()) % m_tabs->count());
    };
    for (const auto& [key, by] :
         {std::pair{Qt::CTRL | Qt::Key_PageDown, 1}, std::pair{Qt::CTRL | Qt::Key_PageUp, -1},
          std::pair{Qt::CTRL | Qt::Key_Tab, 1},
          std::pair{Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), m_tabs);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [step, by = by] { step(by); });
    }

    // Every key change redraws the page: a control's own write, a language
    // change (relabels everything), or a writer elsewhere.
    connect(m_context.settings, &SettingsStore::changed, this, [this] { refresh(); });
    refresh();
}

void SettingsSection::appeared() {
    m_sound->loadMicrophones();
    refresh();
}

void SettingsSection::disappeared() {
    // The controls have stored every change already; the account gets the
    // synchronised settings once, whether or not anything changed.
    if (m_context.pushSettings) m_context.pushSettings();
}

void SettingsSection::refresh() {
    const QString titles[] = {L10n::settingsTabKeys(), L10n::settingsTabText(),
                              L10n::settingsTabAudio(), L10n::settingsTabApp()};
    for (int i = 0; i < 4; ++i) {
        // A tab title's "&" marks a shortcut letter; "Sound & view" means it.
        QString title = titles[i];
        title.replace(QLatin1Char('&'), QLatin1String("&&"));
        if (m_tabs->tabText(i) != title) m_tabs->setTabText(i, title);
    }
    // The row of tabs is one control to a screen reader: the page's name.
    Texts::setAccessibleName(m_tabs->tabBar(), L10n::settings());
    m_keys->refresh();
    m_text->refresh();
    m_sound->refresh();
    m_app->refresh();
}
