// How the Home, History and Clipboard sections look in the main window to
// a signed-in user with a few dictations, one failed recording and a few
// copies, in English and in Russian: screenshots under build/artifacts/.
#include <QScrollBar>

#include "MainWindowFixture.h"
#include "OfflineDelivery.h"
#include "fakes/FakeNotifier.h"
#include "fakes/FakeOverlay.h"
#include "mainwindow/HistorySection.h"
#include "mainwindow/MainWindowView.h"
#include "records/ClipboardHistoryService.h"
#include "records/HistoryService.h"
#include "records/RetryQueueService.h"
#include "records/TextExpansionService.h"
#include "support/Screenshots.h"
#include "ui/Page.h"

namespace {

// The stores the record pages show, dated from `start`, with a retry queue
// that cannot reach the service.
struct RecordStores {
    // Members are built in declaration order, not in the order of this list: storeClock, history,
    // overlay, clipboard, delivery, made, then queue. So makeQueue sees the stores, overlay and
    // storeClock already built. The clipboard history runs on the fixture's clock, not storeClock,
    // so copies and dictations are timed on separate clocks.
    RecordStores(const QDateTime& start, Pasteboard& pasteboard, Clock& clock, AppState& appState)
        : storeClock(start),
          history(testsupport::root() + "/data/Ormil.sqlite", storeClock, FakeNotifier::unheard()),
          clipboard(&pasteboard, clock),
          made(delivery.makeQueue(testsupport::root() + "/data/failed_audio", history, clipboard,
                                  appState, overlay, storeClock)),
          queue(*made) {}
    FakeClock storeClock;
    HistoryService history;
    FakeOverlay overlay;
    ClipboardHistoryService clipboard;
    OfflineDelivery delivery;
    // Owns the queue. The reference below lets tests use it like a plain member.
    std::unique_ptr<RetryQueueService> made;
    RetryQueueService& queue;
};

}  // namespace

TEST_F(MainWindowFixture, RecordSectionsScreenshots) {
    // Records are stamped from storeClock, which starts at this time and moves only when advanced.
    RecordStores stores(QDateTime(QDate(2026, 3, 9), QTime(18, 12)), pasteboard, clock, appState);
    FakeClock& storeClock = stores.storeClock;
    HistoryService& history = stores.history;
    ClipboardHistoryService& clipboard = stores.clipboard;
    RetryQueueService& queue = stores.queue;
    history.saveTranscription("Send the draft to Anna before lunch.", "en", 4.2);
    // The three dictations land 0, 16 and 19 hours after the start, so they carry distinct times.
    storeClock.advance(16 * 3600);
    history.saveTranscription(
        "Привет! Встреча переносится на пятницу, в десять утра. Возьми, пожалуйста, отчёт "
        "по бюджету и список вопросов к клиенту, чтобы мы успели всё обсудить до обеда.",
        "ru", 14.8);
    storeClock.advance(3 * 3600);
    history.saveTranscription(
        "We should review the budget numbers before the call with the client on Friday; the "
        "project deadline moved by a week, so the notes from Monday need a second look and a "
        "short summary for everyone who could not join. Please also check whether the "
        "quarterly plan still holds after the changes we agreed on yesterday afternoon.",
        "en", 71.5);
    // Saves one failed recording of 48000 bytes together with its error message, so the record
    // pages have a failure to show.
    queue.save(QByteArray(48000, 'x'), "ogg", "en", "openai", "neutral", 12.3,
               "The request timed out.");
    // The clipboard history starts before the copies. Each string set on the pasteboard, with one
    // second of clock between them, is taken as a separate copy.
    clipboard.start();
    for (const char* copied :
         {"https://ormil.test/docs/getting-started", "Quarterly plan: numbers for Q2",
          "Anna — +49 30 1234567\nBerlin office\nRoom 4.12"}) {
        pasteboard.setString(copied);
        clock.advance(1.0);
    }
    // Added straight to the clipboard history rather than through the pasteboard, so the Clipboard
    // page has a dictation entry it must leave out.
    clipboard.addTranscription("A dictation, not listed on the Clipboard page.");

    // A signed-in user on a plan with 12840 of 20000 words used, so Home has account and usage
    // figures to draw.
    appState.setIsAuthenticated(true);
    appState.setWordsUsed(12840);
    appState.setWordsLimit(20000);
    appState.setUserPlan("Pro");
    // The view takes its stores from the fixture's context, so they are set before any view is
    // built.
    context.history = &history;
    context.retryQueue = &queue;
    context.clipboardHistory = &clipboard;

    // A fresh view is built per language, so every label is created in that language.
    for (const char* language : {"en", "ru"}) {
        setLanguage(language);
        MainWindowView view(context);
        view.resize(960, 640);
        view.show();
        for (SidebarSection s :
             {SidebarSection::home, SidebarSection::history, SidebarSection::clipboard}) {
            view.setSelectedSection(s);
            // Names join the section's raw value in lower case with the language, for example
            // main-history-ru.
            const QString name = QString("main-%1-%2").arg(rawValue(s).toLower(), language);
            // An empty path means no screenshot was written.
            EXPECT_FALSE(testsupport::saveScreenshot(&view, name).isEmpty());
        }
    }
}

// The five lists with what makes a list hard to lay out: long rows, words
// and links longer than the window, Russian and English, and many rows.
// Shots under build/artifacts/list-*.png.
TEST_F(MainWindowFixture, RecordListsScreenshots) {
    // A fresh set of stores for this test, started at its own time.
    RecordStores stores(QDateTime(QDate(2026, 3, 8), QTime(9, 0)), pasteboard, clock, appState);
    FakeClock& storeClock = stores.storeClock;
    HistoryService& history = stores.history;
    ClipboardHistoryService& clipboard = stores.clipboard;
    RetryQueueService& queue = stores.queue;
    TextExpansionService expansions(testsupport::root() + "/text_expansions.json");
    // The link ends in a 240-character tail (12 × 20). The word is 34 letters × 6 = 204 letters.
    // Both are far wider than a 900-pixel window.
    const QString link = "https://ormil.test/share/" + QString("a1b2c3d4e5f6").repeated(20);
    const QString longWord = QString("Donaudampfschifffahrtsgesellschaft").repeated(6);
    const QString paragraph =
        "Привет! Встреча переносится на пятницу, в десять утра. Возьми, пожалуйста, отчёт по "
        "бюджету и список вопросов к клиенту, чтобы мы успели всё обсудить до обеда. We should "
        "review the budget numbers before the call with the client on Friday; the project "
        "deadline moved by a week, so the notes from Monday need a second look and a short "
        "summary for everyone who could not join.";
    const QStringList texts = {"Send the draft to Anna before lunch.",
                               link,
                               longWord,
                               paragraph,
                               "Короткая заметка.",
                               "Call the client at ten."};
    // The 300 dictations cycle through the six texts by i % 6 and alternate languages, with odd i
    // Russian. Durations run from 3.5 to 42.5 seconds in a cycle of 40.
    for (int i = 0; i < 300; ++i) {
        history.saveTranscription(texts.at(i % texts.size()), i % 2 ? "ru" : "en", 3.5 + i % 40);
        // Saves are ten minutes apart up to the 290th. After that the step grows to three hours,
        // so the last rows are spread over more time.
        storeClock.advance(i < 290 ? 600 : 3 * 3600);
    }
    queue.save(QByteArray(48000, 'x'), "ogg", "en", "openai", "neutral", 12.3,
               "The request timed out.");
    // A second failure whose Russian message carries the long link.
    queue.save(QByteArray(9000, 'x'), "ogg", "ru", "openai", "neutral", 4,
               "Сервер недоступен: " + link);
    clipboard.start();
    for (const QString& copied : {link, QString("Anna — +49 30 1234567\nBerlin office\nRoom 4.12"),
                                  paragraph, longWord, QString("Quarterly plan: numbers for Q2")}) {
        pasteboard.setString(copied);
        clock.advance(1.0);
    }
    // Thirty terms, term00 to term29, zero-padded to two digits. i % 5 == 0 gets the link, i % 5
    // == 1 the paragraph, and the rest a short Term N.
    for (int i = 0; i < 30; ++i)
        history.saveDictionaryEntry(QString("term%1").arg(i, 2, 10, QChar('0')),
                                    i % 5 == 0   ? link
                                    : i % 5 == 1 ? paragraph
                                                 : QString("Term %1").arg(i));
    // One more entry whose term, not its replacement, is the long word.
    history.saveDictionaryEntry(longWord, "short");
    // Twenty snippets, ;s0 to ;s19, cycle by i % 3 through the paragraph, the link and a two-line
    // sign-off.
    for (int i = 0; i < 20; ++i)
        expansions.addItem(QString(";s%1").arg(i),
                           i % 3 == 0   ? paragraph
                           : i % 3 == 1 ? link
                                        : "Best regards,\nAnna",
                           std::nullopt);

    context.history = &history;
    context.retryQueue = &queue;
    context.clipboardHistory = &clipboard;
    context.textExpansions = &expansions;
    for (const char* language : {"en", "ru"}) {
        setLanguage(language);
        MainWindowView view(context);
        view.resize(900, 640);
        view.show();
        // Events are processed before each shot so the layout and scrolling have settled.
        const auto shoot = [&](const QString& what) {
            testsupport::processEvents();
            EXPECT_FALSE(
                testsupport::saveScreenshot(&view, QString("list-%1-%2").arg(what, language))
                    .isEmpty());
        };
        // Plain shots of four sections come first. The History page is then changed in place
        // below.
        for (SidebarSection s : {SidebarSection::history, SidebarSection::clipboard,
                                 SidebarSection::dictionary, SidebarSection::snippets}) {
            view.setSelectedSection(s);
            shoot(rawValue(s).toLower());
        }
        // History: a long row expanded, then a search scrolled to its middle.
        view.setSelectedSection(SidebarSection::history);
        // If the current page is not a HistorySection the cast yields null and the assertion stops
        // the test.
        auto* page = qobject_cast<HistorySection*>(view.currentPage());
        ASSERT_TRUE(page);
        testsupport::processEvents();
        // Finds the first row showing the paragraph. Rows whose kind is not item are skipped
        // first, so item() is only read for item rows.
        for (int row = 0; row < page->model()->rowCount(); ++row) {
            if (page->model()->entry(row).kind != HistoryListModel::Entry::Kind::item ||
                page->model()->item(row).text != paragraph)
                continue;
            // Expands that row and scrolls it to the top so the expanded text fills the shot.
            // break stops at the first match.
            page->toggle(page->model()->item(row).id);
            page->list()->scrollTo(page->model()->index(row), QAbstractItemView::PositionAtTop);
            break;
        }
        shoot("history-expanded");
        // The search finishes later, so the test waits until isSearching is false before reading
        // the scroll bar's range.
        page->setSearchText("a");
        ASSERT_TRUE(testsupport::waitUntil([&] { return !page->isSearching(); }));
        QScrollBar* bar = page->list()->verticalScrollBar();
        // Half the maximum puts the view among the middle of the matches.
        bar->setValue(bar->maximum() / 2);
        shoot("history-search-middle");
    }
}
