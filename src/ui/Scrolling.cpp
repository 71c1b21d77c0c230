/*
 * Creates and configures a QScrollArea, optionally placing content in it; a given parent owns the
 * returned area.
 */
#include "ui/Scrolling.h"

#include <QScrollArea>

namespace Scrolling {
QScrollArea* area(QWidget* parent, QWidget* content) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    if (content) area->setWidget(content);
    return area;
}
}  // namespace Scrolling
