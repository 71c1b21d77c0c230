// Selecting a row's text with the mouse, as in a label: where a position
// falls in a wrapped or shortened text, a drag, a double click, Ctrl+C,
// and what becomes of the selection when the rows change.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "support/ListProbe.h"
#include "support/TestSupport.h"
#include "ui/RecordList.h"

namespace {

const QString kToggle = QStringLiteral("toggle");

ListRow entryRow(const QString& text, bool selectable = true, int maxLines = 0) {
    ListRow row;
    ListPart caption = ListPart::caption(QStringLiteral("07.03.2026 09:05"));
    ListPart body = ListPart::label(text);
    body.fill = true;
    body.maxLines = maxLines;
    body.selectable = selectable;
    row.lines << ListLine{{caption}} << ListLine{{body}};
    row.clickAction = kToggle;
    return row;
}

// The placed text of row `row` (its second part) where the view shows it.
PlacedPart textOf(RecordListView& view, int row) {
    return view.placement(row).parts.at(1);
}

// The point just right of the gap before character `offset` (at the end
// of the text: just left of the gap after the last character).
QPoint pointBefore(const PlacedPart& text, int offset) {
    if (offset > 0 && offset == text.part.text.size()) {
        const QList<QRect> last = ListRows::rangeRects(text, offset - 1, offset);
        return last.isEmpty() ? QPoint() : QPoint(last.last().right(), last.last().center().y());
    }
    const QList<QRect> rects = ListRows::rangeRects(text, offset, offset + 1);
    return rects.isEmpty() ? QPoint() : QPoint(rects.first().left() + 1, rects.first().center().y());
}

struct List : listprobe::ShownList {
    explicit List(QList<ListRow> rows) : ShownList(std::move(rows), QSize(420, 320)) {}
    void send(QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }
    void drag(const QPoint& from, const QPoint& to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void click(const QPoint& at) {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
};

}  // namespace

// Positions are offsets into the text itself, whatever the wrapping: a
// point at a character's gap gives that character's offset back, on every
// line, across a line break and on a line shortened with a mark.
TEST(RecordListText, PositionsAndRangesAgreeOnWrappedAndShortenedTexts) {
    const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa");
    const QString broken = QStringLiteral("first line\nsecond line here\nthird");
    struct Case {
        const char* name;
        QString text;
        int width;
        int maxLines;
        QList<int> offsets;
    } cases[] = {
        {"one line", QStringLiteral("copied text"), 400, 0, {0, 3, 7, 10}},
        {"wrapped", words, 120, 0, {0, 6, 17, 31, 45, 56}},
        {"line breaks", broken, 400, 0, {0, 9, 11, 20, 28, 29}},
        {"shortened to two lines", words, 120, 2, {0, 6, 11, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List list({entryRow(c.text, true, c.maxLines)});
        list.view.resize(c.width + 2 * ListRows::listMargin + 2 * ListRows::cardPadding, 320);
        testsupport::processEvents();
        const PlacedPart text = textOf(list.view, 0);
        for (int offset : c.offsets) {
            SCOPED_TRACE(offset);
            const QPoint at = pointBefore(text, offset);
            ASSERT_FALSE(at.isNull());
            EXPECT_EQ(ListRows::textPosition(text, at), offset);
        }
    }
}

TEST(RecordListText, TheEndOfAShortenedTextReachesAllOfIt) {
    const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa");
    List list({entryRow(words, true, 1)});
    list.view.resize(220, 200);
    testsupport::processEvents();
    const PlacedPart text = textOf(list.view, 0);
    ASSERT_TRUE(text.elided);
    const QPoint pastMark(text.rect.right() + 40, text.rect.center().y());
    EXPECT_EQ(ListRows::textPosition(text, pastMark), words.size());
    EXPECT_EQ(ListRows::textPosition(text, text.rect.bottomLeft() + QPoint(0, 30)), words.size());
    EXPECT_EQ(ListRows::textPosition(text, text.rect.topLeft() - QPoint(0, 30)), 0);
}

TEST(RecordListText, AWordIsTheRunAroundThePosition) {
    const QString text = QStringLiteral("Привет, world—again 42");
    struct Case {
        int position;
        QString word;
    } cases[] = {{0, "Привет"}, {3, "Привет"}, {6, ","}, {9, "world"}, {12, "world"}, {21, "42"}};
    for (const Case& c : cases) {
        const auto [start, end] = ListRows::wordAt(text, c.position);
        EXPECT_EQ(text.mid(start, end - start), c.word) << c.position;
    }
    EXPECT_EQ(ListRows::wordAt(QString(), 3), std::make_pair(0, 0));
}

TEST(RecordListSelection, ADragOverATextSelectsItWithoutClickingTheRow) {
    List list({entryRow(QStringLiteral("Hello world, copied here")), entryRow("second")});
    QSignalSpy triggered(&list.view, &RecordListView::triggered);
    const PlacedPart text = textOf(list.view, 0);
    list.drag(pointBefore(text, 0), pointBefore(text, 11));
    EXPECT_EQ(list.view.selectedText(), "Hello world");
    EXPECT_EQ(list.view.selectedRow(), 0);
    EXPECT_EQ(triggered.count(), 0);

    // Ctrl+C copies the selection, not the row.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&list.view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Hello world");
    EXPECT_EQ(triggered.count(), 0);

    // Backwards from the end takes the range the other way.
    list.drag(pointBefore(text, 24), pointBefore(text, 13));
    EXPECT_EQ(list.view.selectedText(), "copied here");
}

TEST(RecordListSelection, AClickStillClicksTheRowAndDropsTheSelection) {
    List list({entryRow(QStringLiteral("Hello world"))});
    QSignalSpy triggered(&list.view, &RecordListView::triggered);
    const PlacedPart text = textOf(list.view, 0);
    list.drag(pointBefore(text, 0), pointBefore(text, 5));
    ASSERT_EQ(list.view.selectedText(), "Hello");
    list.click(pointBefore(text, 2));
    EXPECT_TRUE(list.view.selectedText().isEmpty());
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(1).toString(), kToggle);
}

TEST(RecordListSelection, ADoubleClickSelectsTheWord) {
    List list({entryRow(QStringLiteral("Hello wonderful world"))});
    const PlacedPart text = textOf(list.view, 0);
    QTest::mouseDClick(list.view.viewport(), Qt::LeftButton, {}, pointBefore(text, 9));
    EXPECT_EQ(list.view.selectedText(), "wonderful");
}

TEST(RecordListSelection, AnUnselectableTextIsNotSelected) {
    List list({entryRow(QStringLiteral("Hello world"), false)});
    const PlacedPart text = textOf(list.view, 0);
    list.drag(pointBefore(text, 0), pointBefore(text, 8));
    EXPECT_TRUE(list.view.selectedText().isEmpty());
}

TEST(RecordListSelection, TheSelectionLastsWhileItsRowShowsTheSameText) {
    List list({entryRow("zero"), entryRow(QStringLiteral("Hello world")), entryRow("two")});
    const PlacedPart text = textOf(list.view, 1);
    list.drag(pointBefore(text, 6), pointBefore(text, 11));
    ASSERT_EQ(list.view.selectedText(), "world");
    // The row expanded or shortened: the same text, the same selection.
    list.model.setRow(1, entryRow(QStringLiteral("Hello world"), true, 1));
    EXPECT_EQ(list.view.selectedText(), "world");
    // Another row changed: nothing to do with it.
    list.model.setRow(2, entryRow("changed"));
    EXPECT_EQ(list.view.selectedText(), "world");
    // Its text changed: the range means nothing any more.
    list.model.setRow(1, entryRow(QStringLiteral("Goodbye world")));
    EXPECT_TRUE(list.view.selectedText().isEmpty());
    // New rows: gone too.
    const PlacedPart again = textOf(list.view, 0);
    list.drag(pointBefore(again, 0), pointBefore(again, 4));
    ASSERT_EQ(list.view.selectedText(), "zero");
    list.model.setRows({entryRow("zero")});
    EXPECT_TRUE(list.view.selectedText().isEmpty());
}
