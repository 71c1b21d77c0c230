#pragma once

class QApplication;
class SingleInstance;

// The one place that picks the Linux implementations of the platform layer,
// connects the services to each other and runs the application.
namespace AppServices {
// The application's version ("?" is shown where it is missing).
const char* version();
// Single instance (on the launch's `instance`, made before the application
// object), wiring, launch sequence and event loop; the exit status.
// `issuedAtMs`: when this launch started, on the steady clock: the moment of
// the dictation command it carries.
int run(QApplication& app, SingleInstance& instance, long long issuedAtMs);
}  // namespace AppServices
