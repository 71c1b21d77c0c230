/*
 * Builds the sign-in window as four stacked pages (sign-in and register forms, check your e-mail,
 * reset request, reset sent) whose visible values all come from a LoginViewModel. User edits go to
 * the model's setters through textEdited, and clicks go to its actions. The model's changed signal
 * calls refresh, which picks the page and tab, copies the field texts back, and sets the busy
 * state, button texts and messages. The widgets refresh reads are kept as members and must all
 * exist before its first call at the end of the constructor.
 */
#include "windows/LoginWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/L10n.h"
#include "ui/BusySpinner.h"
#include "ui/Colors.h"
#include "ui/FocusRing.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/SegmentedControl.h"
#include "ui/SymbolLabel.h"
#include "ui/Texts.h"
#include "ui/Typography.h"
#include "windows/LoginViewModel.h"

namespace {

using Screen = LoginViewModel::AuthScreen;
using Tab = LoginViewModel::AuthTab;

// Centres a label at the top of its space and lets it wrap, so long texts break inside the
// fixed-width window instead of widening it; returns the same label so calls can be chained.
QLabel* centred(QLabel* label) {
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

// A screen: a centred column with 16 points between its parts.
QVBoxLayout* screenLayout(QWidget* screen) {
    auto* layout = new QVBoxLayout(screen);
    // No margins: the window's own layout supplies the padding around every screen.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    return layout;
}

// The top of a message screen: its symbol over its headline.
void addHeading(QVBoxLayout* layout, const QString& symbolName, const QString& title,
                QWidget* screen) {
    auto* symbol = new SymbolLabel(symbolName, 40, screen);
    symbol->setColor(Colors::violet());
    symbol->setAlignment(Qt::AlignHCenter);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addWidget(centred(Labels::create(title, TextStyle::Headline, screen)));
}

// Hides the label when there is no message; an empty string still counts as a message and leaves
// the label shown but blank.
void setMessage(QLabel* label, const std::optional<QString>& text) {
    label->setVisible(text.has_value());
    Texts::set(label, text.value_or(QString()));
}

}  // namespace

// Reparents the model to the window, so Qt deletes it with the window; the caller must not delete
// it as well.
LoginWindow::LoginWindow(LoginViewModel* model, QWidget* parent) : QWidget(parent), m_model(model) {
    m_model->setParent(this);
    setWindowTitle(QStringLiteral("Ormil Login"));
    // Fixed at 360 by 520; with the 32-point side margins below, every screen gets 296 points of
    // width.
    setFixedSize(360, 520);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->setSpacing(16);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* logo = new SymbolLabel(QStringLiteral("waveform.circle.fill"), 48, this);
    logo->setColor(Colors::violet());
    logo->setAlignment(Qt::AlignHCenter);
    header->addWidget(logo, 0, Qt::AlignHCenter);
    header->addWidget(centred(Labels::create(QStringLiteral("Ormil"), TextStyle::Title, this)));
    header->addWidget(centred(Labels::create(QStringLiteral("Voice-to-text dictation"),
                                             TextStyle::Subheadline, this, true)));
    layout->addLayout(header);

    // refresh shows the page at index int(m.screen()), so the order of these four pages must
    // follow the order of the model's screen enum.
    m_screens = new QStackedWidget(this);
    m_screens->addWidget(buildMain());
    m_screens->addWidget(buildCheckEmail());
    m_screens->addWidget(buildForgotPassword());
    m_screens->addWidget(buildResetSent());
    layout->addWidget(m_screens, 1);

    QPushButton* skip = makeLink(QStringLiteral("Skip for now"), this);
    // The window's secondary text colour (the link's own palette is violet:
    // its secondary shade would be a pale violet, hard to read).
    Labels::setTextColor(skip, Colors::secondary(palette()));
    skip->setObjectName(QStringLiteral("skip"));
    // Skip goes straight to the model; the window does nothing else on it.
    connect(skip, &QPushButton::clicked, m_model, &LoginViewModel::skip);
    layout->addWidget(skip, 0, Qt::AlignHCenter);

    // Connected before the first refresh, so every later model change redraws; the first refresh
    // fills the widgets from the model's starting state, including which page shows.
    connect(m_model, &LoginViewModel::changed, this, &LoginWindow::refresh);
    refresh();
    // The window opens ready for typing: the e-mail first, not the tabs.
    m_loginEmail->setFocus();
}

// Shows the spinner and the busy text while busy, otherwise the idle text. enabled is passed
// separately, so whether the button can be pressed while busy is up to the caller; refresh passes
// the model's matching can-do check.
void LoginWindow::BusyButton::set(bool busy, const QString& idleText, const QString& busyText,
                                  bool enabled) {
    spinner->setVisible(busy);
    spinner->setRunning(busy);
    const QString& shown = busy ? busyText : idleText;
    Texts::set(label, shown);
    // The text is a label drawn inside the button; the button itself has
    // none, so a screen reader gets it as the button's name.
    if (button->accessibleName() != shown) button->setAccessibleName(shown);
    button->setEnabled(enabled);
}

// Builds a button with no text of its own: a spinner and a label sit in a row inside it between
// two stretches, which centres them. A prominent button becomes the default button and gets a
// semi-bold label.
LoginWindow::BusyButton LoginWindow::makeBusyButton(QWidget* parent, bool prominent) {
    BusyButton b;
    b.button = new QPushButton(parent);
    b.button->setMinimumHeight(32);
    b.button->setDefault(prominent);
    FocusRing::attach(b.button);
    auto* row = new QHBoxLayout(b.button);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    row->addStretch();
    b.spinner = new BusySpinner(14, b.button);
    row->addWidget(b.spinner);
    b.label = new QLabel(b.button);
    // The label, and the spinner below, let mouse events through, so a click on them still presses
    // the button under them.
    b.label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (prominent) {
        QFont f = b.label->font();
        f.setWeight(QFont::DemiBold);
        b.label->setFont(f);
    }
    row->addWidget(b.label);
    row->addStretch();
    b.spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    return b;
}

// A flat, violet, caption-size button with a pointing-hand cursor, made to read as a text link.
QPushButton* LoginWindow::makeLink(const QString& text, QWidget* parent) {
    auto* link = new QPushButton(text, parent);
    link->setFlat(true);
    FocusRing::attach(link);
    link->setCursor(Qt::PointingHandCursor);
    link->setFont(Typography::font(TextStyle::Caption));
    Labels::setTextColor(link, Colors::violet());
    return link;
}

// Each screen that carries this link sends it to the model's backToSignIn.
void LoginWindow::addBackLink(QVBoxLayout* layout, QWidget* screen) {
    QPushButton* back = makeLink(QStringLiteral("Back to Sign In"), screen);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QPushButton::clicked, m_model, &LoginViewModel::backToSignIn);
    layout->addWidget(back, 0, Qt::AlignHCenter);
}

// An empty, hidden caption for an error or success text, selectable so it can be copied; refresh
// shows it through setMessage only while the model has a message.
QLabel* LoginWindow::makeMessage(const QColor& color, QWidget* parent) {
    QLabel* label = centred(Labels::create({}, TextStyle::Caption, parent));
    Labels::setTextColor(label, color);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->hide();
    return label;
}

// The placeholder doubles as the object name, so the sign-in, register and reset e-mail fields all
// get the same name, "Email".
QLineEdit* LoginWindow::makeField(const QString& placeholder, QWidget* parent, bool secure) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(placeholder);
    field->setPlaceholderText(placeholder);
    // The placeholder is the field's only label: it names the field too,
    // also once the user has typed over it.
    field->setAccessibleName(placeholder);
    // secure hides the typed characters.
    if (secure) field->setEchoMode(QLineEdit::Password);
    return field;
}

// The main page: the sign-in/register picker, a stack with the two forms, the shared error and
// success lines, and the alternative sign-in button with its hint.
QWidget* LoginWindow::buildMain() {
    auto* screen = new QWidget(this);
    QVBoxLayout* layout = screenLayout(screen);

    m_tabs = new SegmentedControl({QStringLiteral("Sign In"), QStringLiteral("Register")}, screen);
    // The picker shows no label; a screen reader names it as the Account
    // page's button that opens this window.
    m_tabs->setObjectName(QStringLiteral("signInOrRegister"));
    m_tabs->setAccessibleName(L10n::loginRegister());
    // Index 1 is Register and any other index is Sign In; refresh maps the model's tab back the
    // same way.
    connect(m_tabs, &SegmentedControl::currentIndexChanged, m_model, [this](int index) {
        m_model->setActiveTab(index == 1 ? Tab::registerAccount : Tab::login);
    });
    layout->addWidget(m_tabs);

    m_forms = new QStackedWidget(screen);
    auto* loginForm = new QWidget(m_forms);
    auto* loginLayout = new QVBoxLayout(loginForm);
    loginLayout->setContentsMargins(0, 0, 0, 0);
    loginLayout->setSpacing(12);
    m_loginEmail = makeField(QStringLiteral("Email"), loginForm);
    m_loginPassword = makeField(QStringLiteral("Password"), loginForm, true);
    m_signIn = makeBusyButton(loginForm, true);
    m_signIn.button->setObjectName(QStringLiteral("signIn"));
    QPushButton* forgot = makeLink(QStringLiteral("Forgot password?"), loginForm);
    forgot->setObjectName(QStringLiteral("forgotPassword"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_loginEmail, m_loginPassword, m_signIn.button})
        loginLayout->addWidget(w);
    loginLayout->addWidget(forgot, 0, Qt::AlignHCenter);
    loginLayout->addStretch();
    // textEdited fires only for the user's own edits, not when refresh sets the text, so copying
    // the model's values back into the fields does not call these setters again.
    connect(m_loginEmail, &QLineEdit::textEdited, m_model, &LoginViewModel::setLoginEmail);
    connect(m_loginPassword, &QLineEdit::textEdited, m_model, &LoginViewModel::setLoginPassword);
    // Return in the password field signs in just as the button does; Return in the e-mail field is
    // not connected.
    connect(m_loginPassword, &QLineEdit::returnPressed, m_model, &LoginViewModel::login);
    connect(m_signIn.button, &QPushButton::clicked, m_model, &LoginViewModel::login);
    connect(forgot, &QPushButton::clicked, m_model, &LoginViewModel::forgotPassword);

    auto* registerForm = new QWidget(m_forms);
    auto* registerLayout = new QVBoxLayout(registerForm);
    registerLayout->setContentsMargins(0, 0, 0, 0);
    registerLayout->setSpacing(12);
    m_registerName = makeField(QStringLiteral("Name"), registerForm);
    m_registerEmail = makeField(QStringLiteral("Email"), registerForm);
    // The length hint is part of the placeholder, and so also of this field's accessible name and
    // object name.
    m_registerPassword =
        makeField(QStringLiteral("Password (min 6 characters)"), registerForm, true);
    m_createAccount = makeBusyButton(registerForm, true);
    m_createAccount.button->setObjectName(QStringLiteral("createAccount"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_registerName, m_registerEmail,
                                                      m_registerPassword, m_createAccount.button})
        registerLayout->addWidget(w);
    registerLayout->addStretch();
    connect(m_registerName, &QLineEdit::textEdited, m_model, &LoginViewModel::setRegisterName);
    connect(m_registerEmail, &QLineEdit::textEdited, m_model, &LoginViewModel::setRegisterEmail);
    connect(m_registerPassword, &QLineEdit::textEdited, m_model,
            &LoginViewModel::setRegisterPassword);
    connect(m_registerPassword, &QLineEdit::returnPressed, m_model,
            &LoginViewModel::registerAccount);
    connect(m_createAccount.button, &QPushButton::clicked, m_model,
            &LoginViewModel::registerAccount);

    // Login form at index 0 and register form at index 1, the indexes refresh shows for each tab.
    m_forms->addWidget(loginForm);
    m_forms->addWidget(registerForm);
    layout->addWidget(m_forms);

    // One error line and one success line under both forms; refresh fills them from the same model
    // messages as the other screens' lines.
    m_mainError = makeMessage(Colors::red(), screen);
    m_mainSuccess = makeMessage(Colors::green(), screen);
    layout->addWidget(m_mainError);
    layout->addWidget(m_mainSuccess);

    auto* orRow = new QHBoxLayout;
    orRow->setSpacing(8);
    orRow->addWidget(Labels::divider(screen), 1);
    orRow->addWidget(Labels::create(QStringLiteral("or"), TextStyle::Caption, screen, true));
    orRow->addWidget(Labels::divider(screen), 1);
    layout->addLayout(orRow);

    auto* telegram = new QVBoxLayout;
    telegram->setSpacing(8);
    // The icon is tinted with the palette's button-text colour as it is when the page is built.
    auto* telegramButton = new QPushButton(
        Icons::icon(QStringLiteral("paperplane.fill"), palette().color(QPalette::ButtonText)),
        QStringLiteral("Login via Telegram"), screen);
    telegramButton->setMinimumHeight(32);
    connect(telegramButton, &QPushButton::clicked, m_model, &LoginViewModel::openTelegramBot);
    telegram->addWidget(telegramButton);
    telegram->addWidget(centred(Labels::create(QStringLiteral("Use @dire_z7udu in Telegram"),
                                               TextStyle::Caption2, screen, true)));
    layout->addLayout(telegram);
    layout->addStretch();
    return screen;
}

// The page shown after registering: refresh puts the register e-mail into m_checkEmailText, and
// Resend asks the model for another verification mail.
QWidget* LoginWindow::buildCheckEmail() {
    auto* screen = new QWidget(this);
    QVBoxLayout* layout = screenLayout(screen);
    addHeading(layout, QStringLiteral("envelope.badge"), QStringLiteral("Check your email"), screen);
    m_checkEmailText = centred(Labels::create({}, TextStyle::Subheadline, screen, true));
    layout->addWidget(m_checkEmailText);
    layout->addWidget(centred(Labels::create(
        QStringLiteral("Click the link in the email to verify your account, then come back here "
                       "to sign in."),
        TextStyle::Caption, screen, true)));
    m_checkError = makeMessage(Colors::red(), screen);
    m_checkSuccess = makeMessage(Colors::green(), screen);
    layout->addWidget(m_checkError);
    layout->addWidget(m_checkSuccess);
    // A plain button whose text refresh sets, switching to a sending text while the model is busy.
    m_resend = new QPushButton(screen);
    m_resend->setObjectName(QStringLiteral("resend"));
    m_resend->setMinimumHeight(32);
    connect(m_resend, &QPushButton::clicked, m_model, &LoginViewModel::resendVerification);
    layout->addWidget(m_resend);
    addBackLink(layout, screen);
    layout->addStretch();
    return screen;
}

QWidget* LoginWindow::buildForgotPassword() {
    auto* screen = new QWidget(this);
    QVBoxLayout* layout = screenLayout(screen);
    addHeading(layout, QStringLiteral("lock.rotation"), QStringLiteral("Reset Password"), screen);
    layout->addWidget(
        centred(Labels::create(QStringLiteral("Enter your email and we'll send you a reset link."),
                               TextStyle::Subheadline, screen, true)));
    m_resetEmail = makeField(QStringLiteral("Email"), screen);
    connect(m_resetEmail, &QLineEdit::textEdited, m_model, &LoginViewModel::setResetEmail);
    // Return in the e-mail field sends the request, just as the button does.
    connect(m_resetEmail, &QLineEdit::returnPressed, m_model,
            &LoginViewModel::requestPasswordReset);
    layout->addWidget(m_resetEmail);
    m_resetError = makeMessage(Colors::red(), screen);
    layout->addWidget(m_resetError);
    m_sendReset = makeBusyButton(screen, true);
    m_sendReset.button->setObjectName(QStringLiteral("sendReset"));
    connect(m_sendReset.button, &QPushButton::clicked, m_model,
            &LoginViewModel::requestPasswordReset);
    layout->addWidget(m_sendReset.button);
    addBackLink(layout, screen);
    layout->addStretch();
    return screen;
}

// The page shown after a reset request: refresh names the reset e-mail here, and the only way on
// is a default-styled button back to sign-in instead of a link.
QWidget* LoginWindow::buildResetSent() {
    auto* screen = new QWidget(this);
    QVBoxLayout* layout = screenLayout(screen);
    addHeading(layout, QStringLiteral("envelope.badge"), QStringLiteral("Check your email"), screen);
    m_resetSentText = centred(Labels::create({}, TextStyle::Subheadline, screen, true));
    layout->addWidget(m_resetSentText);
    layout->addWidget(
        centred(Labels::create(QStringLiteral("Click the link in the email to set a new password."),
                               TextStyle::Caption, screen, true)));
    auto* back = new QPushButton(QStringLiteral("Back to Sign In"), screen);
    back->setObjectName(QStringLiteral("back"));
    back->setDefault(true);
    FocusRing::attach(back);
    back->setMinimumHeight(32);
    connect(back, &QPushButton::clicked, m_model, &LoginViewModel::backToSignIn);
    layout->addWidget(back);
    layout->addStretch();
    return screen;
}

// Pushes the whole model state into the widgets on every change. It picks the page and tab, copies
// the six field texts, disables the fields while loading, sets the three busy buttons and the
// resend button, shows the messages and builds the two e-mail sentences. It touches every widget
// member, so it can only run once all four screens are built.
void LoginWindow::refresh() {
    const LoginViewModel& m = *m_model;
    const bool busy = m.isLoading();
    m_screens->setCurrentIndex(int(m.screen()));
    const int tab = m.activeTab() == Tab::registerAccount ? 1 : 0;
    // The picker is set only when it shows another tab, so a tab the user has just chosen is not
    // set again to the same value.
    if (m_tabs->currentIndex() != tab) m_tabs->setCurrentIndex(tab);
    m_forms->setCurrentIndex(tab);

    Texts::set(m_loginEmail, m.loginEmail());
    Texts::set(m_loginPassword, m.loginPassword());
    Texts::set(m_registerName, m.registerName());
    Texts::set(m_registerEmail, m.registerEmail());
    Texts::set(m_registerPassword, m.registerPassword());
    Texts::set(m_resetEmail, m.resetEmail());
    // While a request runs, no field can be edited; the buttons get their own enabled state below.
    for (QLineEdit* field : {m_loginEmail, m_loginPassword, m_registerName, m_registerEmail,
                             m_registerPassword, m_resetEmail})
        field->setEnabled(!busy);

    // Each busy button shows its spinner while loading, but whether it can be pressed comes from
    // the model's matching can-do check.
    m_signIn.set(busy, QStringLiteral("Sign In"), QStringLiteral("Signing in..."), m.canLogin());
    m_createAccount.set(busy, QStringLiteral("Create Account"),
                        QStringLiteral("Creating account..."), m.canRegister());
    m_sendReset.set(busy, QStringLiteral("Send Reset Link"), QStringLiteral("Sending..."),
                    m.canRequestReset());
    Texts::set(m_resend,
               busy ? QStringLiteral("Sending...") : QStringLiteral("Resend verification email"));
    m_resend->setEnabled(!busy);

    // The same error and success messages feed every screen's lines; only the visible page's lines
    // are seen, and the reset page has an error line only.
    setMessage(m_mainError, m.errorMessage());
    setMessage(m_mainSuccess, m.successMessage());
    setMessage(m_checkError, m.errorMessage());
    setMessage(m_checkSuccess, m.successMessage());
    setMessage(m_resetError, m.errorMessage());

    Texts::set(m_checkEmailText,
               QStringLiteral("We sent a verification link to\n") + m.registerEmail());
    Texts::set(m_resetSentText,
               QStringLiteral("If ") + m.resetEmail() +
                   QStringLiteral(" is registered, we sent a password reset link."));
}
