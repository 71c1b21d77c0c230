/*
 * Maps the design's colour roles onto palette entries and fixed opaque RGB values, with alpha
 * scaling and premultiplied blending built on top.
 */
#include "ui/Colors.h"

#include <algorithm>

QColor Colors::secondary(const QPalette& palette) {
    return withOpacity(palette.color(QPalette::WindowText), 0.55);
}

QColor Colors::accent(const QPalette& palette) { return palette.color(QPalette::Highlight); }

QColor Colors::separator(const QPalette& palette) {
    return withOpacity(palette.color(QPalette::WindowText), 0.15);
}

QColor Colors::controlBackground(const QPalette& palette) {
    return palette.color(QPalette::Base);
}

QColor Colors::windowBackground(const QPalette& palette) {
    return palette.color(QPalette::Window);
}

QColor Colors::blue() { return QColor(0, 122, 255); }
QColor Colors::red() { return QColor(255, 59, 48); }
QColor Colors::orange() { return QColor(255, 149, 0); }
QColor Colors::green() { return QColor(52, 199, 89); }
QColor Colors::violet() { return QColor(139, 92, 246); }
QColor Colors::grey() { return QColor(142, 142, 147); }

// Scales the existing alpha: a colour at alpha 0.5 given 0.55 ends at 0.275.
QColor Colors::withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

bool Colors::isDark(const QPalette& palette) {
    // Compares the background with the text, not with a fixed threshold.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QColor Colors::mix(const QColor& from, const QColor& to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const double a = from.alphaF() + (to.alphaF() - from.alphaF()) * t;
    // Both ends fully transparent: this also keeps `a` from being a zero divisor below.
    if (a <= 0) return Qt::transparent;
    // Premultiplied, so that a see-through end lends no colour of its own.
    const auto channel = [&](float f, float g) {
        // Opaque red to fully transparent at t 0.5: a is 0.5, red is (1 + (0 - 1) * 0.5) / 0.5 =
        // 1, so the result stays red at half alpha instead of darkening.
        return (f * from.alphaF() + (g * to.alphaF() - f * from.alphaF()) * t) / a;
    };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())),
                            float(channel(from.greenF(), to.greenF())),
                            float(channel(from.blueF(), to.blueF())), float(a));
}
