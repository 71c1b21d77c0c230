/*
 * Writes PNG files into the build's artifacts folder, creating the folder as needed, either from a
 * widget grab or from an image the test drew.
 */
#include "support/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace {
QString artifactPath(const QString& name) {
    const QString dir = QStringLiteral(ORMIL_ARTIFACTS_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}
}  // namespace

QString testsupport::saveScreenshot(QWidget* widget, const QString& name) {
    // Polish, layout and pending events come first, so the grab shows the settled widget.
    widget->ensurePolished();
    if (QLayout* layout = widget->layout()) layout->activate();
    QApplication::processEvents();
    const QString path = artifactPath(name);
    widget->grab().save(path);
    return path;
}

QString testsupport::saveImage(const QImage& image, const QString& name) {
    const QString path = artifactPath(name);
    image.save(path);
    return path;
}
