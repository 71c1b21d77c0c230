/*
 * Builds the sound tab's single group: the ducking choice with its level slider, the
 * sound-feedback switch with its volume slider, the overlay, layout and normalisation switches,
 * and the quality and microphone pickers. Each control writes its own settings key as the user
 * changes it. refresh() reads every key back from the store and shows it, blocking the switches'
 * and sliders' signals while it sets them, so showing a value does not write it again. The
 * microphone list comes from runAsync, through loadMicrophones() when the page appears and on each
 * device change, and is kept in m_microphones for refresh() to list. Slider positions count steps
 * of kSliderStep, while the store holds the level itself.
 */
#include "mainwindow/SettingsSoundTab.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "core/L10n.h"
#include "core/OverlayControl.h"
#include "mainwindow/SettingsBinding.h"
#include "mainwindow/SettingsLayout.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "ui/LabelledComboBox.h"
#include "ui/Labels.h"
#include "ui/Metrics.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"
#include "ui/Texts.h"

namespace {
using SettingsBinding::Choice;

// Built once, on the first call. Each entry holds a title function rather than a text, so the
// picker is relabelled in the current language every time it is shown, while the stored values
// stay fixed.
const QList<Choice>& qualities() {
    static const QList<Choice> list{
        {&L10n::audioQualityFast, QStringLiteral("fast")},
        {&L10n::audioQualityBalanced, QStringLiteral("balanced")},
        {&L10n::audioQualityHigh, QStringLiteral("high")},
        {&L10n::audioQualityBest, QStringLiteral("best")},
    };
    return list;
}

// The switch's object name is the key it writes, as with this tab's pickers and sliders.
Switch* toggle(const QString& key, QWidget* parent) {
    auto* s = new Switch(parent);
    s->setObjectName(key);
    return s;
}

// Sets the switch without emitting toggled. Otherwise showing a stored value would run
// writeOnToggle and write it straight back, and for the hide-when-idle switch it would also make
// the overlay show itself.
void showChecked(Switch* s, bool on) {
    const QSignalBlocker blocker(s);
    s->setChecked(on);
}
}  // namespace

// Lays the controls out in display order, then connects their writers. The context's settings
// pointer is dereferenced at once, so it must be set; the overlay and the microphone list may be
// null.
SettingsSoundTab::SettingsSoundTab(const MainWindowContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    SettingsStore& store = *m_context.settings;
    auto* layout = SettingsLayout::tabStack(this);
    m_audio = new QGroupBox(this);
    auto* audio = SettingsLayout::groupStack(m_audio);

    auto* duckingRow = new QHBoxLayout;
    m_duckingLabel = SettingsLayout::rowLabel(m_audio);
    duckingRow->addWidget(m_duckingLabel);
    m_ducking = new SegmentedControl(m_audio);
    m_ducking->setObjectName(SettingsKeys::audioDucking);
    m_duckingLabel->setBuddy(m_ducking);
    duckingRow->addWidget(m_ducking);
    duckingRow->addStretch();
    audio->addLayout(duckingRow);
    // The level row sits right under the ducking choice; refresh() shows it only for the second
    // choice, partial ducking.
    m_duckingLevel = makeLevel(SettingsKeys::duckingLevel, m_audio);
    audio->addWidget(m_duckingLevel.row);

    m_sound = toggle(SettingsKeys::soundEnabled, m_audio);
    audio->addWidget(m_sound);
    m_volume = makeLevel(SettingsKeys::soundVolume, m_audio);
    audio->addWidget(m_volume.row);

    m_overlay = toggle(SettingsKeys::overlayEnabled, m_audio);
    audio->addWidget(m_overlay);
    m_hideWhenIdle = toggle(SettingsKeys::overlayHideWhenIdle, m_audio);
    // Indented by the page margin under the overlay switch it depends on; refresh() disables it
    // while the overlay is off.
    auto* hideRow = new QHBoxLayout;
    hideRow->addSpacing(Metrics::pageMargin);
    hideRow->addWidget(m_hideWhenIdle);
    audio->addLayout(hideRow);
    m_autoSwitch = toggle(SettingsKeys::autoSwitchLayout, m_audio);
    audio->addWidget(m_autoSwitch);
    m_normalization = toggle(SettingsKeys::audioNormalization, m_audio);
    audio->addWidget(m_normalization);

    auto* qualityStack = new QVBoxLayout;
    qualityStack->setSpacing(Metrics::tightGap);
    auto* qualityRow = new QHBoxLayout;
    qualityRow->setSpacing(Metrics::itemGap);
    m_qualityLabel = Labels::create({}, TextStyle::Body, m_audio);
    qualityRow->addWidget(m_qualityLabel);
    m_quality = new LabelledComboBox(m_audio);
    m_quality->setObjectName(SettingsKeys::audioQuality);
    m_qualityLabel->setBuddy(m_quality);
    m_quality->setFixedWidth(180);
    qualityRow->addWidget(m_quality);
    qualityRow->addStretch();
    qualityStack->addLayout(qualityRow);
    m_qualityHint = SettingsLayout::caption(m_audio);
    qualityStack->addWidget(m_qualityHint);
    audio->addLayout(qualityStack);

    auto* microphoneRow = new QHBoxLayout;
    m_microphoneLabel = SettingsLayout::rowLabel(m_audio);
    microphoneRow->addWidget(m_microphoneLabel);
    m_microphone = new LabelledComboBox(m_audio);
    m_microphone->setObjectName(SettingsKeys::selectedMicrophone);
    m_microphoneLabel->setBuddy(m_microphone);
    // Device names differ in length, so the picker widens to fit the longest.
    m_microphone->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    microphoneRow->addWidget(m_microphone);
    microphoneRow->addStretch();
    audio->addLayout(microphoneRow);

    layout->addWidget(m_audio);
    layout->addStretch();

    connect(m_ducking, &SegmentedControl::currentIndexChanged, this, [&store](int index) {
        // An index of -1 means no segment is chosen, which refresh() shows for a stored value
        // outside 0 to 2. Nothing is written then, so such a value is kept.
        if (index >= 0) store.set(SettingsKeys::audioDucking, index);
    });
    // The slider moves in steps of 5: its positions are the multiples.
    connect(m_duckingLevel.slider, &QSlider::valueChanged, this, [&store](int position) {
        // The store gets the level, not the position: position 7 stores 7 × kSliderStep, and
        // showLevel() divides it back.
        store.set(SettingsKeys::duckingLevel, position * kSliderStep);
    });
    connect(m_volume.slider, &QSlider::valueChanged, this, [&store](int position) {
        // The volume is stored as a real number and the ducking level as an integer; refresh()
        // reads each one back with the matching accessor.
        store.set(SettingsKeys::soundVolume, double(position * kSliderStep));
    });
    SettingsBinding::writeOnToggle(m_sound, store, SettingsKeys::soundEnabled);
    SettingsBinding::writeOnToggle(m_overlay, store, SettingsKeys::overlayEnabled);
    SettingsBinding::writeOnToggle(m_hideWhenIdle, store, SettingsKeys::overlayHideWhenIdle);
    // The idle pill applies the new choice at once (hides or shows itself);
    // in any other state the overlay applies it when it returns to idle.
    connect(m_hideWhenIdle, &Switch::toggled, this, [this] {
        // With no overlay in the context there is nothing to update here.
        OverlayControl* overlay = m_context.overlay;
        if (overlay && overlay->modelState() == OverlayState::idle)
            overlay->show(OverlayState::idle);
    });
    SettingsBinding::writeOnToggle(m_autoSwitch, store, SettingsKeys::autoSwitchLayout);
    SettingsBinding::writeOnToggle(m_normalization, store, SettingsKeys::audioNormalization);
    SettingsBinding::writeOnPick(m_quality, store, SettingsKeys::audioQuality);
    SettingsBinding::writeOnPick(m_microphone, store, SettingsKeys::selectedMicrophone);

    // Without a microphone list there are no live updates, and loadMicrophones() then offers only
    // the system default.
    if (m_context.microphones) {
        // Devices that come and go while the page is open show at once; the
        // stored choice is only reconciled when the page appears.
        connect(m_context.microphones, &MicrophoneList::devicesChanged, this, [this] {
            MicrophoneList* list = m_context.microphones;
            runAsync(this, [list] { return list->devices(); },
                     [this](const std::optional<QList<MicrophoneDevice>>& listed) {
                         // A failed listing leaves the last known devices in place. Unlike
                         // applyMicrophones(), this path never clears the stored choice, so a
                         // device that briefly vanishes stays selected.
                         if (listed) m_microphones = *listed;
                         refresh();
                     });
        });
    }
}

// The label, the slider and a fixed-width value label share one row widget, so refresh() can hide
// the whole row at once. Object names are derived from the key: the row gets the suffix Row and
// the value label the suffix Value.
SettingsSoundTab::Level SettingsSoundTab::makeLevel(const QString& key, QWidget* parent) {
    Level level;
    level.row = new QWidget(parent);
    level.row->setObjectName(key + QStringLiteral("Row"));
    auto* row = new QHBoxLayout(level.row);
    row->setContentsMargins(0, 0, 0, 0);
    level.label = SettingsLayout::rowLabel(level.row);
    row->addWidget(level.label);
    level.slider = new QSlider(Qt::Horizontal, level.row);
    level.slider->setObjectName(key);
    level.label->setBuddy(level.slider);
    // Positions run from 0 to 100 / kSliderStep, using integer division. A page step of 1 makes
    // Page Up and Page Down move by one step, like the arrow keys.
    level.slider->setRange(0, 100 / kSliderStep);
    level.slider->setPageStep(1);
    level.slider->setMinimumWidth(160);
    row->addWidget(level.slider, 1);
    level.value = Labels::create({}, TextStyle::Body, level.row, true);
    level.value->setObjectName(key + QStringLiteral("Value"));
    level.value->setFixedWidth(44);
    row->addWidget(level.value);
    return level;
}

// Shows a stored level without writing it back: the slider's signals are blocked, so snapping to a
// step changes nothing in the store. The slider takes the nearest step. With a step of 5, a stored
// 37 gives position 7 (lround of 7.4), which sits at 35 on the slider, while the label still reads
// 37%.
void SettingsSoundTab::showLevel(Level& level, const QString& title, double value) {
    Texts::set(level.label, title);
    const QSignalBlocker blocker(level.slider);
    level.slider->setValue(int(std::lround(value / kSliderStep)));
    // The stored number, truncated toward zero: what was stored, not where
    // the slider snapped.
    Texts::set(level.value, QString::number(qint64(std::trunc(value))) + QLatin1Char('%'));
}

// Called when the page appears, before the page refreshes. With no microphone list, the tab falls
// back to the system default alone and keeps the stored choice.
void SettingsSoundTab::loadMicrophones() {
    // The audio server is asked off the main thread: a hung one must not
    // freeze the window.
    MicrophoneList* list = m_context.microphones;
    if (!list) {
        applyMicrophones(std::nullopt);
        return;
    }
    runAsync(this, [list] { return list->devices(); },
             [this](const std::optional<QList<MicrophoneDevice>>& listed) {
                 applyMicrophones(listed);
             });
}

void SettingsSoundTab::applyMicrophones(const std::optional<QList<MicrophoneDevice>>& listed) {
    // A missing listing shows as an empty device list; the stored choice is handled separately
    // below.
    m_microphones = listed.value_or(QList<MicrophoneDevice>{});
    SettingsStore& store = *m_context.settings;
    // The empty string is the system default, the first choice refresh() lists. A stored device
    // missing from a real listing is reset to it. For example, a stored "usb-1" with a listing of
    // only "builtin" writes an empty string, while the same choice with no listing writes nothing.
    const QString selected = SettingsBinding::string(store, SettingsKeys::selectedMicrophone);
    // A list the audio server did not give says nothing about the chosen
    // device: the choice is kept until a listing shows it gone.
    if (listed && !selected.isEmpty() &&
        std::none_of(m_microphones.begin(), m_microphones.end(),
                     [&](const MicrophoneDevice& d) { return d.uniqueID == selected; }))
        store.set(SettingsKeys::selectedMicrophone, QString());
    // Refreshes even when nothing was written, so the picker lists the new devices.
    refresh();
}

// Relabels every control in the current language and shows each stored value. Group titles and
// segment titles are compared before they are set, so an unchanged one is not set again.
void SettingsSoundTab::refresh() {
    const SettingsStore& store = *m_context.settings;
    if (m_audio->title() != L10n::audio()) m_audio->setTitle(L10n::audio());

    Texts::set(m_duckingLabel, L10n::audioDucking());
    const QStringList duckingTitles{L10n::duckNone(), L10n::duckPartial(), L10n::duckFull()};
    if (m_ducking->titles() != duckingTitles) m_ducking->setTitles(duckingTitles);
    const qint64 ducking = SettingsBinding::integer(store, SettingsKeys::audioDucking);
    {
        const QSignalBlocker blocker(m_ducking);
        // Only 0, 1 and 2 name a segment; any other stored number selects none.
        m_ducking->setCurrentIndex(ducking >= 0 && ducking <= 2 ? int(ducking) : -1);
    }
    // Only partial ducking (index 1) uses a level; none and full hide the row.
    m_duckingLevel.row->setVisible(ducking == 1);
    showLevel(m_duckingLevel, L10n::duckLevel(),
              double(SettingsBinding::integer(store, SettingsKeys::duckingLevel)));

    const bool sound = SettingsBinding::boolean(store, SettingsKeys::soundEnabled);
    showChecked(m_sound, sound);
    Texts::set(m_sound, L10n::soundFeedback());
    // The volume row is shown only while sound feedback is on.
    m_volume.row->setVisible(sound);
    showLevel(m_volume, L10n::volume(),
              SettingsBinding::real(store, SettingsKeys::soundVolume));

    const bool overlay = SettingsBinding::boolean(store, SettingsKeys::overlayEnabled);
    showChecked(m_overlay, overlay);
    Texts::set(m_overlay, L10n::showOverlay());
    showChecked(m_hideWhenIdle,
                SettingsBinding::boolean(store, SettingsKeys::overlayHideWhenIdle));
    Texts::set(m_hideWhenIdle, L10n::hideOverlayIdle());
    // Disabled rather than hidden while the overlay is off, so its stored choice stays visible.
    m_hideWhenIdle->setEnabled(overlay);
    showChecked(m_autoSwitch, SettingsBinding::boolean(store, SettingsKeys::autoSwitchLayout));
    Texts::set(m_autoSwitch, L10n::autoSwitchLayout());
    showChecked(m_normalization,
                SettingsBinding::boolean(store, SettingsKeys::audioNormalization));
    Texts::set(m_normalization, L10n::audioNormalization());

    Texts::set(m_qualityLabel, L10n::audioQuality());
    SettingsBinding::showChoices(m_quality, qualities(),
                                 SettingsBinding::string(store, SettingsKeys::audioQuality));
    Texts::set(m_qualityHint, L10n::audioQualityDesc());

    Texts::set(m_microphoneLabel, L10n::microphone());
    // The system default comes first, with an empty id, which is the value applyMicrophones()
    // writes when a device disappears. Device names are captured by value into title functions and
    // are shown as the device reports them, untranslated.
    QList<Choice> microphones{{&L10n::systemDefault, QString()}};
    for (const MicrophoneDevice& d : m_microphones) {
        const QString name = d.localizedName;
        microphones.append({[name] { return name; }, d.uniqueID});
    }
    SettingsBinding::showChoices(
        m_microphone, microphones,
        SettingsBinding::string(store, SettingsKeys::selectedMicrophone));
}
