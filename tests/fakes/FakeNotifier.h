#pragma once

#include <vector>

#include "platform/Notifier.h"

class FakeNotifier : public Notifier {
public:
    struct Notice {
        QString title, body;
    };
    void notify(const QString& title, const QString& body) override {
        notices.push_back({title, body});
    }
    std::vector<Notice> notices;

    // One for the tests that do not look at what is told.
    static FakeNotifier& unheard() {
        static FakeNotifier notifier;
        return notifier;
    }
};
