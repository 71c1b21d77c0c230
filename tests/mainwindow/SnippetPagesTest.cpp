// The Dictionary and Snippets pages and their sheets: what the searches
// find, what the sheets hand on, which sheet each action opens, and one push
// per change.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "fakes/FakeNotifier.h"
#include "core/L10n.h"
#include "mainwindow/ConfirmDeletion.h"
#include "mainwindow/DictionarySection.h"
#include "mainwindow/EntryRows.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/SnippetsSection.h"
#include "mainwindow/TriggerTextSheet.h"
#include "records/HistoryService.h"
#include "records/TextExpansionService.h"
#include "support/ListProbe.h"
#include "support/Screenshots.h"
#include "ui/EmptyState.h"

namespace {

// Builds a history row from an id and two values stored under caller-chosen keys. The same helper
// makes voice snippets ("shortcut"/"text") and dictionary entries ("trigger"/"replacement"). Every
// value is a QVariant, so cases can pass a non-UUID id, a number or a null where a string belongs.
HistoryRecord record(const QVariant& id, const QVariant& a, const QVariant& b, const char* keyA,
                     const char* keyB) {
    HistoryRecord r;
    r.insert("id", id);
    r.insert(keyA, a);
    r.insert(keyB, b);
    return r;
}

// Each call draws a fresh random UUID, so two items built with the same trigger are still
// distinct. The Windows text and the description stay absent unless they are given.
TextExpansionItem expansion(const QString& trigger, const QString& text,
                            std::optional<QString> windows = std::nullopt,
                            std::optional<QString> description = std::nullopt) {
    TextExpansionItem i;
    i.id = QUuid::createUuid();
    i.trigger = trigger;
    i.expandedText = text;
    i.expandedTextWindows = windows;
    i.description = description;
    return i;
}

// Keeps the input order, so the comparisons below check the order of the filter results as well as
// which items are in them.
QStringList triggersOf(const QList<TextExpansionItem>& items) {
    QStringList out;
    for (const auto& i : items) out << i.trigger;
    return out;
}

// Points the shared context at this test's own history database and expansion file, and counts
// pushes per collection under the keys "dictionary", "snippets" and "expansions". Every deletion
// question is recorded, and the answer comes from confirmAnswer, so a test can refuse a deletion.
class SnippetPages : public MainWindowFixture {
protected:
    SnippetPages() {
        context.history = &history;
        context.textExpansions = &expansions;
        context.pushDictionary = [this] { ++pushes["dictionary"]; };
        context.pushSnippets = [this] { ++pushes["snippets"]; };
        context.pushTextExpansions = [this] { ++pushes["expansions"]; };
        // The handler captures this, so the destructor clears it; otherwise a later test would
        // call into a destroyed fixture.
        setConfirmDeletionHandler([this](const QString& q) {
            questions << q;
            return confirmAnswer;
        });
    }
    ~SnippetPages() override { setConfirmDeletionHandler({}); }

    int rowCount(RecordListView* rows) const { return rows->model()->rowCount(); }
    // A row's trigger (first) or text (after the arrow).
    QString rowText(RecordListView* rows, int i, const char* name) const {
        // Part 0 is the trigger and part 2 is the text. Any name other than "trigger" selects part
        // 2.
        const ListRow row = listprobe::row(rows, i);
        return row.lines.at(0).parts.at(QByteArray(name) == "trigger" ? 0 : 2).text;
    }

    HistoryService history{testsupport::root() + "/history.sqlite", clock, FakeNotifier::unheard()};
    TextExpansionService expansions{testsupport::root() + "/text_expansions.json"};
    // QMap::operator[] inserts 0 for a missing key, so a collection that was never pushed reads as
    // 0 pushes.
    QMap<QString, int> pushes;
    QStringList questions;
    // Defaults to true, so a deletion goes through unless a test sets this to false first.
    bool confirmAnswer = true;
};

}  // namespace

// For keyboard expansions the search looks at the trigger and the main text, ignoring case. It
// never looks at the Windows text or the description. A blank search (" ") shows everything. Any
// other search is matched as typed, spaces included: "main st " with its trailing space misses "1
// main st".
TEST(SnippetFilters, WhichFieldsAreSearched) {
    const QList<TextExpansionItem> items{
        expansion("sig", "Best Regards", "Windows only text", "a description"),
        expansion("ADDR", "1 main st")};
    const std::pair<QString, QStringList> cases[] = {
        {"", {"sig", "ADDR"}}, {"REGARDS", {"sig"}}, {"addr", {"ADDR"}},     {"Main", {"ADDR"}},
        {"windows", {}},       {"description", {}},  {" ", {"sig", "ADDR"}}, {"main st ", {}},
    };
    for (const auto& [search, expected] : cases)
        EXPECT_EQ(triggersOf(SnippetsSection::filteredExpansions(items, search)), expected)
            << search.toStdString();

    // Voice records with an id that is not a UUID, a shortcut that is not a string, or a null text
    // are dropped. Case "y" shows this: both broken records have the text "y", yet only "ty"
    // ("Thank You") comes back.
    const QUuid id = QUuid::createUuid();
    const QList<HistoryRecord> voice{
        record(id, "brb", "be right back", "shortcut", "text"),
        record(QUuid::createUuid(), "ty", "Thank You", "shortcut", "text"),
        record("not-a-uuid", "x", "y", "shortcut", "text"),
        record(QUuid::createUuid(), 5, "y", "shortcut", "text"),
        record(QUuid::createUuid(), "z", QVariant(), "shortcut", "text"),
    };
    const std::pair<QString, QStringList> voiceCases[] = {
        {"", {"brb", "ty"}}, {"BRB", {"brb"}}, {"thank", {"ty"}}, {"back ", {}}, {"y", {"ty"}}};
    for (const auto& [search, expected] : voiceCases) {
        QStringList got;
        for (const auto& s : SnippetsSection::filteredSnippets(voice, search)) got << s.shortcut;
        EXPECT_EQ(got, expected) << search.toStdString();
    }

    // Dictionary rows with a null trigger are dropped, and the replacement is searched too
    // ("Turbo" finds "gpt"). "4 " finds "GPT-4 turbo" because that text holds a 4 followed by a
    // space. "gpt " finds nothing, because neither field has "gpt" followed by a space.
    const QList<HistoryRecord> dictionary{
        record(QUuid::createUuid(), "kubernetes", "Kubernetes", "trigger", "replacement"),
        record(QUuid::createUuid(), "gpt", "GPT-4 turbo", "trigger", "replacement"),
        record(QUuid::createUuid(), QVariant(), "x", "trigger", "replacement"),
    };
    const std::pair<QString, QStringList> dictCases[] = {{"", {"kubernetes", "gpt"}},
                                                         {"KUBER", {"kubernetes"}},
                                                         {"Turbo", {"gpt"}},
                                                         {"gpt ", {}},
                                                         {"4 ", {"gpt"}}};
    for (const auto& [search, expected] : dictCases) {
        QStringList got;
        for (const auto& e : DictionarySection::filteredEntries(dictionary, search))
            got << e.trigger;
        EXPECT_EQ(got, expected) << search.toStdString();
    }
}

// The preview counts what the reader sees as characters, not UTF-16 units. 59 x's plus a flag
// emoji made of two code points is 60 characters and is shown whole. One more character cuts the
// preview to those 60 plus "...". 61 pairs of e with a combining accent (122 units) are cut to 60
// pairs, so no accent is split from its letter.
TEST(SnippetPreview, SixtyCharactersShowWholeSixtyOneAreCut) {
    const QString sixty = QString("x").repeated(59) + QString::fromUtf8("🇩🇪");
    EXPECT_EQ(EntryRows::preview(sixty), sixty);
    const QString sixtyOne = sixty + "y";
    EXPECT_EQ(EntryRows::preview(sixtyOne), sixty + "...");
    const QString accents = QString::fromUtf8("e\u0301").repeated(61);
    EXPECT_EQ(EntryRows::preview(accents), QString::fromUtf8("e\u0301").repeated(60) + "...");
}

// Each case fills a sheet that supports the Windows variant, then checks two things: whether Save
// is enabled, and what reaches onSaveWithWindows. The trigger is trimmed of spaces, tabs and
// newlines and must not end up empty. The text is kept verbatim, so "  \n" is accepted, but it
// must not be empty. The Windows text is trimmed, and it becomes absent when blank or when the box
// is unticked.
TEST_F(SnippetPages, SheetSaveRules) {
    struct Case {
        const char* name;
        QString trigger, text;
        bool windowsTicked;
        QString windowsText;
        bool canSave;
        QString savedTrigger, savedText;
        std::optional<QString> savedWindows;
    };
    const Case cases[] = {
        {"trimmed trigger", " \n//sig\t ", "Best\n", false, {}, true, "//sig", "Best\n", {}},
        {"spaces only", "   ", "text", false, {}, false, {}, {}, {}},
        {"empty text", "sig", "", false, {}, false, {}, {}, {}},
        {"text of spaces is kept", "sig", "  \n", false, {}, true, "sig", "  \n", {}},
        {"windows text trimmed", "sig", "x", true, "  win \n", true, "sig", "x", QString("win")},
        {"blank windows text is absent", "sig", "x", true, " \n ", true, "sig", "x", {}},
        {"unticked windows text is absent", "sig", "x", false, "win", true, "sig", "x", {}},
    };
    for (const Case& c : cases) {
        QStringList called;
        std::optional<QString> windows;
        QString trigger, text;
        TriggerTextSheet::Arguments a;
        a.title = "Add Snippet";
        a.supportsWindowsVariant = true;
        a.onSave = [&](const QString&, const QString&) { called << "onSave"; };
        a.onSaveWithWindows = [&](const QString& t, const QString& x,
                                  const std::optional<QString>& w) {
            called << "onSaveWithWindows";
            trigger = t;
            text = x;
            windows = w;
        };
        // parent is declared before sheet, so sheet is destroyed first. In the reverse order, the
        // parent would delete its child and then the sheet's own destructor would run on it a
        // second time.
        QWidget parent;
        TriggerTextSheet sheet(a, &parent);
        sheet.triggerField()->setText(c.trigger);
        sheet.textEditor()->setPlainText(c.text);
        // The Windows text is written even when the box stays unticked, which is how the last case
        // shows that unticked text is dropped.
        sheet.windowsEditor()->setPlainText(c.windowsText);
        sheet.windowsCheckBox()->setChecked(c.windowsTicked);
        EXPECT_EQ(sheet.confirmButton()->isEnabled(), c.canSave) << c.name;
        // save() is called even when the button is disabled, to show that save() itself refuses;
        // the empty called list proves no callback ran.
        sheet.save();
        if (!c.canSave) {
            EXPECT_TRUE(called.isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(called, QStringList{"onSaveWithWindows"}) << c.name;
        EXPECT_EQ(trigger, c.savedTrigger) << c.name;
        EXPECT_EQ(text, c.savedText) << c.name;
        EXPECT_EQ(windows, c.savedWindows) << c.name;
        // A second save on the same sheet must not call back again.
        sheet.save();
        EXPECT_EQ(called.size(), 1) << "at most once: " << c.name;
    }

    // Without the Windows variant: onSave, no checkbox, "Text" at 100 points.
    QStringList called;
    TriggerTextSheet::Arguments a;
    a.onSave = [&](const QString& t, const QString& x) { called << t + "|" + x; };
    TriggerTextSheet plain(a, nullptr);
    plain.show();
    EXPECT_EQ(plain.windowsCheckBox(), nullptr);
    EXPECT_EQ(plain.textLabel()->text(), "Text");
    EXPECT_EQ(plain.textEditor()->height(), 100);
    EXPECT_EQ(plain.confirmButton()->text(), "Add");
    plain.triggerField()->setText("brb ");
    plain.textEditor()->setPlainText("be right back");
    // Return in the trigger field saves the sheet. The callback gets "brb" rather than the typed
    // "brb ", so the plain variant trims the trigger too.
    QTest::keyClick(plain.triggerField(), Qt::Key_Return);
    EXPECT_EQ(called, QStringList{"brb|be right back"});
}

// Opening an edit with a Windows text ticks the box and relabels the main editor "Text for Linux"
// at 70 points. Unticking brings back "Text" at 100. Ticking again shows that the Windows editor
// kept its text while hidden.
TEST_F(SnippetPages, SheetOpensWithTheWindowsTextAndFollowsTheCheckbox) {
    TriggerTextSheet::Arguments a;
    a.isEditing = true;
    a.trigger = "sig";
    a.text = "mac";
    a.supportsWindowsVariant = true;
    a.textWindows = "win";
    TriggerTextSheet sheet(a, nullptr);
    EXPECT_EQ(sheet.confirmButton()->text(), "Save");
    EXPECT_TRUE(sheet.windowsCheckBox()->isChecked());
    EXPECT_EQ(sheet.textLabel()->text(), "Text for Linux");
    EXPECT_EQ(sheet.textEditor()->height(), 70);
    sheet.windowsCheckBox()->setChecked(false);
    EXPECT_EQ(sheet.textLabel()->text(), "Text");
    EXPECT_EQ(sheet.textEditor()->height(), 100);
    sheet.windowsCheckBox()->setChecked(true);
    EXPECT_EQ(sheet.windowsEditor()->toPlainText(), "win") << "unticking keeps the text";
}

// Checks the arguments the page derives from each route without opening a sheet. Keyboard
// expansion routes always offer the Windows variant, even when the item has no Windows text, in
// which case it starts empty. They save through onSaveWithWindows. Voice snippet routes offer no
// variant and leave that callback empty. Expansion ids come from idString(), while voice snippet
// ids are the UUID without braces in upper case.
TEST_F(SnippetPages, RouteTable) {
    SnippetsSection page(context);
    const TextExpansionItem withWindows = expansion("sig", "mac text", QString("win text"));
    const TextExpansionItem withoutWindows = expansion("addr", "1 Main St");
    const SnippetItem voice{QUuid::createUuid(), "brb", "be right back"};
    using Kind = SnippetsSheetRoute::Kind;
    struct Case {
        SnippetsSheetRoute route;
        QString id, title;
        bool editing;
        QString trigger, text;
        bool windows;
        QString textWindows;
        bool viaWindowsCallback;
    };
    const Case cases[] = {
        {{Kind::editExpansion, withWindows, {}},
         "edit-expansion-" + withWindows.idString(),
         "Edit Snippet",
         true,
         "sig",
         "mac text",
         true,
         "win text",
         true},
        {{Kind::editExpansion, withoutWindows, {}},
         "edit-expansion-" + withoutWindows.idString(),
         "Edit Snippet",
         true,
         "addr",
         "1 Main St",
         true,
         "",
         true},
        {{Kind::addExpansion, {}, {}},
         "add-expansion",
         "Add Snippet",
         false,
         "",
         "",
         true,
         "",
         true},
        {{Kind::editSnippet, {}, voice},
         "edit-snippet-" + voice.id.toString(QUuid::WithoutBraces).toUpper(),
         "Edit Snippet",
         true,
         "brb",
         "be right back",
         false,
         "",
         false},
        {{Kind::addSnippet, {}, {}}, "add-snippet", "Add Snippet", false, "", "", false, "", false},
    };
    for (const Case& c : cases) {
        const TriggerTextSheet::Arguments a = page.sheetArguments(c.route);
        EXPECT_EQ(c.route.id(), c.id);
        EXPECT_EQ(a.title, c.title) << c.id.toStdString();
        EXPECT_EQ(a.isEditing, c.editing) << c.id.toStdString();
        EXPECT_EQ(a.trigger, c.trigger) << c.id.toStdString();
        EXPECT_EQ(a.text, c.text) << c.id.toStdString();
        EXPECT_EQ(a.supportsWindowsVariant, c.windows) << c.id.toStdString();
        EXPECT_EQ(a.textWindows, c.textWindows) << c.id.toStdString();
        EXPECT_EQ(bool(a.onSaveWithWindows), c.viaWindowsCallback) << c.id.toStdString();
    }
}

TEST_F(SnippetPages, OnePushPerChangeAndNoneOnCancel) {
    SnippetsSection page(context);
    page.resize(700, 500);
    page.show();
    page.appeared();

    // Add through the page's sheet.
    page.openSheet({SnippetsSheetRoute::Kind::addExpansion, {}, {}});
    // ASSERT rather than EXPECT, because the next lines dereference the sheet.
    ASSERT_NE(page.activeSheet(), nullptr);
    page.activeSheet()->triggerField()->setText("sig");
    page.activeSheet()->textEditor()->setPlainText("Best regards");
    // A single save stores the item, pushes once and updates the list, with no further call from
    // the test.
    page.activeSheet()->save();
    ASSERT_EQ(expansions.items().size(), 1);
    EXPECT_EQ(pushes["expansions"], 1);
    EXPECT_EQ(rowCount(page.rows()), 1);

    // Cancel: nothing stored, nothing pushed.
    page.openSheet({SnippetsSheetRoute::Kind::editExpansion, expansions.items()[0], {}});
    page.activeSheet()->triggerField()->setText("changed");
    // Cancel discards the changed trigger, and nothing is pushed.
    page.activeSheet()->cancelButton()->click();
    EXPECT_EQ(expansions.items()[0].trigger, "sig");
    EXPECT_EQ(pushes["expansions"], 1);

    // The switch saves the file and pushes once.
    page.setExpansionEnabled(expansions.items()[0].id, false);
    EXPECT_FALSE(expansions.items()[0].isEnabled);
    // A fresh service then reads the same file from disk, which proves the change was written and
    // not just held in memory.
    expansions.finishFileWrites();
    EXPECT_FALSE(TextExpansionService(expansions.filePath()).items()[0].isEnabled);
    EXPECT_EQ(pushes["expansions"], 2);
    // An id that matches no item neither stores nor pushes anything.
    page.setExpansionEnabled(QUuid::createUuid(), true);
    EXPECT_EQ(pushes["expansions"], 2) << "an unknown id changes nothing";

    // A deletion asks first; a refusal changes nothing.
    confirmAnswer = false;
    // With the refusal, the item stays and nothing is pushed; the question is recorded all the
    // same, which is why questions holds it twice below.
    page.deleteExpansion(expansions.items()[0].id);
    EXPECT_EQ(expansions.items().size(), 1);
    EXPECT_EQ(pushes["expansions"], 2);
    confirmAnswer = true;
    page.deleteExpansion(expansions.items()[0].id);
    EXPECT_TRUE(expansions.items().isEmpty());
    EXPECT_EQ(pushes["expansions"], 3);
    EXPECT_EQ(questions,
              QStringList({"Delete this text expansion?", "Delete this text expansion?"}));

    // Voice snippets push the voice collection.
    page.setTab(SnippetsTab::voice);
    page.openSheet({SnippetsSheetRoute::Kind::addSnippet, {}, {}});
    page.activeSheet()->triggerField()->setText("brb");
    page.activeSheet()->textEditor()->setPlainText("be right back");
    page.activeSheet()->save();
    EXPECT_EQ(pushes["snippets"], 1);
    ASSERT_EQ(history.fetchSnippets().size(), 1);
    // confirmAnswer is still true from above, so this deletion goes through and pushes a second
    // time.
    page.deleteSnippet(history.fetchSnippets()[0].value("id").toUuid());
    EXPECT_EQ(pushes["snippets"], 2);
    EXPECT_TRUE(history.fetchSnippets().isEmpty());

    // Dictionary.
    DictionarySection dict(context);
    dict.appeared();
    dict.openAddSheet();
    // The dictionary sheet disables Confirm for a trigger of only spaces. Yet the " gpt " saved
    // next is stored with its spaces, unlike the snippet sheet, which trims.
    dict.activeSheet()->triggerField()->setText("   ");
    dict.activeSheet()->replacementField()->setText("x");
    EXPECT_FALSE(dict.activeSheet()->confirmButton()->isEnabled()) << "a trigger of spaces";
    dict.activeSheet()->triggerField()->setText(" gpt ");
    dict.activeSheet()->save();
    ASSERT_EQ(history.fetchDictionary().size(), 1);
    EXPECT_EQ(history.fetchDictionary()[0].value("trigger"), " gpt ") << "stored as typed";
    EXPECT_EQ(pushes["dictionary"], 1);
    confirmAnswer = false;
    // The refused deletion of the dictionary entry leaves the push count at 1.
    dict.deleteEntry(history.fetchDictionary()[0].value("id").toUuid());
    EXPECT_EQ(pushes["dictionary"], 1);
}

TEST_F(SnippetPages, EmptyStatesAndScreenshots) {
    SnippetsSection page(context);
    page.resize(700, 460);
    page.show();
    page.appeared();
    EXPECT_EQ(page.emptyState()->title(), "No snippets yet");
    EXPECT_EQ(page.emptyState()->hint(), "Add text snippets for quick insertion");
    page.setSearchText("zzz");
    EXPECT_EQ(page.emptyState()->title(), "Nothing found");
    page.setTab(SnippetsTab::voice);
    // Switching tabs empties the search, so the voice tab shows its own empty text instead of
    // "Nothing found".
    EXPECT_EQ(page.searchText(), "") << "switching tabs empties the search";
    EXPECT_EQ(page.emptyState()->title(), "No voice snippets yet");
    EXPECT_EQ(page.emptyState()->hint(), "Add a code word you will say out loud");
    page.setSearchText("a");
    page.setTab(SnippetsTab::voice);
    EXPECT_EQ(page.searchText(), "") << "a tap on the current tab empties the search";

    // Set while the voice tab is showing; switching back to the keyboard tab below shows all
    // three.
    expansions.setItems({expansion("//sig", "Best regards,\nAnna Petrova\nSales"),
                         expansion("addr",
                                   "1 Main St, Springfield, 12345 — a very long address "
                                   "that does not fit the row"),
                         expansion(";date", "Today is {DATE}")});
    page.setTab(SnippetsTab::keyboard);
    EXPECT_EQ(rowCount(page.rows()), 3);
    // The address is 77 characters long, so the row shows its preview: 60 characters and "...".
    EXPECT_EQ(rowText(page.rows(), 1, "text"),
              EntryRows::preview("1 Main St, Springfield, 12345 — a very long address that "
                                 "does not fit the row"));
    testsupport::processEvents();
    testsupport::saveScreenshot(&page, "snippets-keyboard");
    // "REGARDS" matches only the "//sig" text, "Best regards", because case is ignored.
    page.setSearchText("REGARDS");
    EXPECT_EQ(rowCount(page.rows()), 1);
    testsupport::processEvents();
    testsupport::saveScreenshot(&page, "snippets-search");
    page.setSearchText({});
    // The edited item was never stored; the sheet opens from the route's data alone. reject()
    // closes it without saving.
    page.openSheet({SnippetsSheetRoute::Kind::editExpansion, expansion("//sig", "mac", "win"), {}});
    testsupport::processEvents();
    testsupport::saveScreenshot(page.activeSheet(), "snippets-sheet");
    page.activeSheet()->reject();

    // Entries are stored before the page is built, so they are listed once it has appeared.
    history.saveDictionaryEntry("kubernetes", "Kubernetes");
    history.saveDictionaryEntry("gpt", "GPT");
    DictionarySection dict(context);
    dict.resize(700, 400);
    dict.show();
    dict.appeared();
    EXPECT_EQ(rowCount(dict.rows()), 2);
    testsupport::processEvents();
    testsupport::saveScreenshot(&dict, "dictionary");
    dict.setSearchText("nothing like it");
    // A search with no match on this page shows the same title as an empty dictionary, where the
    // snippets page says "Nothing found".
    EXPECT_EQ(dict.emptyState()->title(), "Dictionary is empty");
    dict.setSearchText({});
    dict.openAddSheet();
    testsupport::processEvents();
    testsupport::saveScreenshot(dict.activeSheet(), "dictionary-sheet");
}

// A Wayland desktop keeps the keys typed in other windows: the keyboard
// tab says that typed shortcuts expand in X11 applications only; the voice
// tab, which does not need them, says nothing of it.
TEST_F(SnippetPages, OnWaylandTheKeyboardTabSaysWhereShortcutsExpand) {
    expansions.setItems({expansion("//sig", "Best regards,\nAnna Petrova")});
    for (const bool hidden : {false, true}) {
        // The flag is set before each page is built, so every pass gets a new page that sees the
        // value for that pass.
        context.typedKeysHidden = hidden;
        SnippetsSection page(context);
        page.appeared();
        // The label is looked up by its object name on each call, because its text changes with
        // the tab.
        const auto hint = [&] { return page.findChild<QLabel*>("snippetsHint")->text(); };
        EXPECT_EQ(hint().contains(L10n::textExpansionWaylandNote()), hidden);
        EXPECT_EQ(rowCount(page.rows()), 1) << "the list stays";
        page.setTab(SnippetsTab::voice);
        EXPECT_FALSE(hint().contains(L10n::textExpansionWaylandNote()));
    }
    context.typedKeysHidden = true;
    // setLanguage runs before the page is built, and L10n::textExpansionWaylandNote() is read
    // after it, so both sides use the same language. The note must close the hint.
    for (const char* language : {"en", "ru"}) {
        setLanguage(language);
        SnippetsSection page(context);
        page.resize(700, 460);
        page.show();
        page.appeared();
        EXPECT_TRUE(page.findChild<QLabel*>("snippetsHint")
                        ->text()
                        .endsWith(L10n::textExpansionWaylandNote()));
        testsupport::processEvents();
        testsupport::saveScreenshot(&page, QString("snippets-keyboard-wayland-%1").arg(language));
    }
}

TEST_F(SnippetPages, LongTextsStayInsideTheirRowsAndTheRowButtonsWork) {
    // The URL and the 200-character trigger are single unbroken words, so wrapping has to break
    // inside a word to keep them in the row.
    const QString url = "https://ormil.test/" + QString(300, 'x');
    history.saveDictionaryEntry("link", url);
    history.saveDictionaryEntry(QString(200, 'w'), "word");
    DictionarySection dict(context);
    dict.resize(520, 400);
    dict.show();
    dict.appeared();
    RecordListView* list = dict.rows();
    ASSERT_EQ(rowCount(list), 2);
    testsupport::processEvents();
    // A long replacement or trigger wraps within its row: every part, the
    // buttons included, stays inside the list, and the row grows instead.
    for (int r = 0; r < 2; ++r) {
        const RowPlacement placed = list->placement(r);
        int lines = 0;
        for (const PlacedPart& p : placed.parts) {
            // No part may reach past the right edge of the viewport.
            EXPECT_LE(p.rect.right(), list->viewport()->width())
                << r << " " << p.part.text.toStdString();
            for (const QString& line : p.lines)
                EXPECT_LE(QFontMetrics(p.font).horizontalAdvance(line), p.rect.width() + 1);
            lines = std::max(lines, int(p.lines.size()));
        }
        // At least one part wrapping onto more than one line shows that the row grew downwards
        // rather than overflowing sideways.
        EXPECT_GT(lines, 1) << r;
        EXPECT_FALSE(list->actionRect(r, EntryRows::deleteAction).isEmpty());
    }

    // Edit opens the sheet of its row; Delete asks first.
    ASSERT_TRUE(listprobe::clickAction(list, 0, EntryRows::editAction));
    ASSERT_TRUE(dict.activeSheet());
    EXPECT_EQ(dict.activeSheet()->triggerField()->text(), "link");
    dict.activeSheet()->reject();
    confirmAnswer = false;
    // The refused deletion still asks its question, and both entries remain.
    ASSERT_TRUE(listprobe::clickAction(list, 1, EntryRows::deleteAction));
    EXPECT_EQ(questions, QStringList{"Delete this dictionary entry?"});
    EXPECT_EQ(history.fetchDictionary().size(), 2);

    // The switch of a keyboard snippet turns it off.
    expansions.setItems({expansion(";sig", "Best regards")});
    SnippetsSection page(context);
    page.resize(520, 400);
    page.show();
    page.appeared();
    ASSERT_EQ(rowCount(page.rows()), 1);
    // A keyboard snippet row offers Edit, Delete and the Enabled switch, in that order.
    EXPECT_EQ(page.rows()->menuActions(0), QStringList({"Edit", "Delete", "Enabled"}));
    ASSERT_TRUE(listprobe::clickAction(page.rows(), 0, EntryRows::toggleAction));
    EXPECT_FALSE(expansions.items().at(0).isEnabled);
    // After the toggle, the row's switch part is redrawn unchecked, matching the stored item.
    EXPECT_FALSE(listprobe::part(listprobe::row(page.rows(), 0), EntryRows::toggleAction)->checked);
}
