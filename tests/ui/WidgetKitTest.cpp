/*
 * Exercises the widget kit one piece at a time: grapheme counting and cutting, icon rendering, the
 * search field's clear button and focus frame, the segmented control's choice by click and by key,
 * and the switch's toggling and focus ring. Most tests drive a widget with QTest clicks and keys
 * and check its state or the signals a QSignalSpy caught. The focus tests read pixels, either from
 * a fresh grab of the widget or from the screen, to see what is actually painted. A last test
 * assembles the kit in one window and saves a screenshot of it.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "support/Screenshots.h"
#include "support/TestSupport.h"
#include "ui/Badge.h"
#include "ui/BusySpinner.h"
#include "ui/Card.h"
#include "ui/Colors.h"
#include "ui/EmptyState.h"
#include "ui/Graphemes.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/SearchField.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"

TEST(Graphemes, CountsAndCutsWhatAUserSeesAsOneCharacter) {
    const QString thumb = QStringLiteral("👍🏽");             // emoji + skin tone
    const QString accented = QStringLiteral("e\u0301");           // e + combining acute
    const QString flag = QStringLiteral("🇷🇺");                    // two regional indicators
    const QString family = QStringLiteral("👨‍👩‍👧");  // joined by ZWJ
    struct Case {
        QString text;
        int count;
        int n;
        QString left;
    } cases[] = {
        {"", 0, 3, ""},
        {"abc", 3, 2, "ab"},
        {"abc", 3, 5, "abc"},
        {"abc", 3, 0, ""},
        {"a" + thumb + "b", 3, 2, "a" + thumb},
        {accented + accented, 2, 1, accented},
        {flag + flag, 2, 1, flag},
        {family + "x", 2, 1, family},
        {"Привет", 6, 3, "При"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Graphemes::count(c.text), c.count) << c.text.toStdString();
        EXPECT_EQ(Graphemes::left(c.text, c.n), c.left) << c.text.toStdString();
    }
}

TEST(Icons, KnockOutsBecomeHolesAndMarksTakeTheColour) {
    const QColor red(255, 0, 0);
    // At 48 pixels, (24,24) is the centre of the cross and (24,8) lies on the disc above it, clear
    // of the cross's arms.
    const QImage img = Icons::pixmap("xmark.circle.fill", 48, red).toImage();
    ASSERT_FALSE(img.isNull());
    // The centre of the cross is cut out of the disc; the disc beside it is red.
    EXPECT_LT(qAlpha(img.pixel(24, 24)), 60);
    const QRgb disc = img.pixel(24, 8);
    EXPECT_GT(qAlpha(disc), 200);
    EXPECT_GT(qRed(disc), 200);
    EXPECT_LT(qGreen(disc), 40);
    // An unknown name yields a null pixmap rather than a blank one.
    EXPECT_TRUE(Icons::pixmap("no.such.symbol", 16, red).isNull());
}

TEST(Icons, EverySymbolRenders) {
    const QStringList names = Icons::names();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const QImage img = Icons::pixmap(name, 24, Qt::black).toImage();
        bool inked = false;
        // The scan stops at the first pixel with any alpha; an icon passes on one inked pixel
        // anywhere.
        for (int y = 0; y < img.height() && !inked; ++y)
            for (int x = 0; x < img.width() && !inked; ++x) inked = qAlpha(img.pixel(x, y)) > 0;
        EXPECT_TRUE(inked) << name.toStdString();
    }
}

TEST(SearchField, ClearButtonOnlyWithTextAndClearingReportsTheEmptyText) {
    SearchField field;
    EXPECT_EQ(field.clearButton()->accessibleName(), "Clear");
    field.show();
    QSignalSpy changes(&field, &SearchField::textChanged);
    EXPECT_FALSE(field.clearButton()->isVisible());
    QTest::keyClicks(field.lineEdit(), "ab");
    // Each typed character emits textChanged once, so two keys give two signals.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(field.clearButton()->isVisible());
    field.setText("ab");  // same text: no signal
    EXPECT_EQ(changes.count(), 2);
    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    EXPECT_EQ(field.text(), "");
    // The click on the clear button adds the third signal, and it carries the empty text.
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(changes.last().at(0).toString(), "");
    EXPECT_FALSE(field.clearButton()->isVisible());
}

// The frame of a search field is its focus mark: what the window shows of
// it (not a fresh paint) follows the focus as Tab brings it in and takes it
// away, also after typing and clearing.
TEST(SearchField, TheShownFrameFollowsTheFocus) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton("Before", &window);
    auto* field = new SearchField(&window);
    field->setPlaceholderText("Search");
    auto* after = new QPushButton("After", &window);
    for (QWidget* w : std::initializer_list<QWidget*>{before, field, after}) column->addWidget(w);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return before->hasFocus(); }));

    // The middle of the frame's top edge, as shown and as painted now.
    const QPoint edge(field->width() / 2, 0);
    // Reads the pixel from the window as the screen shows it, so a widget that painted a new frame
    // but was not put on screen still shows the old one here.
    const auto shown = [&] {
        const QPoint at = field->mapTo(&window, edge);
        return window.screen()->grabWindow(window.winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    };
    // Renders the field afresh for comparison; this says what the frame should look like now.
    const auto painted = [&] { return field->grab(QRect(edge, QSize(1, 1))).toImage().pixelColor(0, 0); };
    const auto same = [](const QColor& a, const QColor& b) {
        // Colours count as the same when their channel differences sum under 12, room for small
        // rounding between a grab and the screen.
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 12;
    };
    const QColor unfocused = painted();
    // The ASSERT inside this lambda returns only from the lambda, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    const auto tab = [&](QWidget* to) {
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        ASSERT_TRUE(testsupport::waitUntil([&] { return to->hasFocus(); }));
    };

    // Tab gives the focus to the inner line edit, not to the SearchField itself.
    ASSERT_NO_FATAL_FAILURE(tab(field->lineEdit()));
    const QColor focused = painted();
    ASSERT_FALSE(same(focused, unfocused)) << "the focus changes nothing of the frame";
    EXPECT_TRUE(testsupport::waitUntil([&] { return same(shown(), focused); }))
        << "Tab in: the frame shown is " << shown().name().toStdString();
    testsupport::saveImage(window.screen()->grabWindow(window.winId()).toImage(),
                           "search-field-tabbed-in");
    // Typing and clearing before leaving checks the frame still loses its focus colour after the
    // text changed.
    QTest::keyClicks(field->lineEdit(), "ab");
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    ASSERT_EQ(field->text(), "");
    ASSERT_NO_FATAL_FAILURE(tab(after));
    EXPECT_TRUE(same(painted(), unfocused));
    EXPECT_TRUE(testsupport::waitUntil([&] { return same(shown(), unfocused); }))
        << "Tab out: the frame shown is " << shown().name().toStdString();
    testsupport::saveImage(window.screen()->grabWindow(window.winId()).toImage(),
                           "search-field-tabbed-out");
}

TEST(SegmentedControl, ClicksAndArrowKeysChooseOneSegment) {
    SegmentedControl control({"One", "Two", "Three"});
    control.resize(300, 28);
    control.show();
    QSignalSpy spy(&control, &SegmentedControl::currentIndexChanged);
    EXPECT_EQ(control.currentIndex(), 0);
    // The test expects x=250 in a 300-pixel-wide control of three titles to fall on the last
    // segment.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(250, 14));
    EXPECT_EQ(control.currentIndex(), 2);
    QTest::keyClick(&control, Qt::Key_Right);  // already the last
    EXPECT_EQ(control.currentIndex(), 2);
    QTest::keyClick(&control, Qt::Key_Left);
    EXPECT_EQ(control.currentIndex(), 1);
    control.setCurrentIndex(1);  // unchanged: no signal
    control.setCurrentIndex(7);  // out of range: ignored
    // Only the click and the Left key changed the choice; Right at the end, the unchanged index
    // and the out-of-range index emit nothing.
    EXPECT_EQ(spy.count(), 2);
    control.setTitles({"Only"});
    // One title leaves index 1 out of range, and the choice is expected to come back to the first
    // segment.
    EXPECT_EQ(control.currentIndex(), 0);
}

// The keys of a radio group, from the middle segment, in both directions
// of writing: Left goes towards the first segment on the screen.
TEST(SegmentedControl, KeysMoveTheChoiceAsInARadioGroup) {
    const struct {
        Qt::Key key;
        Qt::LayoutDirection direction;
        int from;
        int chosen;
    } cases[] = {
        {Qt::Key_Left, Qt::LeftToRight, 1, 0}, {Qt::Key_Right, Qt::LeftToRight, 1, 2},
        {Qt::Key_Left, Qt::RightToLeft, 1, 2}, {Qt::Key_Right, Qt::RightToLeft, 1, 0},
        {Qt::Key_Up, Qt::RightToLeft, 1, 0},   {Qt::Key_Down, Qt::RightToLeft, 1, 2},
        {Qt::Key_Home, Qt::LeftToRight, 2, 0}, {Qt::Key_End, Qt::LeftToRight, 0, 2},
        {Qt::Key_Up, Qt::LeftToRight, 0, 0},   {Qt::Key_Down, Qt::LeftToRight, 2, 2},
        {Qt::Key_Tab, Qt::LeftToRight, 1, 1},
    };
    // A fresh control per case keeps one key's result from carrying into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        SegmentedControl control({"One", "Two", "Three"});
        control.setLayoutDirection(c.direction);
        control.setCurrentIndex(c.from);
        QTest::keyClick(&control, c.key);
        EXPECT_EQ(control.currentIndex(), c.chosen)
            << (c.direction == Qt::RightToLeft ? "rtl" : "ltr");
    }
}

TEST(Switch, ClickAndSpaceToggle) {
    Switch sw("Launch at login");
    sw.show();
    QSignalSpy spy(&sw, &Switch::toggled);
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_TRUE(sw.isChecked());
    sw.setFocus();
    QTest::keyClick(&sw, Qt::Key_Space);
    // Space toggles back off; a click and a key make two toggled signals.
    EXPECT_FALSE(sw.isChecked());
    EXPECT_EQ(spy.count(), 2);
}

// A switch that is on fills its track with the accent colour, the colour of
// the focus ring: the ring stands apart, with the window's colour between
// it and the track, so the focus shows on it too.
TEST(Switch, FocusRingStandsApartFromTheTrack) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* sw = new Switch(&window);
    // The second switch exists only to take the focus away, so the first can be seen both
    // unfocused and focused.
    auto* other = new Switch(&window);
    column->addWidget(sw);
    column->addWidget(other);
    sw->setChecked(true);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Down a column through the track's left part (the knob is at the right),
    // from the top to the middle: the runs of accent met, apart from the
    // antialiased pixels between them.
    const auto accentRuns = [&] {
        const QImage image = sw->grab().toImage();
        const QColor accent = Colors::accent(sw->palette());
        const QColor window = sw->palette().color(QPalette::Window);
        const auto distance = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) +
                   qAbs(a.blue() - b.blue());
        };
        // The column sits 28 device-independent pixels from the right edge, scaled by the device
        // pixel ratio so it lands in the same place on high-density screens.
        const int x = image.width() - int(28 * image.devicePixelRatio());
        int runs = 0;
        bool inAccent = false;
        for (int y = 0; y <= image.height() / 2; ++y) {
            const QColor c = image.pixelColor(x, y);
            // A pixel near the accent opens a run only when no run is open; antialiased pixels,
            // near neither colour, leave the state as it is.
            if (distance(c, accent) < 100 && !inAccent) {
                ++runs;
                inAccent = true;
            } else if (distance(c, window) < 40) {
                inAccent = false;
            }
        }
        return runs;
    };
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());
    // Unfocused, the column crosses the window and then the track: one run.
    EXPECT_EQ(accentRuns(), 1) << "the track alone";
    sw->setFocus();
    ASSERT_TRUE(sw->hasFocus());
    // Focused, it crosses ring, window gap and track: two runs, which would merge into one if the
    // ring touched the track.
    EXPECT_EQ(accentRuns(), 2) << "the ring, then the track";
}

TEST(WidgetKit, Screenshot) {
    QWidget w;
    w.resize(420, 420);
    auto* column = new QVBoxLayout(&w);
    auto* card = new Card(&w);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->addWidget(Labels::create("Card title", TextStyle::Headline, card));
    cardRow->addWidget(new Badge("Free", card));
    auto* spinner = new BusySpinner(20, card);
    cardRow->addWidget(spinner);
    column->addWidget(card);
    auto* search = new SearchField(&w);
    search->setPlaceholderText("Search transcriptions...");
    search->setText("hello");
    column->addWidget(search);
    column->addWidget(new SegmentedControl({"Keyboard", "Voice"}, &w));
    auto* on = new Switch("Sound feedback", &w);
    on->setChecked(true);
    column->addWidget(on);
    column->addWidget(new Switch("Hide when idle", &w));
    column->addWidget(new EmptyState("mic.slash", "No recordings yet", "Hold key to start", &w));
    w.show();
    const QString path = testsupport::saveScreenshot(&w, "ui-widget-kit");
    // The saved file must load as an image, so a failed write or empty grab fails the test.
    EXPECT_FALSE(QImage(path).isNull());
}
