#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, a service manager's stop,
// Ctrl+C) as a Qt signal on the main thread, so that they end the
// application the way its Quit does instead of cutting it off. The handler
// only writes the signal's number into a pipe, which is all a handler may
// safely do; the main thread reads it. A second termination signal, of any
// of the three kinds, ends the process at once, should the quit take too long.
//
// One instance at a time; its destructor restores the default handling.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // "SIGTERM", "SIGINT", "SIGHUP" (for the log).
    static QString name(int signal);

signals:
    void received(int signal);

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
