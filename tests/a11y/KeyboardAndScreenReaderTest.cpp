// Every window as a keyboard user and a screen reader meet it: read from the
// AT-SPI bus (not from the widgets), every control the keyboard can focus
// has a name, Tab walks out of each main-window page to the sidebar and back
// round, and every control is on that walk; and no text of any page is cut
// at the main window's smallest size in any interface language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "AccessibilityTree.h"
#include "core/TextTable.h"
#include "fakes/FakeAudioCapture.h"
#include "fakes/FakeInputAccess.h"
#include "fakes/FakeKeyEventSource.h"
#include "fakes/FakeOverlay.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/MainWindowView.h"
#include "overlay/PromptEditorTestKit.h"
#include "pipeline/HotkeyService.h"
#include "platform/NotificationCenter.h"
#include "records/ClipboardHistoryService.h"
#include "records/HistoryRecord.h"
#include "support/Screenshots.h"
#include "ui/Page.h"
#include "ui/SegmentedControl.h"
#include "windows/EditorTestKit.h"
#include "windows/LoginFixture.h"
#include "windows/LoginWindow.h"
#include "windows/MicProbe.h"
#include "windows/OnboardingView.h"
#include "windows/TextEditorView.h"

using S = SidebarSection;
using testsupport::waitUntil;

namespace {

constexpr QSize kMainWindowMinimum{800, 600};

// The focusable controls of `root` outside `except` (a subtree path) that no
// stop of the walk is, or holds (a list's rows, a segmented picker's
// segments), and that are not radio buttons beside a reached one (Tab stops
// at a radio group's checked button; the arrows move within the group).
QStringList unreached(const a11y::Node& root, const QList<a11y::Node>& stops,
                      const QString& except = {}) {
    QSet<QString> reached;
    for (const a11y::Node& stop : stops) reached << stop.path;
    for (const a11y::Node* n : a11y::flatten(root)) {
        bool groupReached = false;
        for (const a11y::Node& c : n->children)
            groupReached |= c.role == QLatin1String("radio button") && reached.contains(c.path);
        if (!groupReached) continue;
        for (const a11y::Node& c : n->children)
            if (c.role == QLatin1String("radio button")) reached << c.path;
    }
    QStringList out;
    const std::function<void(const a11y::Node&, bool)> visit = [&](const a11y::Node& n,
                                                                   bool inside) {
        if (n.path == except && !except.isEmpty()) return;
        const bool here = inside || reached.contains(n.path);
        if (!here && n.has("focusable") && n.has("sensitive") && a11y::isControl(n.role))
            out << n.describe();
        for (const a11y::Node& c : n.children) visit(c, here);
    };
    visit(root, false);
    return out;
}

QString listOf(const QStringList& items) {
    return items.join(QStringLiteral("\n  "));
}

// Each control of a walk drawn with the focus beside itself without it, one
// picture per walk, to look at.
void saveFocusPairs(const a11y::FocusMarks& marks, const QString& name) {
    const QList<QWidget*> widgets = marks.widgets();
    if (widgets.isEmpty()) return;
    int width = 0, height = 0;
    for (QWidget* w : widgets) {
        const QSize s = marks.focusedLook(w).deviceIndependentSize().toSize();
        width = qMax(width, s.width());
        height += s.height() + 6;
    }
    QImage sheet(2 * width + 18, height + 6, QImage::Format_ARGB32);
    sheet.fill(widgets.first()->palette().color(QPalette::Window));
    QPainter p(&sheet);
    int y = 6;
    for (QWidget* w : widgets) {
        const QImage focused = marks.focusedLook(w);
        p.drawImage(QPoint(6, y), focused);
        p.drawImage(QPoint(width + 12, y), marks.unfocusedLook(w));
        y += focused.deviceIndependentSize().toSize().height() + 6;
    }
    p.end();
    testsupport::saveImage(sheet, QStringLiteral("focus-marks-%1").arg(name));
}

class Accessibility : public MainWindowFixture {
protected:
    // The Keys tab shows its hotkeys (and their buttons) from the service.
    Accessibility() {
        hotkeys = std::make_unique<HotkeyService>(SettingsStore::shared(), clock, keys, access,
                                                  overlay, appState, HotkeyService::Collaborators{});
        hotkeys->setup();
        context.hotkeys = hotkeys.get();
        context.overlay = &overlay;
    }

    void SetUp() override {
        if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
        QString why;
        if (!reader.ready(&why)) GTEST_SKIP() << why.toStdString();
    }

    // The window's tree once the bus shows it.
    a11y::Node windowNode(const QString& title) {
        std::optional<a11y::Node> node;
        EXPECT_TRUE(waitUntil([&] { return bool(node = reader.window(title)); }, 30000))
            << "no window '" << title.toStdString() << "' on the accessibility bus";
        return node.value_or(a11y::Node{});
    }

    static void present(QWidget* window) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }, 10000));
    }

    FakeKeyEventSource keys;
    FakeInputAccess access;
    FakeOverlay overlay;
    std::unique_ptr<HotkeyService> hotkeys;
    a11y::Reader reader;
};

struct PageCase {
    S section;
    int settingsTab;  // -1: not the Settings page
    const char* name;
};

const PageCase kPages[] = {
    {S::home, -1, "Home"},           {S::history, -1, "History"},
    {S::clipboard, -1, "Clipboard"}, {S::files, -1, "Files"},
    {S::dictionary, -1, "Dictionary"}, {S::snippets, -1, "Snippets"},
    {S::products, -1, "Products"},   {S::settings, 0, "SettingsKeys"},
    {S::settings, 1, "SettingsText"}, {S::settings, 2, "SettingsSound"},
    {S::settings, 3, "SettingsApp"}, {S::account, -1, "Account"},
};

// The main window showing `page` at its smallest size (a page is built
// once the window shows).
std::unique_ptr<MainWindowView> openPage(const MainWindowContext& context, const PageCase& page) {
    auto view = std::make_unique<MainWindowView>(context);
    view->setWindowTitle(QStringLiteral("Ormil"));
    view->setMinimumSize(kMainWindowMinimum);
    view->resize(kMainWindowMinimum);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->setSelectedSection(page.section);
    if (page.settingsTab >= 0) {
        auto* tabs = view->currentPage()->findChild<QTabWidget*>(QStringLiteral("settingsTabs"));
        EXPECT_TRUE(tabs) << "no tabs on the Settings page";
        if (tabs) tabs->setCurrentIndex(page.settingsTab);
    }
    return view;
}

TEST_F(Accessibility, EveryMainWindowPageIsNamedAndWalkedByTabToTheSidebar) {
    appState.setFilesFeatureEnabled(true);
    for (const PageCase& page : kPages) {
        SCOPED_TRACE(page.name);
        auto view = openPage(context, page);
        present(view.get());
        const a11y::Node window = windowNode(QStringLiteral("Ormil"));
        EXPECT_EQ(a11y::unnamedControls(window), QStringList())
            << "unnamed:\n  " << listOf(a11y::unnamedControls(window)).toStdString();

        QListWidget* sidebar = view->sidebar();
        sidebar->setFocus();
        ASSERT_TRUE(waitUntil([&] { return sidebar->hasFocus(); }));
        std::optional<a11y::Node> sidebarNode;
        ASSERT_TRUE(waitUntil([&] {
            sidebarNode = reader.focused();
            return sidebarNode && sidebarNode->role == QLatin1String("list");
        })) << "the sidebar is not the focused list on the bus: "
            << (sidebarNode ? sidebarNode->describe().toStdString() : std::string("nothing"));
        const auto atSidebar = [&](const a11y::Node&) { return sidebar->hasFocus(); };
        for (const bool backwards : {false, true}) {
            SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
            a11y::FocusMarks marks;
            const QList<a11y::Node> stops =
                a11y::walkFocus(reader, view.get(), backwards, 80, atSidebar,
                                [&](QWidget* left, QWidget* now) { marks.pressed(left, now); });
            ASSERT_TRUE(sidebar->hasFocus())
                << "the focus did not come back to the sidebar in 80 presses";
            EXPECT_EQ(stops.last().path, sidebarNode->path);
            const QStringList missed = unreached(window, stops, sidebarNode->path);
            EXPECT_TRUE(missed.isEmpty()) << "not reached:\n  " << listOf(missed).toStdString();
            const QStringList faulty = a11y::faultyStops(window, stops);
            EXPECT_TRUE(faulty.isEmpty()) << "Tab stops:\n  " << listOf(faulty).toStdString();
            const QStringList unmarked = marks.unmarked();
            EXPECT_TRUE(unmarked.isEmpty())
                << "no visible focus mark:\n  " << listOf(unmarked).toStdString();
            if (!backwards) saveFocusPairs(marks, page.name);
        }
    }
}

TEST_F(Accessibility, SettingsTabsSwitchWithCtrlTabAndCtrlPageDown) {
    auto view = openPage(context, {S::settings, 0, "Settings"});
    present(view.get());
    auto* tabs = view->currentPage()->findChild<QTabWidget*>(QStringLiteral("settingsTabs"));
    ASSERT_TRUE(tabs);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int index;
    } presses[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
    };
    // From the tab row (the first stop after the sidebar) and from the
    // first control of the tab.
    for (const int tabsIn : {1, 2}) {
        SCOPED_TRACE(tabsIn);
        view->sidebar()->setFocus();
        for (int i = 0; i < tabsIn; ++i) {
            QWidget* before = QApplication::focusWidget();
            QTest::keyClick(view->windowHandle(), Qt::Key_Tab);
            waitUntil([&] { return QApplication::focusWidget() != before; }, 3000);
        }
        ASSERT_TRUE(tabs->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(QApplication::focusWidget() == tabs->tabBar(), tabsIn == 1);
        for (const auto& press : presses) {
            QTest::keyClick(view->windowHandle(), press.key, press.modifiers);
            EXPECT_EQ(tabs->currentIndex(), press.index);
        }
    }
    const a11y::Node window = windowNode(QStringLiteral("Ormil"));
    const a11y::Node* tabList =
        a11y::find(window, [](const a11y::Node& n) { return n.role == QLatin1String("page tab list"); });
    ASSERT_TRUE(tabList);
    EXPECT_FALSE(tabList->name.isEmpty());
}

// A screen reader that follows the last focus event it is told says what a
// segmented picker has chosen, not the picker: the chosen segment's event
// comes after the picker's own. The sidebar taking the focus afterwards marks
// the end of what the picker's focus told.
TEST_F(Accessibility, ASegmentedPickerTellsItsChoiceLast) {
    auto view = openPage(context, {S::settings, 0, "Settings"});
    present(view.get());
    auto* tabs = view->currentPage()->findChild<QTabWidget*>(QStringLiteral("settingsTabs"));
    ASSERT_TRUE(tabs);
    QListWidget* sidebar = view->sidebar();
    const auto isSidebar = [&](const a11y::Node& n) {
        return n.role == QLatin1String("list") && n.name == sidebar->accessibleName();
    };
    // What the sidebar, its rows and the tab row tell, also late from an
    // earlier round, is not the picker's.
    const auto noise = [&](const a11y::Node& n) {
        return isSidebar(n) || n.role == QLatin1String("list item") ||
               n.role == QLatin1String("page tab") || n.role == QLatin1String("page tab list");
    };
    // The picker's events: from its first to the sidebar's that follows.
    const auto toldByPicker = [&] {
        QList<a11y::Node> told;
        qsizetype start = -1, end = -1;
        waitUntil(
            [&] {
                told += reader.focusEvents();
                for (qsizetype i = 0; i < told.size() && end < 0; ++i) {
                    if (start < 0 && !noise(told[i])) start = i;
                    if (start >= 0 && isSidebar(told[i])) end = i;
                }
                return end >= 0;
            },
            30000);
        return end < 0 ? QList<a11y::Node>() : told.mid(start, end - start);
    };
    // The toolkit sends the events once it has learnt of the reader's
    // listener, which takes a moment after the start.
    bool listened = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            tabs->tabBar()->setFocus();
            sidebar->setFocus();
            for (const a11y::Node& n : reader.focusEvents()) listened |= isSidebar(n);
            return listened;
        },
        30000))
        << "the bus tells no focus events";
    int pickers = 0;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        for (SegmentedControl* picker : tabs->currentWidget()->findChildren<SegmentedControl*>()) {
            if (!picker->isVisible()) continue;
            SCOPED_TRACE(picker->objectName().toStdString());
            ++pickers;
            picker->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            sidebar->setFocus(Qt::TabFocusReason);
            const QList<a11y::Node> told = toldByPicker();
            ASSERT_FALSE(told.isEmpty()) << "the picker's focus told nothing";
            EXPECT_EQ(told.last().role, "radio button") << told.last().describe().toStdString();
            EXPECT_EQ(told.last().name, picker->titles().value(picker->currentIndex()));
        }
    }
    EXPECT_GT(pickers, 0);
}

// A screen reader names every picker of the Settings page by the label it
// shows beside it (a per-application tone by its application), as it reads
// the picker on the bus and when the picker takes the focus, never by the
// choice it shows: two pickers showing "English" are not both just that.
// The names follow a change of the interface language.
TEST_F(Accessibility, EveryPickerIsNamedByItsLabelInEachLanguage) {
    SettingsStore::shared().set("perAppStylesEnabled", true);
    SettingsStore::shared().set("perAppStyles", QJsonObject{{"org.example.notes", "formal"}});
    auto view = openPage(context, {S::settings, 0, "Settings"});
    present(view.get());
    auto* tabs = view->currentPage()->findChild<QTabWidget*>(QStringLiteral("settingsTabs"));
    ASSERT_TRUE(tabs);
    // The text beside the picker: the label whose buddy it is, else the
    // checkbox that starts its row.
    const auto shownLabel = [&](QComboBox* picker) {
        for (QLabel* l : view->findChildren<QLabel*>())
            if (l->buddy() == picker) return l->text();
        if (auto* row = picker->parentWidget()->findChild<QCheckBox*>())
            return row->toolTip().isEmpty() ? row->text() : row->toolTip();
        return QString();
    };
    for (const QString language : {"en", "ru"}) {
        SCOPED_TRACE(language.toStdString());
        setLanguage(language);
        QStringList seen;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            for (QComboBox* picker : tabs->currentWidget()->findChildren<QComboBox*>()) {
                if (!picker->isVisible()) continue;
                SCOPED_TRACE(picker->objectName().toStdString());
                const QString label = shownLabel(picker);
                ASSERT_FALSE(label.isEmpty()) << "no label beside the picker";
                seen << picker->objectName();
                for (QWidget* w = picker; w; w = w->parentWidget())
                    if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(picker);
                picker->setFocus(Qt::TabFocusReason);
                std::optional<a11y::Node> focused;
                EXPECT_TRUE(waitUntil([&] {
                    focused = reader.focused();
                    return focused && focused->role == QLatin1String("combo box") &&
                           focused->rect.center() ==
                               QRect(picker->mapToGlobal(QPoint(0, 0)), picker->size()).center();
                })) << "the bus does not tell the picker focused";
                if (focused) {
                    EXPECT_EQ(focused->name.toStdString(), label.toStdString());
                }
                const a11y::Node window = windowNode(QStringLiteral("Ormil"));
                const a11y::Node* node = a11y::find(window, [&](const a11y::Node& n) {
                    return focused && n.path == focused->path;
                });
                ASSERT_TRUE(node) << "the picker is not in the window's tree";
                EXPECT_EQ(node->name.toStdString(), label.toStdString());
            }
        }
        // Every tab's pickers were there to read.
        for (const char* key : {"translateTargetLanguage", "toneStyle", "interfaceLanguage",
                                "recognitionLanguage", "audioQuality", "selectedMicrophone",
                                "perAppTone:org.example.notes"})
            EXPECT_TRUE(seen.contains(QLatin1String(key))) << key;
    }
}

// A window other than the main one: all its controls named, and Tab goes
// round all of them back to where it started.
void checkWindow(a11y::Reader& reader, QWidget* window, const QString& title,
                 const std::function<a11y::Node(const QString&)>& windowNode,
                 const QString& shotName) {
    const a11y::Node node = windowNode(title);
    EXPECT_EQ(a11y::unnamedControls(node), QStringList())
        << "unnamed:\n  " << listOf(a11y::unnamedControls(node)).toStdString();
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(first) << "nothing has the focus";
    a11y::FocusMarks marks;
    const QList<a11y::Node> stops = a11y::walkFocus(
        reader, window, false, 80,
        [&](const a11y::Node&) { return QApplication::focusWidget() == first; },
        [&](QWidget* left, QWidget* now) { marks.pressed(left, now); });
    EXPECT_EQ(QApplication::focusWidget(), first) << "Tab did not come round in 80 presses";
    const QStringList missed = unreached(node, stops);
    EXPECT_TRUE(missed.isEmpty()) << "not reached:\n  " << listOf(missed).toStdString();
    const QStringList faulty = a11y::faultyStops(node, stops);
    EXPECT_TRUE(faulty.isEmpty()) << "Tab stops:\n  " << listOf(faulty).toStdString();
    const QStringList unmarked = marks.unmarked();
    EXPECT_TRUE(unmarked.isEmpty())
        << "no visible focus mark:\n  " << listOf(unmarked).toStdString();
    saveFocusPairs(marks, shotName);
}

TEST_F(Accessibility, SignInWindowIsNamedAndWalkedByTab) {
    LoginFixture login;
    LoginWindow window{login.makeModel()};
    present(&window);
    checkWindow(
        reader, &window, window.windowTitle(), [this](const QString& t) { return windowNode(t); },
        QStringLiteral("SignIn"));
}

// The sheets that add a dictionary entry and a snippet, filled in so that
// their confirming button is enabled.
TEST_F(Accessibility, AddSheetsAreNamedAndWalkedByTab) {
    for (const PageCase& page :
         {PageCase{S::dictionary, -1, "Dictionary"}, PageCase{S::snippets, -1, "Snippets"}}) {
        SCOPED_TRACE(page.name);
        auto view = openPage(context, page);
        present(view.get());
        QPushButton* add = nullptr;
        for (QPushButton* b : view->currentPage()->findChildren<QPushButton*>())
            if (b->isVisible() && b->isDefault()) add = b;
        ASSERT_TRUE(add) << "no add button";
        add->click();
        QDialog* sheet = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                sheet = qobject_cast<QDialog*>(QApplication::activeWindow());
                return sheet && sheet->isVisible();
            },
            10000))
            << "no sheet";
        for (QLineEdit* field : sheet->findChildren<QLineEdit*>()) field->setText("hallo");
        for (QPlainTextEdit* field : sheet->findChildren<QPlainTextEdit*>())
            field->setPlainText("Hallo, Welt");
        QWidget* first = sheet->findChild<QLineEdit*>();
        ASSERT_TRUE(first);
        first->setFocus();
        ASSERT_TRUE(waitUntil([&] { return first->hasFocus(); }));
        checkWindow(
            reader, sheet, sheet->windowTitle(), [this](const QString& t) { return windowNode(t); },
            QStringLiteral("%1Sheet").arg(page.name));
        sheet->reject();
    }
}

TEST_F(Accessibility, OnboardingIsNamedAndWalkedByTab) {
    FakeClock probeClock;
    FakeAudioCaptureFactory recorders;
    OnboardingView::Collaborators c;
    c.model.settings = &SettingsStore::shared();
    c.model.microphoneStatus = [](std::function<void(OnboardingModel::Status)> answer) {
        answer(OnboardingModel::Status::authorized);
    };
    c.model.requestAccess = [](std::function<void(bool)>) {};
    c.model.makeProbe = [&](std::function<void(double)> onLevel) {
        MicProbe::Collaborators pc;
        pc.makeRecorder = recorders.factory();
        pc.clock = &probeClock;
        pc.directory = testsupport::root() + "/tmp";
        return std::make_unique<MicProbe>(std::move(onLevel), pc);
    };
    c.hotkeyName = [] { return QStringLiteral("Right Alt"); };
    c.openSoundSettings = [] {};
    OnboardingView view([] {}, c);
    view.setWindowTitle(QStringLiteral("Ormil"));
    view.resize(480, 420);
    present(&view);
    // Each of the three steps.
    for (int step = 0; step < OnboardingModel::steps; ++step) {
        SCOPED_TRACE(step);
        if (step > 0) view.mainButton()->click();
        ASSERT_EQ(view.model().step(), step);
        view.mainButton()->setFocus();
        checkWindow(
            reader, &view, view.windowTitle(), [this](const QString& t) { return windowNode(t); },
            QStringLiteral("Onboarding%1").arg(step));
    }
}

TEST_F(Accessibility, TextEditorIsNamedAndWalkedByTab) {
    EditorSettings env;
    FakePostProcessor service;
    FakePasteboard editorPasteboard;
    TextEditorModel::Collaborators c;
    c.settings = &env.settings;
    c.postProcess = service.fn();
    c.fetchHistory = [](int, int) { return QList<HistoryRecord>{}; };
    TextEditorView::Options o;
    o.initialSource = QStringLiteral("Проверка связи");
    o.onApply = [](const QString&) {};
    o.model = new TextEditorModel(c);
    o.pasteboard = &editorPasteboard;
    FakeTranslator translator;
    o.translator = translator.fn();
    o.notifications = &NotificationCenter::shared();
    std::unique_ptr<TextEditorView> view(TextEditorView::makeWindow(o));
    present(view.get());
    checkWindow(
        reader, view.get(), view->windowTitle(), [this](const QString& t) { return windowNode(t); },
        QStringLiteral("TextEditor"));
}

// The longest texts: every page in every interface language at the main
// window's smallest size; a text is cut where its width is short of what it
// needs on one line (labels that wrap are never cut).
TEST_F(Accessibility, NoTextIsCutAtTheSmallestSizeInAnyLanguage) {
    appState.setFilesFeatureEnabled(true);
    for (std::u16string_view code : TextTable::languages) {
        const QString language = QString::fromStdU16String(std::u16string(code));
        SCOPED_TRACE(language.toStdString());
        setLanguage(language);
        for (const PageCase& page : kPages) {
            SCOPED_TRACE(page.name);
            auto view = openPage(context, page);
            // Laid out as shown: until no widget asks for a new layout.
            for (int pass = 0; pass < 4; ++pass) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::processEvents();
            }
            const QStringList cut = a11y::cutTexts(view.get());
            EXPECT_TRUE(cut.isEmpty()) << listOf(cut).toStdString();
            if ((language == "ru" || language == "de") && page.settingsTab >= 0)
                testsupport::saveScreenshot(
                    view.get(), QStringLiteral("a11y-%1-%2").arg(page.name, language));
        }
    }
}

}  // namespace

// A record list on the bus is a list of its rows: each a list item named by
// its text, collapsed until expanded, with its buttons as actions.
TEST_F(Accessibility, TheClipboardListShowsItsRowsWithTheirActions) {
    ClipboardHistoryService clipboard{&pasteboard, clock};
    context.clipboardHistory = &clipboard;
    clipboard.start();
    for (const char* text : {"first copy", "second copy"}) {
        pasteboard.setString(QString::fromUtf8(text));
        clock.advance(1.0);
    }
    auto view = openPage(context, {S::clipboard, -1, "Clipboard"});
    present(view.get());
    std::optional<a11y::Node> list;
    ASSERT_TRUE(waitUntil([&] {
        const a11y::Node window = windowNode(QStringLiteral("Ormil"));
        const a11y::Node* found = a11y::find(window, [](const a11y::Node& n) {
            return n.role == QLatin1String("list") && n.name == QLatin1String("Clipboard");
        });
        if (found && found->children.size() == 2) list = *found;
        return list.has_value();
    }, 30000)) << "no Clipboard list with two rows on the bus";
    const QStringList names{"second copy", "first copy"};
    for (int i = 0; i < 2; ++i) {
        const a11y::Node& row = list->children.at(i);
        EXPECT_EQ(row.role, "list item") << row.describe().toStdString();
        EXPECT_EQ(row.name, names[i]);
        EXPECT_TRUE(row.actions.contains("Copy")) << row.describe().toStdString();
        EXPECT_TRUE(row.has("expandable")) << row.describe().toStdString();
    }
}
