#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "mainwindow/MainWindowContext.h"
#include "core/AppState.h"
#include "fakes/FakeClock.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/SettingsStore.h"
#include "records/FileTranscriptionService.h"
#include "service/HttpClient.h"
#include "service/HttpServiceConfig.h"
#include "support/TestSupport.h"
#include "fakes/FakeClock.h"
#include "fakes/FakePasteboard.h"

// The services a main-window test needs, each its own instance in this
// test's private folder, and a context that points at them.
class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture()
        : appState(SettingsStore::shared(), [](const QString&) { return TokenReadResult{}; }) {
        context.settings = &SettingsStore::shared();
        context.appState = &appState;
        context.notifications = &NotificationCenter::shared();
        context.pasteboard = &pasteboard;
        context.clock = &clock;
        context.dictationHotkeyName = [this] { return hotkeyName; };
        context.fileTranscription = signedOutFileTranscription();
        // A page's link never reaches the desktop's browser from a test.
        context.openUrl = [](const QUrl&) { return true; };
    }

    // A file transcription service signed out: the Files page asks nothing
    // of the network. It lives as long as the process, as a request may
    // outlive the test.
    static FileTranscriptionService* signedOutFileTranscription() {
        static FileTranscriptionService* signedOut = [] {
            FileTranscriptionService::Collaborators c;
            c.http = &HttpClient::shared();
            c.apiBase = [] { return ServiceConfig::apiBase(); };
            c.accessToken = [] { return std::optional<QString>(); };
            c.refresh = [] {};
            return new FileTranscriptionService(std::move(c));
        }();
        return signedOut;
    }

    void setLanguage(const QString& code) { SettingsStore::shared().set("interfaceLanguage", code); }

    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(14, 30))};
    FakePasteboard pasteboard;
    AppState appState;
    QString hotkeyName = QStringLiteral("Right ⌥ Option");
    MainWindowContext context;
};
