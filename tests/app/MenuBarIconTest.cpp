#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/MenuBarIcon.h"
#include "support/Screenshots.h"

namespace {

TEST(MenuBarIcon, GradientSquareWithWhiteLettering) {
    const QImage image = MenuBarIcon::render();
    ASSERT_EQ(image.size(), QSize(36, 36));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    // Rounded corners stay see-through.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(35, 35)), 0);
    // The gradient runs from indigo at the top to violet at the bottom.
    const QColor top = image.pixelColor(3, 3), bottom = image.pixelColor(3, 32);
    EXPECT_NEAR(top.red(), 99, 12);
    EXPECT_NEAR(top.blue(), 241, 12);
    EXPECT_NEAR(bottom.red(), 168, 12);
    EXPECT_NEAR(bottom.blue(), 247, 12);
    EXPECT_GT(bottom.red(), top.red());
    // "Z7" in white: each letter in its half of the square, on the gradient
    // between them and around them.
    const auto whiteIn = [&](int left, int right) {
        int white = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = left; x < right; ++x)
                if (image.pixelColor(x, y).lightness() > 230) ++white;
        return white;
    };
    EXPECT_GT(whiteIn(0, 18), 20) << "the Z is missing";
    EXPECT_GT(whiteIn(18, 36), 20) << "the 7 is missing";
    for (int y = 0; y < 36; ++y) {
        EXPECT_LT(image.pixelColor(18, y).lightness(), 200) << "the letters touch at row " << y;
        EXPECT_LT(image.pixelColor(y, 4).lightness(), 200) << "lettering above the letters";
        EXPECT_LT(image.pixelColor(y, 31).lightness(), 200) << "lettering below the letters";
    }
    EXPECT_FALSE(MenuBarIcon::make().isNull());
}

// The lettering is "Z7" as white heavy 9-point text, its line box centred on
// the square and lowered by half a point: painting that text over the icon
// lights no pixel, and no white pixel of the icon lies off the text.
TEST(MenuBarIcon, LetteringIsTheHeavyNinePointText) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    font.setWeight(QFont::ExtraBold);
    if (QFontInfo(font).family() != QLatin1String("DejaVu Sans"))
        GTEST_SKIP() << "the interface font (fonts-dejavu-core) is not installed";
    const QFontMetricsF metrics(font);
    const qreal top = (18 - metrics.height()) / 2 + 0.5;
    QPainterPath text;
    text.addText(
        QPointF((18 - metrics.horizontalAdvance(QStringLiteral("Z7"))) / 2, top + metrics.ascent()),
        font, QStringLiteral("Z7"));

    const QImage icon = MenuBarIcon::render();
    QImage overpainted = icon;
    {
        QPainter p(&overpainted);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(text, Qt::white);
    }
    int missing = 0, extra = 0;
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 36; ++x) {
            if (overpainted.pixelColor(x, y).lightness() - icon.pixelColor(x, y).lightness() > 40)
                ++missing;
            // A white pixel is on the text when part of it is.
            bool onText = false;
            for (const QPointF corner :
                 {QPointF(0.1, 0.1), QPointF(0.9, 0.1), QPointF(0.1, 0.9), QPointF(0.9, 0.9)})
                onText |= text.contains((QPointF(x, y) + corner) / 2);
            if (icon.pixelColor(x, y).lightness() > 230 && !onText) ++extra;
        }
    }
    // To look at: the icon, and the text painted over it, each pixel eight times
    // as big.
    QImage pair(2 * 36 + 4, 36, QImage::Format_ARGB32);
    pair.fill(Qt::white);
    {
        QPainter p(&pair);
        p.drawImage(QRect(0, 0, 36, 36), icon);
        p.drawImage(QRect(40, 0, 36, 36), overpainted);
    }
    testsupport::saveImage(pair.scaled(pair.size() * 8), QStringLiteral("tray-icon-and-text"));
    EXPECT_LE(missing, 2) << "pixels of the text the icon leaves out";
    EXPECT_EQ(extra, 0) << "white pixels of the icon off the text";
}

}  // namespace
