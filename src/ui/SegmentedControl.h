#pragma once

#include <QStringList>
#include <QWidget>

// A row of mutually exclusive segments (the design's segmented pickers).
// Click or the arrow keys choose; currentIndexChanged follows a change made
// by the user or by setCurrentIndex(). Segments share the width equally
// while every title fits; when it is short, each takes what its title needs
// and titles wrap at their spaces rather than being cut. To a screen reader
// it is a group of radio buttons (one stop for Tab, the arrows choose), named
// by setAccessibleName() or by the label whose buddy it is.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget* parent = nullptr);
    explicit SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

    void setTitles(const QStringList& titles);
    QStringList titles() const { return m_titles; }
    int count() const { return int(m_titles.size()); }
    int currentIndex() const { return m_current; }
    // -1: no segment is marked.
    void setCurrentIndex(int index);
    // The segment under a point (-1 outside every segment).
    int indexAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Where segment `index` lies, and whether its whole title shows there.
    QRectF segmentRect(int index) const;
    bool titleFits(int index) const;

signals:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<double> segmentWidths(double inner) const;
    int titleFlags() const;
    void choose(int index);

    QStringList m_titles;
    int m_current = -1;
};
