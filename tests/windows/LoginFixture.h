/*
 * Builds a LoginViewModel whose account calls go to the AuthTestFixture's auth session and whose
 * link openings are only recorded, so a test can count what the model asked for. collaborators()
 * wires each callback to the fixture's service or counters, and makeModel() hands that set to a
 * new model together with a callback that counts dismissals. A test sets hasTelegram and
 * telegramOpens before an action to choose what the link side answers.
 */
#pragma once

#include <QList>
#include <QUrl>
#include <atomic>
#include <memory>

#include "service/AuthTestFixture.h"
#include "windows/LoginViewModel.h"

// A sign-in model against its own stand-in: the real account session, a
// counted pull, recorded link openings.
struct LoginFixture {
    AuthTestFixture fx;
    // Atomic, and tests read it with load(), some of them inside waitUntil.
    std::atomic<int> pulls{0};
    int dismissals = 0;
    QList<QUrl> opened;
    bool hasTelegram = false;
    bool telegramOpens = true;

    // The account session and the link openings the model is handed.
    struct Collaborators {
        LoginViewModel::Account account;
        LoginViewModel::Links links;
    };
    Collaborators collaborators() {
        Collaborators c;
        LoginViewModel::Account& a = c.account;
        a.login = [this](const QString& e, const QString& p) { fx.auth->login(e, p); };
        a.registerAccount = [this](const QString& e, const QString& p, const QString& n) {
            return fx.auth->registerAccount(e, p, n);
        };
        a.resendVerification = [this](const QString& e) { return fx.auth->resendVerification(e); };
        a.requestPasswordReset = [this](const QString& e) {
            return fx.auth->requestPasswordReset(e);
        };
        a.loadUsageStats = [this] { fx.auth->loadUsageStats(); };
        a.pullAll = [this] { ++pulls; };
        c.links.hasTelegramHandler = [this] { return hasTelegram; };
        c.links.openUrl = [this](const QUrl& url) {
            opened << url;
            return url.scheme() == "https" || telegramOpens;
        };
        return c;
    }
    LoginViewModel* makeModel() {
        const Collaborators c = collaborators();
        // The caller owns the returned model.
        return new LoginViewModel(c.account, c.links, [this] { ++dismissals; });
    }
};
