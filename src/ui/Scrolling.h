#pragma once

class QScrollArea;
class QWidget;

namespace Scrolling {
// A frameless scroll area that resizes its content to its width. The area
// itself is no stop for Tab: the keyboard goes to the controls inside (which
// it scrolls into view), and a screen reader meets no unnamed pane between
// them.
QScrollArea* area(QWidget* parent, QWidget* content = nullptr);
}  // namespace Scrolling
