// The record list to a screen reader: a list whose rows are list items
// named by their texts, with the states they show and their buttons as
// actions that do what a click on the button does.
#include <QtGui/private/qguiapplication_p.h>
#include <gtest/gtest.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

#include "support/ListProbe.h"
#include "support/TestSupport.h"
#include "ui/RecordList.h"

namespace {

const QString kToggle = QStringLiteral("toggle");

ListRow header(const QString& title) {
    ListRow row;
    row.header = true;
    row.lines << ListLine{{ListPart::label(title)}};
    return row;
}

// A dictation: its text, a Copy and a Delete button, and (when `retry`)
// a Retry that is switched off.
ListRow entry(const QString& text, bool expanded = false, bool retryOff = false) {
    ListRow row;
    ListPart body = ListPart::label(text);
    body.fill = true;
    row.lines << ListLine{{body}};
    ListLine buttons;
    buttons.parts << ListPart::iconButton("doc.on.doc", QColor(), "copy", "Copy", "Copy");
    buttons.parts << ListPart::iconButton("trash", QColor(), "delete", "Delete", "Delete");
    if (retryOff) buttons.parts << ListPart::textButton("Retry", "retry", false);
    row.lines << buttons;
    row.clickAction = kToggle;
    row.expandable = true;
    row.expanded = expanded;
    return row;
}

struct List : listprobe::ShownList {
    QSignalSpy triggered{&view, &RecordListView::triggered};
    explicit List(QList<ListRow> rows) : ShownList(std::move(rows)) {
        view.setAccessibleName("History");
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        testsupport::processEvents();
    }
    QAccessibleInterface* list() { return QAccessible::queryAccessibleInterface(&view); }
    QAccessibleInterface* row(int i) { return list()->child(i); }
    // Runs a row's action as a reader does, and what it triggered.
    QStringList act(int i, const QString& name) {
        triggered.clear();
        row(i)->actionInterface()->doAction(name);
        testsupport::processEvents();
        QStringList out;
        for (const QList<QVariant>& call : triggered)
            out << QString("%1 %2").arg(call.at(0).toInt()).arg(call.at(1).toString());
        return out;
    }
};

}  // namespace

TEST(RecordListAccessibility, TheListHoldsEveryRowByItsText) {
    List list({header("Today"), entry("Buy milk"), entry("Call the plumber")});
    QAccessibleInterface* iface = list.list();
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::List);
    EXPECT_EQ(iface->text(QAccessible::Name), "History");
    ASSERT_EQ(iface->childCount(), 3);
    const QStringList names{"Today", "Buy milk", "Call the plumber"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* row = iface->child(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name), names[i]);
        EXPECT_EQ(iface->indexOfChild(row), i);
        EXPECT_EQ(row->parent(), iface);
        // Asked again, the same object: a reader keeps its references.
        EXPECT_EQ(iface->child(i), row);
    }
    EXPECT_EQ(iface->child(1)->text(QAccessible::Description), "Copy, Delete");
    // The row under a point of the screen.
    const QRect second = list.row(2)->rect();
    EXPECT_EQ(iface->childAt(second.center().x(), second.center().y()), list.row(2));
    // A header is no row to select or act on.
    EXPECT_FALSE(list.row(0)->state().selectable);
    EXPECT_TRUE(list.row(0)->actionInterface()->actionNames().isEmpty());
}

TEST(RecordListAccessibility, ARowsActionsAreItsButtonsAndTheyDoWhatAClickDoes) {
    List list({entry("Buy milk"), entry("Failed", false, true)});
    QAccessibleActionInterface* actions = list.row(1)->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The switched-off Retry is no action.
    EXPECT_EQ(actions->actionNames(),
              QStringList({QAccessibleActionInterface::toggleAction(), "Copy", "Delete",
                           QAccessibleActionInterface::showMenuAction(),
                           QAccessibleActionInterface::setFocusAction()}));
    EXPECT_EQ(actions->keyBindingsForAction("Delete"),
              QStringList{QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText)});

    struct Case {
        QString name;
        QStringList triggered;
    } cases[] = {
        {"Copy", {"1 copy"}},
        {"Delete", {"1 delete"}},
        {QAccessibleActionInterface::toggleAction(), {"1 toggle"}},
        {"Retry", {}},
        {"Nonsense", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(list.act(1, c.name), c.triggered) << c.name.toStdString();

    list.act(0, QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(list.view.currentIndex().row(), 0);
    EXPECT_TRUE(list.row(0)->state().focused);
}

TEST(RecordListAccessibility, StatesFollowTheCurrentRowTheExpansionAndTheScreen) {
    QList<ListRow> rows{entry("first", true)};
    for (int i = 1; i < 200; ++i) rows << entry(QString("row %1").arg(i));
    List list(rows);
    list.view.setFocus();
    QTest::keyClick(&list.view, Qt::Key_Down);
    QTest::keyClick(&list.view, Qt::Key_Down);

    const int current = list.view.currentIndex().row();
    ASSERT_GE(current, 0);
    EXPECT_EQ(list.list()->focusChild(), list.row(current));
    for (int i : {0, 1, 2}) {
        const QAccessible::State s = list.row(i)->state();
        EXPECT_EQ(bool(s.focused), i == current) << i;
        EXPECT_EQ(bool(s.selected), i == current) << i;
        EXPECT_TRUE(s.expandable);
        EXPECT_EQ(bool(s.expanded), i == 0) << i;
        EXPECT_EQ(bool(s.collapsed), i != 0) << i;
    }
    EXPECT_FALSE(list.row(0)->state().offscreen);
    EXPECT_TRUE(list.row(150)->state().offscreen);
}

TEST(RecordListAccessibility, RowsFollowTheModel) {
    List list({entry("one"), entry("two"), entry("three")});
    QAccessibleInterface* old = list.row(2);
    list.model.setRows({entry("uno"), entry("dos")});
    // The row that went is no longer valid; the rows now are read anew.
    EXPECT_FALSE(old->isValid());
    EXPECT_EQ(list.list()->childCount(), 2);
    EXPECT_EQ(list.row(1)->text(QAccessible::Name), "dos");
    EXPECT_EQ(list.list()->child(2), nullptr);
    list.model.setRow(0, entry("eins"));
    EXPECT_EQ(list.row(0)->text(QAccessible::Name), "eins");
}

namespace {
std::vector<int> namesChanged;
void recordNameChanges(QAccessibleEvent* event) {
    if (event->type() == QAccessible::NameChanged) namesChanged.push_back(event->child());
}
}  // namespace

// A page refreshes its list with the same rows every few seconds: a reader
// is told of a new name only for a row it was given whose name changed.
TEST(RecordListAccessibility, ARefreshTellsOnlyTheNamesThatChanged) {
    // As when a screen reader runs: the platform's accessibility is on.
    QPlatformAccessibility* platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (!platform) GTEST_SKIP() << "no platform accessibility";
    List list({entry("Buy milk"), entry("Call the plumber"), entry("Pay rent")});
    const bool wasActive = platform->isActive();
    platform->setActive(true);
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(recordNameChanges);
    namesChanged.clear();
    // A reader read the first two rows; the third it never asked for.
    EXPECT_EQ(list.row(0)->text(QAccessible::Name), "Buy milk");
    EXPECT_EQ(list.row(1)->text(QAccessible::Name), "Call the plumber");

    list.model.setRows({entry("Buy milk"), entry("Call the plumber"), entry("Pay rent")});
    EXPECT_EQ(namesChanged, std::vector<int>{});
    list.model.setRows({entry("Buy milk"), entry("Call the electrician"), entry("Pay rent now")});
    EXPECT_EQ(namesChanged, std::vector<int>{1});
    list.model.setRows({entry("Buy milk"), entry("Call the electrician"), entry("Pay rent now")});
    EXPECT_EQ(namesChanged, std::vector<int>{1});

    QAccessible::installUpdateHandler(before);
    platform->setActive(wasActive);
}
