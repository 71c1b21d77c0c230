/*
 * Tests the main window's frame: the mapping between sidebar sections and their raw names, which
 * rows the sidebar lists, and when the page beside it is rebuilt. A page is replaced only on a
 * change of section or a data-changed notification, waits while a modal dialog is open, and is
 * told when the window hides and shows. Other tests cover keyboard movement in the sidebar,
 * retitling on a change of interface language, file limits reaching the app state after their view
 * is gone, and the deletion confirmation box, answered from a timer by answerAlert.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeySequence>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/L10n.h"
#include "mainwindow/ConfirmDeletion.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/MainWindowFixture.h"
#include "records/FileTranscriptionService.h"
#include "service/HttpClient.h"
#include "ui/Page.h"

using S = SidebarSection;
using testsupport::waitUntil;

namespace {
// Turns a braced list into a QList to compare with sidebarRows(); an empty optional marks a group
// header row.
QList<std::optional<S>> rowsOf(std::initializer_list<std::optional<S>> rows) { return rows; }
}  // namespace

// Only exact names map to sections: a lowercase form, a trailing space, an empty string or a title
// such as "Our products" all give nullopt. Each valid name comes back from rawValue unchanged.
TEST(SidebarSectionTest, RawValuesAreExactAndCaseSensitive) {
    const struct {
        const char* raw;
        std::optional<S> section;
    } cases[] = {
        {"Home", S::home},         {"History", S::history},   {"Clipboard", S::clipboard},
        {"Files", S::files},       {"Dictionary", S::dictionary}, {"Snippets", S::snippets},
        {"Products", S::products}, {"Settings", S::settings}, {"Account", S::account},
        {"home", std::nullopt},    {"Our products", std::nullopt}, {"", std::nullopt},
        {"Home ", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sidebarSectionFromRawValue(c.raw), c.section) << c.raw;
        if (c.section) {
            EXPECT_EQ(rawValue(*c.section), c.raw);
        }
    }
    EXPECT_EQ(allSidebarSections().size(), 9);
    // Products keeps the raw name "Products", while its sidebar title is "Our products".
    EXPECT_EQ(sidebarTitle(S::products), "Our products");
}

class MainWindowFrame : public MainWindowFixture {};

TEST_F(MainWindowFrame, SidebarListsFilesOnlyWhileTheFeatureIsOn) {
    MainWindowView view(context);
    const std::optional<S> header;
    // The two headers sit at the top and before Settings; Files is added after Clipboard only
    // while the feature is on.
    EXPECT_EQ(view.sidebarRows(),
              rowsOf({header, S::home, S::history, S::clipboard, S::dictionary, S::snippets,
                      S::products, header, S::settings, S::account}));
    appState.setFilesFeatureEnabled(true);
    EXPECT_EQ(view.sidebarRows(),
              rowsOf({header, S::home, S::history, S::clipboard, S::files, S::dictionary,
                      S::snippets, S::products, header, S::settings, S::account}));
    // With Files shown there are 11 rows, so count - 3 is the second header and row 7 is Products.
    EXPECT_EQ(view.sidebar()->item(0)->text(), "MAIN");
    EXPECT_EQ(view.sidebar()->item(view.sidebar()->count() - 3)->text(), "SETTINGS");
    EXPECT_EQ(view.sidebar()->item(7)->text(), "Our products");
}

TEST_F(MainWindowFrame, FilesSectionStaysShownWhenItsRowGoesAway) {
    appState.setFilesFeatureEnabled(true);
    MainWindowView view(context);
    view.show();
    view.setSelectedSection(S::files);
    // Turning the feature off removes the row but keeps the section and its page; the sidebar is
    // then left with nothing selected.
    appState.setFilesFeatureEnabled(false);
    EXPECT_EQ(view.selectedSection(), S::files);
    EXPECT_EQ(view.currentPage()->objectName(), "page-Files");
    EXPECT_TRUE(view.sidebar()->selectedItems().isEmpty());
    // A navigation to the hidden section still shows it.
    view.setSelectedSection(S::home);
    // Navigation notifications are handled later, hence the wait.
    NotificationCenter::shared().postNavigateToSection("Files");
    ASSERT_TRUE(waitUntil([&] { return view.selectedSection() == S::files; }));
}

TEST_F(MainWindowFrame, OnlyAChangeOfSectionOrOfDataRebuildsThePage) {
    MainWindowView view(context);
    view.show();
    QPointer<Page> first = view.currentPage();
    const QUuid id = view.refreshID();
    ASSERT_TRUE(first->isAppeared());

    // Choosing the section already shown, navigating to it, or navigating to a name no section has
    // must keep both the page and refreshID.
    view.setSelectedSection(S::home);
    NotificationCenter::shared().postNavigateToSection("Home");
    NotificationCenter::shared().postNavigateToSection("Nowhere");
    testsupport::processEvents();
    EXPECT_EQ(view.currentPage(), first);
    EXPECT_EQ(view.refreshID(), id);

    // A real change of section gives a new refreshID and a page that has appeared.
    NotificationCenter::shared().postNavigateToSection("Settings");
    ASSERT_TRUE(waitUntil([&] { return view.selectedSection() == S::settings; }));
    EXPECT_NE(view.refreshID(), id);
    EXPECT_EQ(view.currentPage()->objectName(), "page-Settings");
    EXPECT_TRUE(view.currentPage()->isAppeared());
    // The old page was told before it went, and is deleted later.
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }));

    QPointer<Page> settingsPage = view.currentPage();
    // A data-changed notification rebuilds the page of the same section; the old pointer going
    // null shows it was replaced.
    NotificationCenter::shared().postDataChanged();
    ASSERT_TRUE(waitUntil([&] { return settingsPage.isNull(); }));
    EXPECT_EQ(view.currentPage()->objectName(), "page-Settings");
    EXPECT_TRUE(view.currentPage()->isAppeared());
}

TEST_F(MainWindowFrame, ClickingARowSelectsItsSection) {
    MainWindowView view(context);
    view.show();
    QListWidget* list = view.sidebar();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == "History") list->setCurrentRow(i);
    EXPECT_EQ(view.selectedSection(), S::history);
    EXPECT_EQ(view.currentPage()->objectName(), "page-History");
}

// The first row is a group header, which cannot be chosen: Home and Page Up
// go to the first section as End and Page Down go to the last.
TEST_F(MainWindowFrame, HomeEndAndPageKeysOfTheSidebarReachTheFirstAndLastSection) {
    MainWindowView view(context);
    view.resize(800, 600);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QListWidget* list = view.sidebar();
    const struct {
        S from;
        Qt::Key key;
        S to;
    } cases[] = {
        {S::account, Qt::Key_Home, S::home},       {S::settings, Qt::Key_PageUp, S::home},
        {S::history, Qt::Key_End, S::account},     {S::home, Qt::Key_PageDown, S::account},
        {S::settings, Qt::Key_Up, S::products},    {S::home, Qt::Key_Up, S::home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        view.setSelectedSection(c.from);
        list->setFocus();
        // Keys go to the focused widget, so each case waits for the list to have focus.
        ASSERT_TRUE(waitUntil([&] { return list->hasFocus(); }));
        QTest::keyClick(list, c.key);
        EXPECT_EQ(view.selectedSection(), c.to);
        // The current item and the selection must move together.
        EXPECT_EQ(list->currentItem(), list->selectedItems().value(0));
    }
}

TEST_F(MainWindowFrame, RebuildWaitsForAnOpenModalDialog) {
    MainWindowView view(context);
    view.show();
    QPointer<Page> page = view.currentPage();
    auto* dialog = new QDialog(&view);
    dialog->setModal(true);
    dialog->show();
    // While a modal dialog is open the data change does not replace the page, even after 50 ms of
    // events; closing the dialog lets the rebuild happen.
    NotificationCenter::shared().postDataChanged();
    testsupport::processEvents(50);
    EXPECT_EQ(view.currentPage(), page);
    dialog->close();
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
    EXPECT_TRUE(view.currentPage()->isAppeared());
    delete dialog;
}

TEST_F(MainWindowFrame, ClosingTheWindowTellsThePageAndReopeningLoadsItAgain) {
    MainWindowView view(context);
    view.show();
    Page* page = view.currentPage();
    // Hiding tells the page it disappeared; showing again reuses that same page and tells it that
    // it appeared.
    view.hide();
    EXPECT_FALSE(page->isAppeared());
    view.show();
    EXPECT_EQ(view.currentPage(), page);
    EXPECT_TRUE(page->isAppeared());
}

TEST_F(MainWindowFrame, InterfaceLanguageRetitlesTheSidebar) {
    MainWindowView view(context);
    // A change of the setting retitles the sidebar of the existing view.
    setLanguage("ru");
    EXPECT_EQ(view.sidebar()->item(0)->text(), "ГЛАВНОЕ");
    EXPECT_EQ(view.sidebar()->item(1)->text(), L10n::home());
    setLanguage("en");
    EXPECT_EQ(view.sidebar()->item(0)->text(), "MAIN");
}

TEST_F(MainWindowFrame, FileLimitsReachTheStateEvenWhenTheWindowIsGone) {
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> calls{0};
    // The fetch blocks, for up to 30 seconds, until the test sets release, so the view can be
    // deleted while the fetch is still running.
    context.fetchFileLimits = [&]() -> std::optional<FileLimits> {
        ++calls;
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
        FileLimits limits;
        limits.featureEnabled = true;
        limits.maxFileSizeMb = 250;
        limits.serviceAvailable = true;
        return limits;
    };
    {
        // A signed-out view never asks for file limits.
        MainWindowView signedOut(context);
        signedOut.show();
    }
    EXPECT_EQ(calls.load(), 0);

    appState.setIsAuthenticated(true);
    // Made on the heap so it can be deleted while its fetch is blocked.
    auto* view = new MainWindowView(context);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return calls.load() == 1; }));
    delete view;
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // Although they are released only after the view is gone, the limits still reach appState.
    ASSERT_TRUE(waitUntil([&] { return appState.filesFeatureEnabled(); }));
    EXPECT_EQ(appState.filesMaxSizeMb(), 250);
}

namespace {
// Answers the next modal message box with the given keys, then by clicking
// the button titled `click` (if any).
void answerAlert(const QList<int>& keys, const QString& click, QString* seenText = nullptr) {
    // The zero timer fires inside confirmDeletion's event loop; the wait covers the time until the
    // box is the active modal widget.
    QTimer::singleShot(0, [=] {
        ASSERT_TRUE(waitUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Text and informative text joined by "|", the form the test compares.
        if (seenText) *seenText = box->text() + "|" + box->informativeText();
        for (int key : keys) {
            QTest::keyClick(box, Qt::Key(key));
            // A key that closes the box ends the answer, so no later key or click is sent to it.
            if (!box->isVisible()) return;
        }
        // Reached only while the box is still open; clicks the button whose text equals click, and
        // none when click is empty.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == click) b->click();
    });
}
}  // namespace

TEST(ConfirmDeletionTest, EscapeCancelsReturnDoesNothingDeleteConfirms) {
    QString seen;
    // The answer is scheduled first because confirmDeletion does not return until the box closes;
    // Escape closes it with a refusal.
    answerAlert({Qt::Key_Escape}, {}, &seen);
    EXPECT_FALSE(confirmDeletion("Delete this entry?"));
    EXPECT_EQ(seen, "Delete this entry?|This action cannot be undone.");

    // Return and Enter leave the box open, and the Delete button then confirms.
    answerAlert({Qt::Key_Return, Qt::Key_Enter}, "Delete");
    EXPECT_TRUE(confirmDeletion("Delete this entry?"));

    const QString log = testsupport::debugLogText();
    EXPECT_TRUE(log.contains("[UI] Подтверждение удаления: отмена (код 1001)"));
    EXPECT_TRUE(log.contains("[UI] Подтверждение удаления: УДАЛИТЬ (код 1000)"));
    EXPECT_EQ(log.count("[UI] Подтверждение удаления"), 2);  // Return chose nothing

    // A handler answers in place of the box; setting an empty handler afterwards brings the box
    // back for later tests.
    setConfirmDeletionHandler([](const QString&) { return true; });
    EXPECT_TRUE(confirmDeletion("x"));
    setConfirmDeletionHandler({});
}
