#include "ui/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "ui/Colors.h"

namespace {
// Paints the control as it paints itself, then the ring over it while it has
// the focus. A filter rather than a widget on top: the ring is no object a
// screen reader would meet.
class Ring : public QObject {
public:
    explicit Ring(QWidget* control) : QObject(control) {
        setObjectName(QStringLiteral("focusRing"));
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_painting) return false;
        auto* control = static_cast<QWidget*>(watched);
        m_painting = true;
        static_cast<QObject*>(control)->event(event);
        m_painting = false;
        if (control->hasFocus()) {
            QPainter p(control);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(control->rect()).adjusted(1, 1, -1, -1), 4, 4);
            p.setPen(QPen(Colors::accent(control->palette()), 2));
            p.drawPath(path);
        }
        return true;
    }

private:
    bool m_painting = false;
};
}  // namespace

void FocusRing::attach(QWidget* widget) {
    if (!widget->findChild<QObject*>(QStringLiteral("focusRing"), Qt::FindDirectChildrenOnly))
        new Ring(widget);
}
