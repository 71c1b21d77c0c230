#pragma once

class QWidget;

// A ring in the accent colour drawn over `widget` while it has the keyboard
// focus, for controls whose look the desktop's style leaves unchanged by the
// focus: a default push button (drawn as focused all the time) and a flat
// one (drawn without a frame at all).
namespace FocusRing {
void attach(QWidget* widget);
}  // namespace FocusRing
