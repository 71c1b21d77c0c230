/*
 * Builds the application's fonts by scaling the application font for each text style. A style's
 * design size is divided by the 13-point design body and multiplied by the real body size. font,
 * systemFont and monospaced share this scaling through scaled(), and pixels applies the same ratio
 * to the body's pixel size.
 */
#include "ui/Typography.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <cmath>

namespace {

constexpr double kDesignBody = 13.0;

double designSize(TextStyle style) {
    switch (style) {
        case TextStyle::LargeTitle: return 26;
        case TextStyle::Title: return 22;
        case TextStyle::Title2: return 17;
        case TextStyle::Title3: return 15;
        case TextStyle::Headline: return 13;
        case TextStyle::Subheadline: return 11;
        case TextStyle::Body: return 13;
        case TextStyle::Callout: return 12;
        case TextStyle::Footnote: return 10;
        case TextStyle::Caption: return 10;
        case TextStyle::Caption2: return 10;
    }
    // This line is reached only for a value outside the listed enumerators, which falls back to
    // body size.
    return kDesignBody;
}

QFont scaled(QFont base, double designPoints) {
    // A font set in pixels reports a point size of -1, so 10 points is assumed then. With a
    // 15-point application font, Title (22) becomes 15 × 22 / 13 ≈ 25.4. No style goes below 6
    // points.
    const double basePoints = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    base.setPointSizeF(std::max(6.0, basePoints * designPoints / kDesignBody));
    return base;
}

}  // namespace

QFont Typography::font(TextStyle style) {
    return font(style, style == TextStyle::Headline ? QFont::DemiBold : QFont::Normal);
}

QFont Typography::font(TextStyle style, QFont::Weight weight) {
    QFont f = scaled(QApplication::font(), designSize(style));
    f.setWeight(weight);
    return f;
}

QFont Typography::systemFont(double designPoints, QFont::Weight weight) {
    QFont f = scaled(QApplication::font(), designPoints);
    f.setWeight(weight);
    return f;
}

QFont Typography::monospaced(TextStyle style) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Only the size follows the style; the family and weight stay those of the system's fixed
    // font.
    f.setPointSizeF(font(style).pointSizeF());
    return f;
}

int Typography::pixels(double designPoints) {
    const QFontInfo body(QApplication::font());
    // With a 16-pixel body, a design size of 20 gives 16 × 20 / 13 ≈ 24.6, which rounds to 25.
    return int(std::lround(body.pixelSize() * designPoints / kDesignBody));
}

int Typography::widestWord(const QFontMetrics& metrics, const QString& text) {
    // The pattern is static so it is compiled only once. A run of white space counts as a single
    // break, and SkipEmptyParts drops leading and trailing space, so a text of only spaces gives
    // 0.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    int widest = 0;
    for (const QString& word : text.split(space, Qt::SkipEmptyParts))
        widest = qMax(widest, metrics.horizontalAdvance(word));
    return widest;
}
