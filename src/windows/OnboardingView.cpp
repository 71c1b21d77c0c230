/*
 * Draws the onboarding window: three stacked steps (recording mode, microphone check, where to
 * find the app) and a footer with Skip, step dots and a Next/Start button, plus small widgets for
 * the mode cards, the level meter and the dots. It owns an OnboardingModel and redraws from it in
 * refresh whenever the model changes. Language-dependent texts are registered once through
 * bindText and replayed by applyTexts when the interface-language setting changes, followed by
 * refresh for the texts refresh itself chooses.
 */
#include "windows/OnboardingView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/L10n.h"
#include "platform/Required.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "ui/Badge.h"
#include "ui/Card.h"
#include "ui/Colors.h"
#include "ui/FocusRing.h"
#include "ui/Labels.h"
#include "ui/SymbolLabel.h"
#include "ui/Texts.h"
#include "ui/Typography.h"

// One selectable card of a recording mode.
class ModeCard : public QAbstractButton {
public:
    // Lays out a mark symbol at the top left beside a title over a wrapping subtitle, then fills
    // the texts through setTexts, so the accessible name and description are set the same way as
    // on a language change.
    ModeCard(const QString& title, const QString& subtitle, QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        // The two cards are one choice: radio buttons to the keyboard (the
        // arrows move between them and choose) and to a screen reader, named
        // by their title and described by their subtitle.
        setCheckable(true);
        setAutoExclusive(true);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        m_mark = new SymbolLabel(QStringLiteral("circle"), Typography::pixels(16), this);
        row->addWidget(m_mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = Labels::create({}, TextStyle::Body, QFont::Medium, this);
        texts->addWidget(m_title);
        m_subtitle = Labels::create({}, TextStyle::Caption, this, true);
        m_subtitle->setWordWrap(true);
        texts->addWidget(m_subtitle);
        row->addLayout(texts, 1);
        setTexts(title, subtitle);
    }
    void setTexts(const QString& title, const QString& subtitle) {
        Texts::set(m_title, title);
        Texts::set(m_subtitle, subtitle);
        Texts::setAccessibleName(this, title);
        if (accessibleDescription() != subtitle) setAccessibleDescription(subtitle);
    }
    void setSelected(bool selected) {
        // One of an exclusive group cannot be unchecked on its own: a mode
        // that neither card stands for leaves both unchecked.
        setAutoExclusive(false);
        setChecked(selected);
        setAutoExclusive(true);
        // The chosen card shows a filled mark in the accent colour; the other shows an empty
        // circle in the secondary colour.
        m_mark->setSymbol(selected ? QStringLiteral("largecircle.fill.circle")
                                   : QStringLiteral("circle"));
        if (selected)
            m_mark->setColor(Colors::accent(palette()));
        else
            m_mark->setColor(Colors::secondary(palette()));
        // Repaints, because the background and outline drawn in paintEvent depend on the checked
        // state.
        update();
    }
    // The card asks for exactly the size its layout asks for.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = Colors::accent(palette());
        QPainterPath path;
        // A rounded rectangle inset by half a point, so a 1-point outline falls on whole pixels.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // A chosen card is tinted with the accent at 8%; the outline is drawn when the card is
        // chosen (50%, 1 point) or focused (90%, 2 points).
        p.fillPath(path, isChecked() ? Colors::withOpacity(accent, 0.08)
                                     : Colors::controlBackground(palette()));
        if (isChecked() || hasFocus()) {
            p.setPen(QPen(Colors::withOpacity(accent, hasFocus() ? 0.9 : 0.5), hasFocus() ? 2 : 1));
            p.drawPath(path);
        }
    }

private:
    SymbolLabel* m_mark;
    QLabel* m_title;
    QLabel* m_subtitle;
};

// The 24-bar level meter. A bar that goes on or off fades to its new colour
// rather than jumping, so the meter moves smoothly between the probe's
// readings; the fade starts at once and is mostly done by the next reading.
class LevelMeter : public QWidget {
public:
    static constexpr int bars = 24;
    static constexpr int fadeMs = 120;
    // The fade runs a value from 0 to 1 over fadeMs with an ease-out curve, and each new value is
    // passed to fadeTo.
    explicit LevelMeter(QWidget* parent) : QWidget(parent), m_fade(new QVariantAnimation(this)) {
        setObjectName(QStringLiteral("levelMeter"));
        setFixedHeight(22);
        // Every bar starts fully dark.
        m_shown.fill(0.0, bars);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        m_fade->setDuration(fadeMs);
        m_fade->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_fade, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& t) { fadeTo(t.toDouble()); });
    }
    void setLevel(double level) {
        // An unchanged level does nothing, so repeated equal readings do not restart a running
        // fade.
        if (level == m_level) return;
        m_level = level;
        // From wherever each bar is now, also in the middle of a fade.
        m_from = m_shown;
        m_fade->stop();
        m_fade->start();
        // At 0 every bar stays where it is; this only asks for a repaint before the animation's
        // first value arrives.
        fadeTo(0);
    }
    int litBars() const { return OnboardingModel::litBars(m_level, bars); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double gap = 3;
        // Bars share what the 23 gaps of 3 leave: a 424-wide meter gives (424 - 69) / 24, about
        // 14.8 per bar.
        const double w = (width() - gap * (bars - 1)) / bars;
        const QColor lit = Colors::accent(palette());
        const QColor dark = Colors::withOpacity(Colors::secondary(palette()), 0.18);
        for (int i = 0; i < bars; ++i) {
            QPainterPath path;
            path.addRoundedRect(QRectF(i * (w + gap), 0, w, height()), 2, 2);
            // Each bar's colour is mixed from dark to the accent by how lit it is shown.
            p.fillPath(path, Colors::mix(dark, lit, m_shown[i]));
        }
    }

private:
    // Each bar `t` of the way (0 to 1) from where it was to where the level
    // puts it.
    void fadeTo(double t) {
        const int count = litBars();
        for (int i = 0; i < bars; ++i) {
            // value(i) gives 0 for any bar m_from does not hold.
            const double from = m_from.value(i);
            // A straight step toward 1 for the bars the level lights and toward 0 for the rest: a
            // bar at 0.4 going off is at 0.2 when t is 0.5.
            m_shown[i] = from + ((i < count ? 1.0 : 0.0) - from) * t;
        }
        update();
    }

    QVariantAnimation* m_fade;
    double m_level = 0;
    // How lit each bar is shown now, and was when the fade began.
    QList<double> m_shown;
    QList<double> m_from;
};

// One dot per step, the current one in the accent colour.
class StepDots : public QWidget {
public:
    explicit StepDots(QWidget* parent) : QWidget(parent) {
        // Dots are 7 wide with 6 between them, so the widget is exactly as wide as the row drawn
        // in paintEvent, where dot i starts at 13 * i.
        setFixedSize(7 * OnboardingModel::steps + 6 * (OnboardingModel::steps - 1), 7);
    }
    void setCurrent(int step) {
        m_current = step;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < OnboardingModel::steps; ++i) {
            p.setBrush(i == m_current ? Colors::accent(palette())
                                      : Colors::withOpacity(Colors::secondary(palette()), 0.3));
            p.drawEllipse(QRectF(i * 13, 0, 7, 7));
        }
    }

private:
    int m_current = 0;
};

namespace {

// A row with an accent symbol and an empty title label; the label is handed back through title so
// the caller can bind its text.
QWidget* stepTitle(const QString& icon, QLabel** title, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* symbol = new SymbolLabel(icon, Typography::pixels(26), row);
    symbol->setColor(Colors::accent(row->palette()));
    layout->addWidget(symbol);
    *title = Labels::create({}, TextStyle::Title2, QFont::DemiBold, row);
    layout->addWidget(*title);
    layout->addStretch(1);
    return row;
}

QLabel* wrapping(TextStyle style, QWidget* parent, bool secondary) {
    QLabel* label = Labels::create({}, style, parent, secondary);
    label->setWordWrap(true);
    return label;
}

QVBoxLayout* stepLayout(QWidget* step) {
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(16);
    return layout;
}

}  // namespace

OnboardingView::OnboardingView(std::function<void()> onFinish, Collaborators collaborators,
                               QWidget* parent)
    : QWidget(parent), m_c(std::move(collaborators)) {
    requireCollaborators("OnboardingView", "hotkeyName", m_c.hotkeyName, "openSoundSettings",
                         m_c.openSoundSettings);
    // The model is a child of the view and is deleted with it; it gets the model collaborators
    // held by this view.
    m_model = new OnboardingModel(std::move(onFinish), m_c.model, this);
    setFixedSize(480, 420);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_steps = new QStackedWidget(this);
    m_steps->addWidget(buildModeStep());
    m_steps->addWidget(buildMicStep());
    m_steps->addWidget(buildWhereStep());
    outer->addWidget(m_steps, 1);
    outer->addWidget(Labels::divider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 14, 20, 14);
    m_skipButton = new QPushButton(this);
    bindText(m_skipButton, &L10n::onboardingSkip);
    m_skipButton->setFlat(true);
    FocusRing::attach(m_skipButton);
    Labels::setSecondary(m_skipButton);
    m_skipButton->setCursor(Qt::PointingHandCursor);
    connect(m_skipButton, &QPushButton::clicked, m_model, &OnboardingModel::skip);
    footer->addWidget(m_skipButton);
    footer->addStretch(1);
    m_dots = new StepDots(this);
    footer->addWidget(m_dots);
    footer->addStretch(1);
    m_mainButton = new QPushButton(this);
    m_mainButton->setDefault(true);
    FocusRing::attach(m_mainButton);
    connect(m_mainButton, &QPushButton::clicked, m_model, &OnboardingModel::next);
    footer->addWidget(m_mainButton);
    outer->addLayout(footer);
    // Return and Enter anywhere in the window click the main button, which goes to the next step
    // or finishes.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, m_mainButton,
                &QPushButton::click);

    connect(m_model, &OnboardingModel::changed, this, &OnboardingView::refresh);
    // A language chosen while the window is open shows at once.
    connect(m_c.model.settings, &SettingsStore::changed, this, [this](const QString& key) {
        // Only the interface-language key re-applies the texts; other settings changes are ignored
        // here.
        if (key == SettingsKeys::interfaceLanguage) applyTexts();
    });
    refresh();
}

// Sets the text now and stores a call that sets it again, so applyTexts can redo it in a new
// language; the two overloads differ only in the widget type.
void OnboardingView::bindText(QLabel* label, Text text) {
    Texts::set(label, text());
    m_texts.append([label, text] { Texts::set(label, text()); });
}

void OnboardingView::bindText(QAbstractButton* button, Text text) {
    Texts::set(button, text());
    m_texts.append([button, text] { Texts::set(button, text()); });
}

// Starts a step page with its padded layout and a title row whose text is bound for language
// changes.
QVBoxLayout* OnboardingView::beginStep(QWidget* step, const QString& icon, Text title) {
    auto* layout = stepLayout(step);
    QLabel* label = nullptr;
    layout->addWidget(stepTitle(icon, &label, step));
    bindText(label, title);
    return layout;
}

QLabel* OnboardingView::wrappingText(Text text, TextStyle style, QWidget* parent, bool secondary) {
    QLabel* label = wrapping(style, parent, secondary);
    bindText(label, text);
    return label;
}

void OnboardingView::applyTexts() {
    // Replays every bound text, then refreshes, so the texts refresh chooses (main button,
    // microphone explanation) follow the new language too.
    for (const auto& apply : std::as_const(m_texts)) apply();
    refresh();
}

OnboardingView::~OnboardingView() = default;

QWidget* OnboardingView::buildModeStep() {
    auto* step = new QWidget(this);
    auto* layout = beginStep(step, QStringLiteral("mic.circle.fill"), &L10n::onboardingModeTitle);
    layout->addWidget(wrappingText(&L10n::onboardingModeSubtitle, TextStyle::Callout, step, true));
    auto* cards = new QVBoxLayout;
    cards->setSpacing(10);
    m_pushToTalk = new ModeCard(L10n::pushToTalk(), L10n::pushToTalkDesc(), step);
    m_toggle = new ModeCard(L10n::toggleRecord(), L10n::toggleRecordDesc(), step);
    // The cards are built with the current texts and re-set through their own entry, since
    // setTexts also updates their accessible name and description.
    m_texts.append([this] {
        m_pushToTalk->setTexts(L10n::pushToTalk(), L10n::pushToTalkDesc());
        m_toggle->setTexts(L10n::toggleRecord(), L10n::toggleRecordDesc());
    });
    // A click stores the mode through the model; the model's changed signal then lets refresh mark
    // the matching card.
    connect(m_pushToTalk, &QAbstractButton::clicked, m_model,
            [this] { m_model->setRecordingMode(QStringLiteral("pushToTalk")); });
    connect(m_toggle, &QAbstractButton::clicked, m_model,
            [this] { m_model->setRecordingMode(QStringLiteral("toggle")); });
    cards->addWidget(m_pushToTalk);
    cards->addWidget(m_toggle);
    layout->addLayout(cards);
    auto* hotkeyRow = new QHBoxLayout;
    QLabel* current = Labels::create({}, TextStyle::Body, step, true);
    bindText(current, &L10n::currentHotkey);
    hotkeyRow->addWidget(current);
    auto* badge = new Badge({}, step);
    badge->setFont(Typography::monospaced());
    badge->setTint(Colors::blue(), 0.1);
    // The badge starts empty; refresh fills it from hotkeyName while the first step is shown.
    m_hotkey = badge;
    hotkeyRow->addWidget(badge);
    hotkeyRow->addStretch(1);
    layout->addLayout(hotkeyRow);
    layout->addStretch(1);
    return step;
}

QWidget* OnboardingView::buildMicStep() {
    auto* step = new QWidget(this);
    auto* layout = beginStep(step, QStringLiteral("waveform"), &L10n::onboardingMicTitle);
    // This text is not bound: refresh picks it, because it depends on whether access was denied.
    m_micExplanation = wrapping(TextStyle::Body, step, false);
    layout->addWidget(m_micExplanation);
    m_meter = new LevelMeter(step);
    layout->addWidget(m_meter);

    m_micWorks = new QWidget(step);
    auto* works = new QHBoxLayout(m_micWorks);
    works->setContentsMargins(0, 0, 0, 0);
    auto* check = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), Typography::pixels(16),
                                  m_micWorks);
    check->setColor(Colors::green());
    works->addWidget(check);
    QLabel* ok = Labels::create({}, TextStyle::Body, m_micWorks);
    bindText(ok, &L10n::onboardingMicOk);
    Labels::setTextColor(ok, Colors::green());
    works->addWidget(ok);
    works->addStretch(1);
    layout->addWidget(m_micWorks);

    m_openSettings = new QPushButton(step);
    bindText(m_openSettings, &L10n::onboardingMicOpenSettings);
    // The button only calls the openSoundSettings collaborator; what opens is up to that
    // collaborator.
    connect(m_openSettings, &QPushButton::clicked, this, [this] { m_c.openSoundSettings(); });
    layout->addWidget(m_openSettings, 0, Qt::AlignLeft);
    m_waiting = Labels::create({}, TextStyle::Callout, step, true);
    bindText(m_waiting, &L10n::onboardingMicWaiting);
    layout->addWidget(m_waiting);
    layout->addStretch(1);
    return step;
}

QWidget* OnboardingView::buildWhereStep() {
    auto* step = new QWidget(this);
    auto* layout =
        beginStep(step, QStringLiteral("menubar.arrow.up.rectangle"), &L10n::onboardingWhereTitle);
    layout->addWidget(wrappingText(&L10n::onboardingWhereSubtitle, TextStyle::Callout, step, true));
    auto* hint = new Card(step);
    hint->setRadius(8);
    auto* row = new QHBoxLayout(hint);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto* arrow = new SymbolLabel(QStringLiteral("arrow.up.right"), Typography::pixels(20), hint);
    arrow->setColor(Colors::accent(hint->palette()));
    row->addWidget(arrow, 0, Qt::AlignTop);
    row->addWidget(wrappingText(&L10n::onboardingWhereHint, TextStyle::Callout, hint, false), 1);
    layout->addWidget(hint);
    layout->addStretch(1);
    return step;
}

void OnboardingView::refresh() {
    const OnboardingModel& m = *m_model;
    // The page index is kept within the three built pages, while the dots get the step as it is.
    m_steps->setCurrentIndex(std::clamp(m.step(), 0, 2));
    m_dots->setCurrent(m.step());
    // The last step shows Start instead of Next; pressing the main button on it finishes.
    Texts::set(m_mainButton, m.isLastStep() ? L10n::onboardingStart() : L10n::onboardingNext());
    const QString mode = m.recordingMode();
    // A mode other than these two leaves both cards unchosen.
    m_pushToTalk->setSelected(mode == QLatin1String("pushToTalk"));
    m_toggle->setSelected(mode == QLatin1String("toggle"));
    if (m.step() == 0) Texts::set(m_hotkey, m_c.hotkeyName());
    Texts::set(m_micExplanation,
               m.micDenied() ? L10n::onboardingMicDenied() : L10n::onboardingMicSubtitle());
    m_meter->setLevel(m.micLevel());
    // The first status line that applies.
    m_micWorks->setVisible(m.micHeard());
    // With the line above and the one below, exactly one line shows: heard; otherwise denied, with
    // the settings button; otherwise waiting.
    m_openSettings->setVisible(!m.micHeard() && m.micDenied());
    m_waiting->setVisible(!m.micHeard() && !m.micDenied());
}

void OnboardingView::hideEvent(QHideEvent* event) {
    // Hiding the window stops the microphone probe in the model.
    m_model->disappeared();
    QWidget::hideEvent(event);
}

// Tries the listed sound-settings programs in order and returns true at the first one that is
// found on the search path and starts detached; returns false if none is found or starts.
bool OnboardingView::openDesktopSoundSettings() {
    const std::pair<const char*, QStringList> programs[] = {
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"pavucontrol", {}},
    };
    for (const auto& [program, arguments] : programs) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, arguments)) return true;
    }
    return false;
}
