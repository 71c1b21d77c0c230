#pragma once

#include <QAbstractButton>

// An on/off switch with an optional label on its leading side (the design's
// toggles). Checkable; toggled(bool) reports a change. Space toggles it.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);
    explicit Switch(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF trackRect() const;
    // Where the label goes in a switch `width` wide (unbounded below).
    QRect textRect(int width) const;
};
