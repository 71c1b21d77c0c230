/*
 * Holds the sign-in window's state: the field texts, the active tab, the current screen, the
 * loading flag and the error or success message. changed() announces every change to it. Each
 * action checks its can… guard, copies the collaborators and field texts, and hands a request to
 * start(). start() runs the request through runAsync and, back on this object, clears loading and
 * either stores the error text or runs the action's success step. dismiss calls the window's
 * callback at most once, whether a sign-in or skip reaches it.
 */
#include "windows/LoginViewModel.h"

#include <QPointer>
#include <exception>

#include "platform/Required.h"
#include "platform/Threading.h"
#include "service/AuthError.h"
#include "service/HttpClient.h"
#include "ui/Graphemes.h"

namespace {

// The text a failed request shows: the account error's own description
// (the server's message, or "Server error (N)"), the transport's sentence.
QString userDescription(const std::exception& error) {
    if (auto* auth = dynamic_cast<const AuthError*>(&error)) return auth->errorDescription();
    if (auto* http = dynamic_cast<const HttpError*>(&error)) return http->description();
    return QString::fromUtf8(error.what());
}

constexpr int kMinimumPasswordLength = 6;

}  // namespace

// The URL is built on first use and returned by reference; the same holds for the web link below.
const QUrl& LoginViewModel::telegramAppLink() {
    static const QUrl url(QStringLiteral("tg://resolve?domain=dire_z7udu&start=ormil"));
    return url;
}

const QUrl& LoginViewModel::telegramWebLink() {
    static const QUrl url(QStringLiteral("https://t.me/dire_z7udu?start=ormil"));
    return url;
}

LoginViewModel::LoginViewModel(Account account, Links links, std::function<void()> onDismiss,
                               QObject* parent)
    : QObject(parent),
      m_account(std::move(account)),
      m_links(std::move(links)),
      m_onDismiss(std::move(onDismiss)) {
    // Every Account and Links callback that this class calls is listed here, each one after its
    // name.
    requireCollaborators("LoginViewModel", "login", m_account.login, "registerAccount",
                         m_account.registerAccount, "resendVerification",
                         m_account.resendVerification, "requestPasswordReset",
                         m_account.requestPasswordReset, "loadUsageStats",
                         m_account.loadUsageStats, "pullAll", m_account.pullAll,
                         "hasTelegramHandler", m_links.hasTelegramHandler, "openUrl",
                         m_links.openUrl);
}

void LoginViewModel::setText(QString& field, const QString& text) {
    // Equal text changes nothing and emits nothing, so a view that writes its fields back on each
    // changed() does not start a loop.
    if (field == text) return;
    field = text;
    emit changed();
}

void LoginViewModel::setActiveTab(AuthTab tab) {
    if (tab == m_activeTab) return;
    m_activeTab = tab;
    // Switching tabs clears both messages, so an outcome from one form does not show on the other.
    clearMessages();
    emit changed();
}

void LoginViewModel::setLoginEmail(const QString& text) {
    setText(m_loginEmail, text);
}
void LoginViewModel::setLoginPassword(const QString& text) {
    setText(m_loginPassword, text);
}
void LoginViewModel::setRegisterEmail(const QString& text) {
    setText(m_registerEmail, text);
}
void LoginViewModel::setRegisterPassword(const QString& text) {
    setText(m_registerPassword, text);
}
void LoginViewModel::setRegisterName(const QString& text) {
    setText(m_registerName, text);
}
void LoginViewModel::setResetEmail(const QString& text) {
    setText(m_resetEmail, text);
}

bool LoginViewModel::canLogin() const {
    return !m_loginEmail.isEmpty() && !m_loginPassword.isEmpty() && !m_isLoading;
}

bool LoginViewModel::canRegister() const {
    // The password is counted in graphemes, so 6 means six visible characters; an emoji made of
    // several code points counts as one.
    return !m_registerEmail.isEmpty() &&
           Graphemes::count(m_registerPassword) >= kMinimumPasswordLength && !m_isLoading;
}

bool LoginViewModel::canRequestReset() const {
    return !m_resetEmail.isEmpty() && !m_isLoading;
}

void LoginViewModel::clearMessages() {
    m_errorMessage.reset();
    m_successMessage.reset();
}

void LoginViewModel::start(std::function<void()> request, std::function<void()> onSuccess) {
    // Loading is set before the request runs, which makes every can… guard false until the outcome
    // arrives.
    m_isLoading = true;
    emit changed();
    auto work = [request = std::move(request)] {
        std::optional<QString> error;
        try {
            request();
        } catch (const std::exception& e) {
            // The exception is turned into text on the worker side, since only the optional
            // QString is passed back.
            error = userDescription(e);
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        return error;
    };
    // The window may be gone by now (the user skipped): then the outcome
    // has nowhere to go.
    QPointer<LoginViewModel> self(this);
    runAsync(this, std::move(work),
             [self, onSuccess = std::move(onSuccess)](std::optional<QString> error) {
                 self->m_isLoading = false;
                 if (error)
                     self->m_errorMessage = error;
                 else
                     onSuccess();  // may close the window and delete this object
                 // self is checked again because onSuccess may have destroyed this object.
                 if (self) emit self->changed();
             });
}

void LoginViewModel::login() {
    if (!canLogin()) return;
    clearMessages();
    // The account and the fields are copied into the request, so the worker never reads members
    // that the UI may change meanwhile.
    const Account account = m_account;
    const QString email = m_loginEmail;
    const QString password = m_loginPassword;
    start(
        [account, email, password] {
            account.login(email, password);
            // A failure to load the usage figures does not fail the sign-in; only login() throwing
            // does.
            try {
                if (account.loadUsageStats) account.loadUsageStats();
            } catch (...) {
                // The figures come with the pull or the next refresh.
            }
            // Runs even when the window went away meanwhile.
            if (account.pullAll) account.pullAll();
        },
        [this] { dismiss(); });
}

void LoginViewModel::registerAccount() {
    if (!canRegister()) return;
    // Unlike login, registration resets only the error; the same holds for requestPasswordReset.
    m_errorMessage.reset();
    const Account account = m_account;
    const QString email = m_registerEmail;
    const QString password = m_registerPassword;
    const QString name = m_registerName;
    start([account, email, password, name] { account.registerAccount(email, password, name); },
          [this] { m_screen = AuthScreen::checkEmail; });
}

void LoginViewModel::resendVerification() {
    if (m_isLoading) return;
    clearMessages();
    const Account account = m_account;
    const QString email = m_registerEmail;
    // The shared string carries the server's message from the worker to the success step; both
    // hold a copy of the pointer.
    auto message = std::make_shared<QString>();
    start([account, email, message] { *message = account.resendVerification(email); },
          [this, message] { m_successMessage = *message; });
}

void LoginViewModel::requestPasswordReset() {
    if (!canRequestReset()) return;
    m_errorMessage.reset();
    const Account account = m_account;
    const QString email = m_resetEmail;
    start([account, email] { account.requestPasswordReset(email); },
          [this] { m_screen = AuthScreen::resetSent; });
}

void LoginViewModel::openTelegramBot() {
    // The app link is used only when a handler exists and openUrl reports success; otherwise the
    // web link is opened.
    if (m_links.hasTelegramHandler() && m_links.openUrl(telegramAppLink())) return;
    m_links.openUrl(telegramWebLink());
}

void LoginViewModel::forgotPassword() {
    // The reset form starts with the sign-in email already filled in.
    m_resetEmail = m_loginEmail;
    clearMessages();
    m_screen = AuthScreen::forgotPassword;
    emit changed();
}

void LoginViewModel::backToSignIn() {
    // Each sub-screen returns to the main one. After registration or a sent reset, the login tab
    // is shown with that email filled in. From the main screen the call does nothing and emits
    // nothing.
    switch (m_screen) {
        case AuthScreen::main:
            return;
        case AuthScreen::checkEmail:
            m_activeTab = AuthTab::login;
            m_loginEmail = m_registerEmail;
            break;
        case AuthScreen::forgotPassword:
            break;
        case AuthScreen::resetSent:
            m_loginEmail = m_resetEmail;
            m_activeTab = AuthTab::login;
            break;
    }
    clearMessages();
    m_screen = AuthScreen::main;
    emit changed();
}

void LoginViewModel::skip() {
    dismiss();
}

void LoginViewModel::dismiss() {
    // A sign-in that ends after "Skip for now" closed the window must not
    // close it (or a new one) a second time.
    if (m_dismissed) return;
    // The flag is set before the callback runs, so a dismiss reached from inside the callback
    // returns at once.
    m_dismissed = true;
    if (m_onDismiss) m_onDismiss();
}
