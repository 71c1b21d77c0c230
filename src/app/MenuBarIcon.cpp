#include "app/MenuBarIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <iterator>

QColor MenuBarIcon::gradientTop() {
    return QColor(99, 102, 241);
}

QColor MenuBarIcon::gradientBottom() {
    return QColor(168, 85, 247);
}

QImage MenuBarIcon::render() {
    QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0.5, 0.5, 17, 17);
    QLinearGradient gradient(square.topLeft(), square.bottomLeft());
    gradient.setColorAt(0, gradientTop());
    gradient.setColorAt(1, gradientBottom());
    QPainterPath path;
    path.addRoundedRect(square, 4.5, 4.5);
    p.fillPath(path, gradient);

    // "Z7" as heavy 9-point text of the interface font (DejaVu Sans), its
    // line box centred and lowered by half a point: the two glyphs' outlines
    // at that place, points on the 18-point square. Outlines rather than text:
    // text needs the font database (fontconfig, FreeType and the font file,
    // about 1.7 MB resident for the life of the process, and their set-up
    // before the icon can dock), which an idle tray app otherwise never opens.
    static constexpr QPointF kZ[] = {
        {3.109, 6.047},  {8.625, 6.047},  {8.625, 7.078},  {5.109, 11.328}, {8.734, 11.328},
        {8.734, 12.609}, {3.016, 12.609}, {3.016, 11.578}, {6.531, 7.328},  {3.109, 7.328}};
    static constexpr QPointF kSeven[] = {{9.734, 6.047},   {14.672, 6.047},  {14.672, 7.000},
                                         {12.109, 12.609}, {10.469, 12.609}, {12.891, 7.297},
                                         {9.734, 7.297}};
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(kZ, int(std::size(kZ)));
    p.drawPolygon(kSeven, int(std::size(kSeven)));
    p.end();
    return image;
}

QIcon MenuBarIcon::make() {
    // Never destroyed: a pixmap must not outlive the application object.
    static QIcon* cached = nullptr;
    if (cached) return *cached;
    const QImage image = render();
    if (image.isNull()) {
        // Not kept: the next call tries to draw again.
        return QIcon::fromTheme(QStringLiteral("audio-input-microphone"));
    }
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image));
    cached = new QIcon(icon);
    return icon;
}
