// The Settings page: what each control shows for stored, absent and broken
// values, what it writes (and that nothing else is written), the shortcut
// capture through the hotkey service, the microphone rule, launch at login
// and the push when the page goes.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/L10n.h"
#include "core/WindowOpener.h"
#include "fakes/FakeNotifier.h"
#include "fakes/FakeDesktopPortal.h"
#include "fakes/FakeInputAccess.h"
#include "fakes/FakeKeyEventSource.h"
#include "fakes/FakeOverlay.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/SettingsAppTab.h"
#include "mainwindow/SettingsKeysTab.h"
#include "mainwindow/SettingsSection.h"
#include "mainwindow/SettingsSoundTab.h"
#include "mainwindow/SettingsTextTab.h"
#include "pipeline/HotkeyService.h"
#include "platform/KeyCodes.h"
#include "platform/MicrophoneList.h"
#include "platform/Threading.h"
#include "platform/linux/Autostart.h"
#include "platform/linux/GlobalShortcutsPortal.h"
#include "records/HistoryService.h"
#include "records/SyncService.h"
#include "records/TextExpansionService.h"
#include "service/AuthTestFixture.h"
#include "support/Screenshots.h"
#include "ui/Badge.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"

using testsupport::waitUntil;

// The code the tests send as a key press and set as a plain hotkey. Expected labels come from
// HotkeyService::displayName, never from this number.
constexpr qint64 kF5 = 96;

namespace {

// devices returns whatever list holds. nullopt stands for a listing that could not be made, and an
// empty list for no devices. It starts empty, not nullopt.
class FakeMicrophones : public MicrophoneList {
public:
    std::optional<QList<MicrophoneDevice>> list = QList<MicrophoneDevice>{};
    std::optional<QList<MicrophoneDevice>> devices() override { return list; }
    void set(QList<MicrophoneDevice> devices) { list = std::move(devices); }
};

// Only openBuiltinStyleEditor leaves a trace, recorded as tone|title. Every other window request
// does nothing.
class RecordingWindows : public WindowOpener {
public:
    QStringList calls;
    void openMainWindow() override {}
    void showLoginWindow() override {}
    void showOnboardingWindow() override {}
    void openEditorWindow() override {}
    void openBuiltinStyleEditor(const QString& tone, const QString& title) override {
        calls << tone + "|" + title;
    }
    void openSettings() override {}
    void restoreAccessoryModeIfNeeded() override {}
};

// The constructor builds a HotkeyService over the shared SettingsStore and points the context at
// it and at the test's microphones, overlay and windows before any page is built. pushes counts
// the context's pushSettings calls, and menuRebuilds counts the service's rebuildMenu
// collaborator.
class SettingsPage : public MainWindowFixture {
public:
    SettingsStore& store = SettingsStore::shared();
    FakeKeyEventSource keys;
    FakeInputAccess access;
    FakeOverlay overlay;
    FakeMicrophones microphones;
    RecordingWindows windows;
    int pushes = 0;
    int menuRebuilds = 0;
    std::unique_ptr<HotkeyService> hotkeys;
    std::unique_ptr<SettingsSection> page;

    SettingsPage() {
        HotkeyService::Collaborators c;
        c.rebuildMenu = [this] { ++menuRebuilds; };
        hotkeys = std::make_unique<HotkeyService>(store, clock, keys, access, overlay, appState, c);
        // setup runs here, before any page is built from the context.
        hotkeys->setup();
        context.hotkeys = hotkeys.get();
        context.overlay = &overlay;
        context.microphones = &microphones;
        context.windows = &windows;
        context.pushSettings = [this] { ++pushes; };
        // The context's rebuildMenu goes through the service rather than straight to the counter.
        context.rebuildMenu = [this] { hotkeys->rebuildMenu(); };
    }
    // The page is built from a context pointing at the service, so the page goes first.
    ~SettingsPage() override {
        page.reset();
        hotkeys.reset();
    }

    // Builds the page and lets it appear as the frame does.
    SettingsSection& open() {
        // Assigning a new page destroys any earlier one here.
        page = std::make_unique<SettingsSection>(context);
        page->resize(760, 900);
        page->show();
        // This is the call the frame makes when the page shows. The listing it starts is awaited
        // next.
        page->notifyAppeared();
        waitForListing();
        return *page;
    }
    // The microphones are listed off the main thread; their answer arrives
    // as a queued call.
    void waitForListing() {
        // Waits up to 20 s for the background listing, then delivers posted events so the queued
        // answer fills the combo before the test reads it.
        EXPECT_TRUE(waitForAsyncWork(20000));
        QCoreApplication::sendPostedEvents();
    }
    template <typename T>
    T* find(const QString& name) {
        // Looks the control up by objectName. A missing one is reported with its name and null is
        // returned.
        T* w = page->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QString comboText(const QString& key) { return find<QComboBox>(key)->currentText(); }
    bool checked(const QString& key) { return find<QAbstractButton>(key)->isChecked(); }
    QString text(const QString& name) { return find<QLabel>(name)->text(); }
    // Selects by visible title. activated is emitted by hand because setCurrentIndex does not emit
    // it, and the tests expect the write to follow a user's choice.
    void pick(const QString& key, const QString& title) {
        QComboBox* combo = find<QComboBox>(key);
        const int index = combo->findText(title);
        // An ASSERT in a void helper returns from pick only, not from the calling test.
        ASSERT_GE(index, 0) << title.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The tab a control sits on (the tab widget hides the other tabs).
    QWidget* tabOf(QWidget* w) {
        // Walks up the parents to one of the four tab pages. The result is null if the widget sits
        // on none of them.
        const QList<QWidget*> tabs{page->keysTab(), page->textTab(), page->soundTab(),
                                   page->appTab()};
        while (w && !tabs.contains(w)) w = w->parentWidget();
        return w;
    }
    // Clicks as a user would: on its tab, only when it can be seen and used.
    void click(const QString& name) {
        QAbstractButton* b = find<QAbstractButton>(name);
        QWidget* tab = tabOf(b);
        // Brings the button's tab to the front, as a user would have to before clicking.
        for (int i = 0; i < page->tabs()->count(); ++i)
            if (page->tabs()->widget(i)->isAncestorOf(tab)) page->tabs()->setCurrentIndex(i);
        // isVisibleTo(tab) checks only the widgets between the button and its tab. A button hidden
        // by its own row fails here, and so does a disabled one.
        ASSERT_TRUE(b->isVisibleTo(tab) && b->isEnabled()) << name.toStdString();
        b->click();
    }
    // Visibility is judged relative to the control's tab, so a control on a tab that is not in
    // front still counts as shown.
    bool shown(const QString& name) {
        QWidget* w = find<QWidget>(name);
        return w->isVisibleTo(tabOf(w));
    }
    // Every stored key, used to check that the page wrote nothing or exactly one key.
    static QJsonObject storedSettings() { return SettingsStore::shared().snapshot(); }
};

// ------------------------------------------------------------ defaults, loading

TEST_F(SettingsPage, AnEmptyStoreShowsEveryDefaultAndStaysEmpty) {
    // The test relies on the fixture starting from an empty shared store.
    ASSERT_TRUE(storedSettings().isEmpty());
    open();
    // Each tab in turn, as a user would look at them.
    for (int i = 0; i < 4; ++i) page->tabs()->setCurrentIndex(i);

    EXPECT_EQ(page->tabs()->tabText(0), "Keys");
    EXPECT_EQ(page->tabs()->tabText(2), "Sound && view") << "a literal ampersand";
    // Segment 0 is the hold mode, matching the caption below. Index 1 writes toggle in the writing
    // test.
    EXPECT_EQ(find<SegmentedControl>("recordingMode")->currentIndex(), 0);
    EXPECT_EQ(text("recordingModeCaption"), "Hold key to record, release to stop");
    EXPECT_TRUE(checked("openWindowOnLaunch"));
    EXPECT_EQ(comboText("translateTargetLanguage"), "English");
    EXPECT_EQ(comboText("toneStyle"), "None");
    EXPECT_FALSE(shown("editPrompt"));
    EXPECT_FALSE(checked("replaceProfanity"));
    EXPECT_EQ(comboText("interfaceLanguage"), "English");
    EXPECT_EQ(comboText("recognitionLanguage"), "Russian");
    // Ducking defaults to the middle segment, the only mode that shows the level row.
    EXPECT_EQ(find<SegmentedControl>("audioDucking")->currentIndex(), 1);
    EXPECT_TRUE(shown("duckingLevelRow"));
    EXPECT_EQ(text("duckingLevelValue"), "50%");
    EXPECT_TRUE(checked("soundEnabled"));
    EXPECT_EQ(text("soundVolumeValue"), "50%");
    EXPECT_TRUE(checked("overlayEnabled"));
    EXPECT_TRUE(checked("overlayHideWhenIdle"));
    EXPECT_TRUE(checked("autoSwitchLayout"));
    EXPECT_TRUE(checked("audioNormalization"));
    EXPECT_EQ(comboText("audioQuality"), "Balanced");
    EXPECT_EQ(comboText("selectedMicrophone"), "System Default");
    EXPECT_FALSE(checked("launchAtLogin"));
    EXPECT_TRUE(checked("sendErrorReports"));
    EXPECT_FALSE(QFile::exists(Autostart::entryPath())) << "opening registers nothing";

    // Leaving pushes once even when nothing changed. The store is checked after that push, so a
    // write at leave time would show.
    page->notifyDisappeared();
    EXPECT_EQ(pushes, 1);
    EXPECT_TRUE(storedSettings().isEmpty()) << "showing the page wrote no default back";
}

TEST_F(SettingsPage, StoredValuesShowAndUnusableOnesShowTheDefaultWithoutBeingRewritten) {
    // shown is compared with the text of a combo or label when the control is one of those.
    // Otherwise it is read as on/off from a checkable button.
    struct Case {
        const char* key;
        QJsonValue stored;
        const char* control;
        QString shown;  // combo text, label text, or "on"/"off"
    };
    // A value of the wrong JSON type falls back to the default. A string that matches no entry
    // leaves the combo with no text. 47.9 shows as 47%, so fractional volumes are cut down, not
    // rounded.
    const Case cases[] = {
        {"soundEnabled", false, "soundEnabled", "off"},
        {"overlayHideWhenIdle", 0, "overlayHideWhenIdle", "off"},
        {"autoSwitchLayout", "banana", "autoSwitchLayout", "on"},  // not a Boolean: default
        {"audioNormalization", QJsonArray{}, "audioNormalization", "on"},
        {"replaceProfanity", "yes", "replaceProfanity", "on"},
        {"sendErrorReports", false, "sendErrorReports", "off"},
        {"audioQuality", "best", "audioQuality", "Maximum"},
        {"audioQuality", 3, "audioQuality", "Balanced"},  // a number: default
        {"audioQuality", "ultra", "audioQuality", ""},    // unknown: no entry
        {"toneStyle", "cultured", "toneStyle", ""},
        {"toneStyle", "theses", "toneStyle", "Bullet points"},
        {"interfaceLanguage", "de", "interfaceLanguage", "Deutsch"},
        {"recognitionLanguage", "ko", "recognitionLanguage", "Korean"},
        {"translateTargetLanguage", "ja", "translateTargetLanguage", "Japanese"},
        {"duckingLevel", "abc", "duckingLevelValue", "50%"},
        {"duckingLevel", 35, "duckingLevelValue", "35%"},
        {"soundVolume", 47.9, "soundVolumeValue", "47%"},
        {"soundVolume", "nan", "soundVolumeValue", "50%"},
    };
    for (const Case& c : cases) {
        // The trace wraps the stored value in an array, because a bare scalar cannot be a
        // QJsonDocument.
        SCOPED_TRACE(
            std::string(c.key) + " = " +
            QJsonDocument(QJsonArray{c.stored}).toJson(QJsonDocument::Compact).toStdString());
        // Every current key is passed with an empty map, so each case starts from an empty store
        // and the size check counts only this key.
        store.setMany({}, store.snapshot().keys());
        store.set(c.key, c.stored);
        open();
        // The control is tried as a combo, then a label, then a button, so duckingLevelValue and
        // soundVolumeValue are read as labels.
        if (auto* combo = page->findChild<QComboBox*>(c.control)) {
            EXPECT_EQ(combo->currentText(), c.shown);
        } else if (auto* label = page->findChild<QLabel*>(c.control)) {
            EXPECT_EQ(label->text(), c.shown);
        } else {
            EXPECT_EQ(checked(c.control), c.shown == "on");
        }
        page->notifyDisappeared();
        // Closing pushes and could write back. The stored value must stay the same JSON, type
        // included.
        EXPECT_EQ(store.value(c.key), c.stored) << "the page rewrote the stored value";
        EXPECT_EQ(storedSettings().size(), 1);
    }
}

TEST_F(SettingsPage, AnUnknownToneMarksNothingShowsNoEditButtonAndIsKept) {
    store.set("toneStyle", "grammar");
    open();
    EXPECT_EQ(find<QComboBox>("toneStyle")->currentIndex(), -1);
    EXPECT_FALSE(shown("editPrompt"));
    // A language change redraws the tab; the unknown tone is still not written.
    store.set("interfaceLanguage", "ru");
    // The unknown value stays after the redraw, though no combo entry matches it.
    EXPECT_EQ(store.value("toneStyle"), "grammar");
}

// ------------------------------------------------------------ writing

TEST_F(SettingsPage, EachControlWritesItsKeyAndNothingElse) {
    struct Case {
        const char* key;
        std::function<void(SettingsPage&)> act;
        QJsonValue written;
    };
    // Sliders move in steps of five, so position 7 writes 7 × 5 = 35 and position 20 writes 20 × 5
    // = 100. Ducking mode is written as the segment index 2, and recording mode as the word
    // toggle.
    const Case cases[] = {
        {"recordingMode",
         [](SettingsPage& t) { t.find<SegmentedControl>("recordingMode")->setCurrentIndex(1); },
         "toggle"},
        {"openWindowOnLaunch", [](SettingsPage& t) { t.click("openWindowOnLaunch"); }, false},
        {"translateTargetLanguage",
         [](SettingsPage& t) { t.pick("translateTargetLanguage", "Chinese"); }, "zh"},
        {"toneStyle", [](SettingsPage& t) { t.pick("toneStyle", "Condensed"); }, "summary"},
        {"replaceProfanity", [](SettingsPage& t) { t.click("replaceProfanity"); }, true},
        {"interfaceLanguage", [](SettingsPage& t) { t.pick("interfaceLanguage", "Türkçe"); }, "tr"},
        {"recognitionLanguage",
         [](SettingsPage& t) { t.pick("recognitionLanguage", "Portuguese"); }, "pt"},
        {"audioDucking",
         [](SettingsPage& t) { t.find<SegmentedControl>("audioDucking")->setCurrentIndex(2); }, 2},
        {"duckingLevel", [](SettingsPage& t) { t.find<QSlider>("duckingLevel")->setValue(7); }, 35},
        {"soundEnabled", [](SettingsPage& t) { t.click("soundEnabled"); }, false},
        {"soundVolume", [](SettingsPage& t) { t.find<QSlider>("soundVolume")->setValue(20); },
         100.0},
        {"overlayEnabled", [](SettingsPage& t) { t.click("overlayEnabled"); }, false},
        {"overlayHideWhenIdle", [](SettingsPage& t) { t.click("overlayHideWhenIdle"); }, false},
        {"autoSwitchLayout", [](SettingsPage& t) { t.click("autoSwitchLayout"); }, false},
        {"audioNormalization", [](SettingsPage& t) { t.click("audioNormalization"); }, false},
        {"audioQuality", [](SettingsPage& t) { t.pick("audioQuality", "Faster"); }, "fast"},
        {"sendErrorReports", [](SettingsPage& t) { t.click("sendErrorReports"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        store.setMany({}, store.snapshot().keys());
        open();
        c.act(*this);
        EXPECT_EQ(store.value(c.key), c.written);
        EXPECT_EQ(storedSettings().size(), 1) << "one control, one key";
        page.reset();
    }
}

TEST_F(SettingsPage, TheMicrophonePickerWritesTheDeviceIdentifier) {
    // Each device is an identifier and a title. The picker puts System Default first, giving three
    // entries.
    microphones.set({{"alsa_input.usb-mic", "USB Mic"}, {"alsa_input.pci", "Built-in"}});
    open();
    QComboBox* combo = find<QComboBox>("selectedMicrophone");
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "System Default");
    pick("selectedMicrophone", "Built-in");
    EXPECT_EQ(store.value("selectedMicrophone"), "alsa_input.pci");
    pick("selectedMicrophone", "System Default");
    // System Default writes an empty string rather than removing the key.
    EXPECT_EQ(store.value("selectedMicrophone"), "");
}

// ------------------------------------------------------------ sound & view

TEST_F(SettingsPage, LevelRowsFollowTheirSwitchesAndKeepTheirValues) {
    store.set("duckingLevel", 35);
    store.set("soundVolume", 80.0);
    open();
    auto* ducking = find<SegmentedControl>("audioDucking");
    // Modes 0 and 2 hide the ducking level row. Only mode 1 shows it.
    for (int mode : {0, 2}) {
        ducking->setCurrentIndex(mode);
        EXPECT_FALSE(shown("duckingLevelRow")) << mode;
    }
    ducking->setCurrentIndex(1);
    EXPECT_TRUE(shown("duckingLevelRow"));
    EXPECT_EQ(text("duckingLevelValue"), "35%");
    // The stored 35 maps back to slider position 35 / 5 = 7.
    EXPECT_EQ(find<QSlider>("duckingLevel")->value(), 7);

    click("soundEnabled");
    EXPECT_FALSE(shown("soundVolumeRow"));
    click("soundEnabled");
    EXPECT_TRUE(shown("soundVolumeRow"));
    EXPECT_EQ(text("soundVolumeValue"), "80%");
    // Hiding and showing the volume row leaves the stored 80.0 untouched.
    EXPECT_EQ(store.value("soundVolume"), 80.0);

    // An out-of-range stored ducking value marks no segment and hides the row.
    store.set("audioDucking", 7);
    // The open page follows a store change without being reopened.
    EXPECT_EQ(ducking->currentIndex(), -1);
    EXPECT_FALSE(shown("duckingLevelRow"));
}

TEST_F(SettingsPage, SlidersMoveInStepsOfFive) {
    open();
    QSlider* slider = find<QSlider>("soundVolume");
    // With a step of five, the maximum is 20, so positions 0 to 20 cover 0 to 100%.
    EXPECT_EQ(slider->maximum() * SettingsSoundTab::kSliderStep, 100);
    // One step up from the default 50 gives 55. One step down on ducking gives 45.
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(store.value("soundVolume"), 55.0);
    EXPECT_EQ(text("soundVolumeValue"), "55%");
    find<QSlider>("duckingLevel")->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(store.value("duckingLevel"), 45);
    // The ducking level must be stored as a JSON number, not a string.
    EXPECT_TRUE(store.value("duckingLevel").isDouble());
}

TEST_F(SettingsPage, HideWhenIdleReappliesTheIdlePillOnly) {
    open();
    // current is what the overlay reports showing. states collects each state the page asks it to
    // show.
    overlay.current = OverlayState::idle;
    click("overlayHideWhenIdle");
    ASSERT_EQ(overlay.states.size(), 1u);
    EXPECT_EQ(overlay.states[0], OverlayState::idle);

    // While recording, a second toggle asks the overlay for nothing.
    overlay.current = OverlayState::recording;
    click("overlayHideWhenIdle");
    EXPECT_EQ(overlay.states.size(), 1u) << "a recording pill is left alone";

    // Turning the overlay off dims the switch and keeps its value.
    click("overlayEnabled");
    // The hide switch stays checked while dimmed, so its value is not lost.
    EXPECT_FALSE(find<Switch>("overlayHideWhenIdle")->isEnabled());
    EXPECT_TRUE(checked("overlayHideWhenIdle"));
    EXPECT_EQ(overlay.states.size(), 1u) << "the overlay switch itself shows nothing";
}

TEST_F(SettingsPage, AStoredMicrophoneThatIsAbsentWhenThePageOpensGoesBackToTheDefault) {
    struct Case {
        QString stored;
        std::optional<QList<MicrophoneDevice>> devices;
        QJsonValue after;
        QString shown;
    };
    const QList<MicrophoneDevice> two{{"mic.a", "Mic A"}, {"mic.b", "Mic B"}};
    // The choice is cleared to an empty string when the device list is known and lacks it. A
    // nullopt list keeps the stored identifier, and the combo shows no text.
    const Case cases[] = {
        {"mic.b", two, "mic.b", "Mic B"},
        {"mic.gone", two, "", "System Default"},
        {"mic.a", QList<MicrophoneDevice>{}, "", "System Default"},
        {"", two, "", "System Default"},
        // The audio server could not be asked: that is no sign the device is gone.
        {"mic.a", std::nullopt, "mic.a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        store.set("selectedMicrophone", c.stored);
        // Assigned directly because set() cannot take nullopt.
        microphones.list = c.devices;
        open();
        EXPECT_EQ(store.value("selectedMicrophone"), c.after);
        EXPECT_EQ(comboText("selectedMicrophone"), c.shown);
        page.reset();
    }
    // The device coming back later does not bring the choice back.
    microphones.set(two);
    // The store is set to what the clearing left, then the page reopens with both devices listed.
    store.set("selectedMicrophone", "");
    open();
    EXPECT_EQ(store.value("selectedMicrophone"), "");
}

TEST_F(SettingsPage, DevicesThatComeAndGoShowWhileThePageIsOpen) {
    microphones.set({{"mic.a", "Mic A"}});
    store.set("selectedMicrophone", "mic.a");
    open();
    microphones.set({{"mic.a", "Mic A"}, {"mic.usb", "USB Headset"}});
    // devicesChanged starts a new listing, which arrives as a queued call like the first.
    emit microphones.devicesChanged();
    waitForListing();
    QComboBox* combo = find<QComboBox>("selectedMicrophone");
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), "USB Headset");
    // The current choice survives the rebuilt list.
    EXPECT_EQ(combo->currentText(), "Mic A");
}

TEST_F(SettingsPage, AnAudioServerThatIsSlowToAnswerDoesNotHoldUpThePage) {
    // Answers when released, or after 20 s.
    class SlowMicrophones : public MicrophoneList {
    public:
        // Blocks the listing thread until answer() sets the flag or 20 s pass, then returns one
        // device either way.
        std::optional<QList<MicrophoneDevice>> devices() override {
            std::unique_lock lock(m_mutex);
            // The predicate guards against spurious wake-ups and against a notify sent before the
            // wait begins.
            m_cv.wait_for(lock, std::chrono::seconds(20), [this] { return m_answer; });
            return QList<MicrophoneDevice>{{"mic.usb", "USB Headset"}};
        }
        void answer() {
            {
                // The flag is set under the lock and the notify comes after releasing it, so the
                // woken thread sees the flag.
                std::lock_guard lock(m_mutex);
                m_answer = true;
            }
            m_cv.notify_all();
        }

    private:
        std::mutex m_mutex;
        std::condition_variable m_cv;
        bool m_answer = false;
    } slow;
    // Set before the page is built, so the page lists from slow.
    context.microphones = &slow;
    page = std::make_unique<SettingsSection>(context);
    page->show();
    QElapsedTimer shown;
    shown.start();
    page->notifyAppeared();
    // notifyAppeared must return well within the 20 s wait, so the listing cannot block this
    // thread.
    EXPECT_LT(shown.elapsed(), 5000);
    QComboBox* combo = find<QComboBox>("selectedMicrophone");
    EXPECT_EQ(combo->count(), 1);  // the default only, until the server answers
    // Releases the listing thread. waitForListing then delivers its answer.
    slow.answer();
    waitForListing();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "USB Headset");
    // The page is destroyed while slow, a local, still exists.
    page.reset();
}

// ------------------------------------------------------------ keys

TEST_F(SettingsPage, ResetShowsOnlyWhenItWouldChangeSomething) {
    struct Case {
        const char* what;
        std::function<void(HotkeyService&)> set;
        bool dictationReset;
        bool translateReset;
    };
    // Each case starts from the same base: no capture, key 61 held alone, and no translate key.
    // Dictation reset shows when the key differs from that base by code or by being a plain key.
    // Translate reset shows once any translate key is set, code 0 included. During a capture
    // neither shows.
    const Case cases[] = {
        {"defaults", [](HotkeyService&) {}, false, false},
        {"right Ctrl alone", [](HotkeyService& h) { h.setHotkey(62, true, 0); }, true, false},
        {"Right Alt with Shift", [](HotkeyService& h) { h.setHotkey(61, true, KeyFlags::shift); },
         true, false},
        {"Right Alt as a plain key", [](HotkeyService& h) { h.setHotkey(61, false, 0); }, true,
         false},
        {"translate set", [](HotkeyService& h) { h.setTranslateHotkey(54, true); }, false, true},
        {"translate key code 0", [](HotkeyService& h) { h.setTranslateHotkey(0, false); }, false,
         true},
        {"capturing dictation",
         [](HotkeyService& h) {
             h.setHotkey(62, true, 0);
             h.setIsRecordingHotkey(true);
         },
         false, false},
        {"capturing translate",
         [](HotkeyService& h) {
             h.setTranslateHotkey(54, true);
             h.startRecordingTranslateHotkey();
         },
         false, false},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends any capture left by the previous case before restoring the base keys.
        hotkeys->cancelRecordingHotkey();
        hotkeys->setHotkey(61, true, 0);
        hotkeys->clearTranslateHotkey();
        c.set(*hotkeys);
        EXPECT_EQ(shown("dictationReset"), c.dictationReset);
        EXPECT_EQ(shown("translateReset"), c.translateReset);
        // The paste-last group has no reset button at all.
        EXPECT_EQ(page->findChild<QPushButton*>("pasteLastReset"), nullptr);
    }
}

// "Reset" works whenever it shows, so it must not look like a button that
// is switched off: drawn enabled it differs plainly from itself disabled.
TEST_F(SettingsPage, ResetLooksEnabled) {
    open();
    hotkeys->setHotkey(62, true, 0);
    hotkeys->setTranslateHotkey(54, true);
    for (const char* name : {"dictationReset", "translateReset"}) {
        SCOPED_TRACE(name);
        auto* reset = find<QPushButton>(name);
        ASSERT_TRUE(shown(name));
        // Grabs the button enabled and disabled, then counts pixels whose largest channel
        // difference is at least 48. At least 20 such pixels must differ.
        const QImage enabled = reset->grab().toImage();
        reset->setEnabled(false);
        const QImage disabled = reset->grab().toImage();
        // Re-enabled so the next button and the screenshot see it enabled.
        reset->setEnabled(true);
        int plain = 0;
        for (int y = 0; y < enabled.height(); ++y)
            for (int x = 0; x < enabled.width(); ++x) {
                const QColor a = enabled.pixelColor(x, y), b = disabled.pixelColor(x, y);
                plain += std::max({qAbs(a.red() - b.red()), qAbs(a.green() - b.green()),
                                   qAbs(a.blue() - b.blue())}) >= 48;
            }
        EXPECT_GE(plain, 20) << "the enabled button looks like the disabled one";
    }
    // The screenshot's result is not checked.
    testsupport::saveScreenshot(page->tabs()->widget(0), "settings-keys-reset-en");
}

TEST_F(SettingsPage, StartingOneCaptureEndsTheOthers) {
    open();
    // Three digits, one per capture flag, in the order dictation, translate, paste last. For
    // example, 010 means only translate is capturing.
    auto capturing = [&] {
        return QString("%1%2%3")
            .arg(hotkeys->isRecordingHotkey())
            .arg(hotkeys->isRecordingTranslateHotkey())
            .arg(hotkeys->isRecordingPasteLastHotkey());
    };
    // Badge digits in the same order, with 1 where the badge shows the capture prompt.
    auto badges = [&] {
        QStringList out;
        for (const char* g : {"dictationBadge", "translateBadge", "pasteLastBadge"})
            out << (find<Badge>(g)->text() == "Press any key..." ? "1" : "0");
        return out.join("");
    };
    // Each click starts one capture and must end the other two, in both orders of moving between
    // groups.
    const std::pair<const char*, const char*> steps[] = {
        {"pasteLastChange", "001"}, {"dictationChange", "100"}, {"translateChange", "010"},
        {"pasteLastChange", "001"}, {"translateChange", "010"}, {"dictationChange", "100"},
    };
    for (const auto& [button, expected] : steps) {
        click(button);
        EXPECT_EQ(capturing(), expected) << button;
        EXPECT_EQ(badges(), expected) << button;
    }
    // While capturing, the change button reads Cancel, and a second click ends the capture.
    EXPECT_EQ(find<QPushButton>("dictationChange")->text(), "Cancel");
    click("dictationChange");
    EXPECT_EQ(capturing(), "000");
    EXPECT_EQ(find<QPushButton>("dictationChange")->text(), "Change Hotkey");
}

TEST_F(SettingsPage, ACapturedKeyIsStoredByTheServiceAndShownInItsBadge) {
    open();
    click("dictationChange");
    // The service finishes the capture later, hence the wait on its flag.
    keys.press(kF5);
    keys.release(kF5);
    ASSERT_TRUE(waitUntil([&] { return !hotkeys->isRecordingHotkey(); }));
    // The key code is stored as a JSON number and compared as a double.
    EXPECT_EQ(store.value("hotkeyKeyCode"), double(kF5));
    EXPECT_EQ(find<Badge>("dictationBadge")->text(), HotkeyService::displayName(kF5, 0, false));
    EXPECT_TRUE(shown("dictationReset"));

    // Reset returns the key to the base, 61 held alone, and then hides itself.
    click("dictationReset");
    EXPECT_EQ(store.value("hotkeyKeyCode"), 61);
    EXPECT_EQ(find<Badge>("dictationBadge")->text(), HotkeyService::displayName(61, 0, true));
    EXPECT_FALSE(shown("dictationReset"));
    EXPECT_EQ(menuRebuilds, 2) << "the capture and the reset each rebuild the menu";
}

// Where the desktop lets no application hear keys, each group shows the
// commands to bind in the desktop's settings, and nothing to capture.
TEST_F(SettingsPage, ADesktopWithoutKeysShowsTheCommandsInPlaceOfTheCapture) {
    // Set on the context before opening, so the page is built in the command form.
    context.hotkeysByCommands = true;
    store.set("interfaceLanguage", "en");
    open();
    EXPECT_EQ(find<Badge>("dictationBadge")->text(),
              "ormil --start-dictation\normil --stop-dictation");
    EXPECT_EQ(find<Badge>("translateBadge")->text(),
              "ormil --start-translation\normil --stop-translation");
    EXPECT_EQ(find<Badge>("pasteLastBadge")->text(), "Not available on this desktop");
    for (const char* name : {"dictationChange", "translateChange", "pasteLastChange",
                             "dictationReset", "translateReset"})
        EXPECT_FALSE(shown(name)) << name;
    // A key set earlier on X11 does not bring the capture back.
    hotkeys->setHotkey(kF5, false, 0);
    // A key set after opening still leaves the badge showing commands and no reset.
    EXPECT_EQ(find<Badge>("dictationBadge")->text(),
              "ormil --start-dictation\normil --stop-dictation");
    EXPECT_FALSE(shown("dictationReset"));
    testsupport::saveScreenshot(page.get(), "settings-keys-commands-en");
}

TEST_F(SettingsPage, TranslateResetRemovesItsKeysAndRebuildsTheMenuOnce) {
    // Set before the page opens, and menu rebuilds are counted from before, so this call's rebuild
    // is left out.
    hotkeys->setTranslateHotkey(54, true, 0);
    ASSERT_TRUE(store.contains("translateKeyCode"));
    open();
    EXPECT_EQ(find<Badge>("translateBadge")->text(), HotkeyService::displayName(54, 0, true));
    const int before = menuRebuilds;
    click("translateReset");
    // All three translate keys are removed, not set to defaults.
    for (const char* key : {"translateKeyCode", "translateModifiers", "translateIsModifier"})
        EXPECT_FALSE(store.contains(key)) << key;
    EXPECT_EQ(menuRebuilds - before, 1);
    EXPECT_EQ(find<Badge>("translateBadge")->text(), "Not set");
    EXPECT_FALSE(shown("translateReset"));
    EXPECT_TRUE(testsupport::debugLogText().contains("[Hotkey] Translate hotkey cleared"));
}

TEST_F(SettingsPage, TheModeCaptionFollowsTheRecordingMode) {
    open();
    find<SegmentedControl>("recordingMode")->setCurrentIndex(1);
    EXPECT_EQ(text("recordingModeCaption"), "Press once to start, press again to stop");
    // Index 1 also switches the service into toggle mode.
    EXPECT_TRUE(hotkeys->isToggleMode());
    find<SegmentedControl>("recordingMode")->setCurrentIndex(0);
    EXPECT_EQ(text("recordingModeCaption"), "Hold key to record, release to stop");
}

// ------------------------------------------------------------ text

TEST_F(SettingsPage, EditPromptOpensTheToneEditorTitledInTheCurrentLanguage) {
    open();
    // Only a tone other than None shows the edit button.
    pick("toneStyle", "Formal");
    ASSERT_TRUE(shown("editPrompt"));
    EXPECT_EQ(find<QToolButton>("editPrompt")->toolTip(), "Edit prompt");
    // The first click opens the editor titled in English.
    click("editPrompt");
    // After a language change the picker and the editor's title follow it.
    store.set("interfaceLanguage", "ru");
    // The tab redraws while the page stays open, and the picker keeps the same tone under its
    // Russian name.
    EXPECT_EQ(comboText("toneStyle"), L10n::toneFormal());
    EXPECT_NE(comboText("toneStyle"), "Formal");
    click("editPrompt");
    // Each editor call carries the tone key and its title in the language of the moment.
    EXPECT_EQ(windows.calls, QStringList({"formal|Formal", "formal|" + L10n::toneFormal()}));
    EXPECT_EQ(page->tabs()->tabText(0), L10n::settingsTabKeys());
    EXPECT_EQ(comboText("interfaceLanguage"), "Русский");
    EXPECT_EQ(comboText("recognitionLanguage"), "Russian") << "language names stay fixed";

    pick("toneStyle", L10n::toneNone());
    EXPECT_FALSE(shown("editPrompt"));
}

// ------------------------------------------------------------ app

TEST_F(SettingsPage, LaunchAtLoginWritesAndRemovesTheAutostartEntry) {
    open();
    const QString entry = Autostart::entryPath();
    // The entry path lies under the test root, so the test never touches the user's autostart
    // folder.
    EXPECT_TRUE(entry.startsWith(testsupport::root())) << entry.toStdString();
    click("launchAtLogin");
    ASSERT_TRUE(QFile::exists(entry));
    const QString text = QString::fromUtf8(testsupport::readFile(entry));
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    // The Exec line quotes the running binary's path.
    EXPECT_TRUE(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\"\n"))
        << text.toStdString();
    EXPECT_EQ(store.value("launchAtLogin"), true);
    // Redraws (a language change relabels the whole page) write nothing more.
    QFile::remove(entry);
    // With the file gone, two redraws must not write it again. The entry would reappear if a
    // redraw re-registered.
    store.set("interfaceLanguage", "ru");
    store.set("interfaceLanguage", "en");
    EXPECT_FALSE(QFile::exists(entry)) << "the entry was written a second time";
    EXPECT_TRUE(checked("launchAtLogin"));
    // A file is put back so the uncheck below has an entry to remove.
    testsupport::writeFile(entry, "[Desktop Entry]\n");

    click("launchAtLogin");
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(store.value("launchAtLogin"), false);
    // A file written after the removal must survive a redraw, showing that a redraw does not
    // remove it again.
    testsupport::writeFile(entry, "kept");
    store.set("interfaceLanguage", "de");
    EXPECT_TRUE(QFile::exists(entry)) << "the entry was removed a second time";
    // Successful changes log nothing under the settings prefix.
    EXPECT_FALSE(testsupport::debugLogText().contains("[Settings]"));
}

TEST_F(SettingsPage, AFailedLaunchAtLoginChangeIsLoggedAndUndone) {
    // The autostart folder cannot be made (a file stands in its place),
    // whoever runs the test.
    const QString folder = QFileInfo(Autostart::entryPath()).path();
    // Makes the parent, then writes a file where the autostart folder should be, so creating the
    // folder fails whatever the user's rights.
    QDir().mkpath(QFileInfo(folder).path());
    testsupport::writeFile(folder, "not a folder");
    open();
    click("launchAtLogin");
    // The switch goes back off, nothing is stored, and exactly one error line is logged.
    EXPECT_FALSE(checked("launchAtLogin"));
    EXPECT_FALSE(store.contains("launchAtLogin")) << "a failure is not stored as success";
    EXPECT_EQ(testsupport::debugLogText().count("[Settings] SMAppService error: "), 1);

    // Removal that fails: the entry is a folder that cannot be removed as a file.
    QFile::remove(folder);
    // A folder with a child at the entry path cannot be removed as a file.
    QDir().mkpath(Autostart::entryPath() + "/stuck");
    // Stored as on while the page is open, so the switch shows on before the click.
    store.set("launchAtLogin", true);
    click("launchAtLogin");
    EXPECT_TRUE(checked("launchAtLogin"));
    EXPECT_EQ(store.value("launchAtLogin"), true);
    EXPECT_EQ(testsupport::debugLogText().count("[Settings] SMAppService error: "), 2);
}

TEST_F(SettingsPage, AboutShowsTheVersionAndTheServiceHost) {
    // The service base comes from the environment, and the page shows only its host.
    qputenv("ORMIL_API_BASE", "http://127.0.0.1:4567");
    const QString saved = QCoreApplication::applicationVersion();
    // An empty application version shows as a question mark.
    QCoreApplication::setApplicationVersion({});
    open();
    EXPECT_EQ(text("version"), "?");
    EXPECT_EQ(text("backend"), "127.0.0.1");
    page.reset();
    QCoreApplication::setApplicationVersion("2.4.1");
    open();
    EXPECT_EQ(text("version"), "2.4.1");
    // Restores the version for later tests.
    QCoreApplication::setApplicationVersion(saved);
}

// ------------------------------------------------------------ leaving

class SettingsPush : public SettingsPage {
protected:
    // Signs in against a local service that records its requests, so PUTs to the settings path can
    // be counted.
    AuthTestFixture account;
    HistoryService history{testsupport::root() + "/push/Ormil.sqlite", clock, FakeNotifier::unheard()};
    TextExpansionService expansions{testsupport::root() + "/push/text_expansions.json"};
    std::unique_ptr<SyncService> sync;

    // The sync service is built after sign-in over the test's history, expansions and store. The
    // context's push both counts and sends.
    void SetUp() override {
        account.signIn();
        SyncService::Collaborators c;
        c.history = &history;
        c.textExpansions = &expansions;
        c.baseURL = account.apiBase();
        c.send = [this](const HttpRequest& r) { return account.client.send(r); };
        c.account.accessToken = [this] { return account.auth->readToken("access_token").token; };
        c.settings = &store;
        sync = std::make_unique<SyncService>(std::move(c));
        context.pushSettings = [this] {
            ++pushes;
            sync->pushSettings();
        };
    }
    // The sync service goes before the members it points to.
    void TearDown() override { sync.reset(); }
    // Counts the PUT requests the local service has received on the settings path.
    int settingsPuts() {
        int n = 0;
        for (const auto& r : account.service.requests("/sync/settings")) n += r.method == "PUT";
        return n;
    }
};

TEST_F(SettingsPush, LeavingThePageOrARebuildPushesTheSettingsOnce) {
    MainWindowView view(context);
    view.resize(900, 700);
    view.show();
    view.setSelectedSection(SidebarSection::settings);
    // Showing the page pushes nothing.
    EXPECT_EQ(pushes, 0);

    // A rebuild for changed data leaves the page too.
    QPointer<Page> first = view.currentPage();
    // A data change rebuilds the page. The old page is destroyed, and leaving it pushes once.
    NotificationCenter::shared().postDataChanged();
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return settingsPuts() == 1; }));
    EXPECT_EQ(pushes, 1);

    view.setSelectedSection(SidebarSection::home);
    ASSERT_TRUE(waitUntil([&] { return settingsPuts() == 2; }));
    EXPECT_EQ(pushes, 2);
    // Events run a while longer to show that no third PUT arrives late.
    testsupport::processEvents(50);
    EXPECT_EQ(settingsPuts(), 2);
}

// On a Wayland session the desktop holds the shortcuts: the page shows what
// it bound, and Change opens the desktop's own settings instead of capturing.
class SettingsOnWayland : public SettingsPage {
public:
    // A private bus rooted in the test folder, shared by the portal and the client.
    PrivateBus bus{testsupport::root()};
    std::unique_ptr<FakeDesktopPortal> portal;
    std::unique_ptr<GlobalShortcutsPortal> desktop;

    // Binds through the stand-in portal; none: the desktop has no portal.
    void bind(const QMap<QString, QString>& descriptions, bool withPortal = true) {
        // The client reads the hotkeys each time it is asked, so the shortcuts it offers follow
        // the service's current keys.
        ASSERT_FALSE(bus.address().isEmpty());
        if (withPortal) {
            portal = std::make_unique<FakeDesktopPortal>(bus);
            portal->descriptions = descriptions;
        }
        desktop = std::make_unique<GlobalShortcutsPortal>(bus.connect("settings-client"), [this] {
            return QList<GlobalShortcutsPortal::Shortcut>{
                {"dictation", "Hold to dictate", hotkeys->currentKeyCode(),
                 hotkeys->currentModifiers(), hotkeys->currentIsModifierOnly()},
                {"translation", "Translate", hotkeys->translateKeyCode(),
                 hotkeys->translateModifiers(), hotkeys->translateIsModifierOnly()},
                {"paste-last", "Paste last", hotkeys->pasteLastKeyCode(),
                 hotkeys->pasteLastModifiers(), hotkeys->pasteLastIsModifierOnly()}};
        });
        // Key events from the desktop are ignored here.
        desktop->start([](const KeyEvent&) {});
        context.desktopShortcuts = desktop.get();
        if (withPortal) {
            // Without a portal nothing answers ListShortcuts, so the wait is skipped.
            ASSERT_TRUE(waitUntil([&] { return portal->calls.contains("ListShortcuts"); }));
        }
    }
    // Tears down the page, client and portal before leaving the bus. The page reaches the client
    // through the context.
    ~SettingsOnWayland() override {
        page.reset();
        desktop.reset();
        portal.reset();
        bus.disconnect("settings-client");
    }
    QString badge(const char* name) { return find<Badge>(name)->text(); }
};

TEST_F(SettingsOnWayland, TheDesktopsBindingIsShownAndChangeOpensItsSettings) {
    // A translate key is set before binding, so it is offered to the desktop. The binding below
    // gives dictation an unreadable description and paste last a readable one. Translation gets
    // none, so it shows as unbound.
    hotkeys->setTranslateHotkey(54, true, 0);
    // A lone modifier comes back described by a stray symbol on some desktops.
    bind({{"dictation", QString::fromUtf8("\u17c0?")}, {"paste-last", "Ctrl+Alt+V"}});
    open();
    // (named by the key the desktop was offered)
    EXPECT_EQ(badge("dictationBadge"), "Menu");
    EXPECT_EQ(badge("pasteLastBadge"), "Ctrl+Alt+V");
    EXPECT_EQ(badge("translateBadge"), L10n::desktopShortcutNotBound());
    const auto captionOf = [&](const char* group) { return text(group + QString("Caption")); };
    EXPECT_TRUE(captionOf("dictation").contains(L10n::desktopShortcutCaption()));
    // Right Alt and Right Super held alone were offered as the keys the
    // desktop binds exactly, and each card says so once.
    // The example chord is one of the key's own modifier.
    const QString dictationNote = L10n::loneModifierSubstitute(
        HotkeyService::displayName(61, 0, true), QStringLiteral("Menu"), KeyFlags::option);
    // Each note names the offered key and the key it stood in for. Each card must carry its own
    // note exactly once.
    const QString translateNote = L10n::loneModifierSubstitute(
        HotkeyService::displayName(54, 0, true), QStringLiteral("Shift+Menu"), KeyFlags::command);
    EXPECT_EQ(captionOf("dictation").count(dictationNote), 1)
        << captionOf("dictation").toStdString();
    EXPECT_EQ(captionOf("translate").count(translateNote), 1)
        << captionOf("translate").toStdString();
    // section returns the note's text up to the KEY placeholder, and that text must not appear on
    // the paste-last card.
    EXPECT_FALSE(
        captionOf("pasteLast")
            .contains(L10n::loneModifierSubstitute("KEY", "Menu", 0).section("KEY", 0, 0)));
    EXPECT_FALSE(captionOf("dictation").contains(L10n::loneModifierWayland()));
    EXPECT_FALSE(shown("dictationReset"));
    EXPECT_FALSE(shown("translateReset"));

    // The desktop changes a binding: the page follows.
    portal->descriptions["translation"] = "Meta+T";
    // The portal's description has changed. Clicking Change asks the desktop to bind again instead
    // of capturing.
    portal->calls.clear();
    click("translateChange");
    EXPECT_FALSE(hotkeys->isRecordingTranslateHotkey());
    ASSERT_TRUE(waitUntil([&] { return badge("translateBadge") == "Meta+T"; }));
    EXPECT_TRUE(portal->calls.contains("BindShortcuts"));
    click("dictationChange");
    click("pasteLastChange");
    EXPECT_FALSE(hotkeys->isRecordingHotkey() || hotkeys->isRecordingPasteLastHotkey());
    // Nothing was captured, so the dictation key was never written to the store.
    EXPECT_FALSE(store.contains("hotkeyKeyCode"));

    for (const char* language : {"en", "ru"}) {
        store.set("interfaceLanguage", language);
        // Reopened in each language for the screenshots.
        open();
        testsupport::saveScreenshot(page.get(), QString("settings-wayland-keys-%1").arg(language));
    }
}

TEST_F(SettingsOnWayland, AMissingPortalShowsTheCommandsToBind) {
    // No portal on the bus. The client ends in the failed state and the page falls back to the
    // commands.
    bind({}, false);
    open();
    ASSERT_TRUE(
        waitUntil([&] { return desktop->state() == GlobalShortcutsPortal::State::failed; }));
    EXPECT_EQ(badge("dictationBadge"), "ormil --start-dictation\normil --stop-dictation");
    EXPECT_FALSE(shown("dictationChange"));
    EXPECT_FALSE(shown("pasteLastChange"));
}

// Where the desktop does not tell which application is in front, the
// per-app styles row says they keep to X11 applications; the row still
// works.
TEST_F(SettingsOnWayland, PerAppStylesSayWhereTheDesktopDoesNotTellTheFocusedApp) {
    for (const bool unknown : {false, true}) {
        SCOPED_TRACE(unknown ? "focused app unknown" : "focused app told");
        context.focusedAppUnknown = unknown;
        // Removed before each pass, so the click is checked from the same start.
        store.remove("perAppStylesEnabled");
        open();
        page->tabs()->setCurrentIndex(1);
        const QString caption = text("perAppStylesCaption");
        EXPECT_TRUE(caption.startsWith(L10n::perAppStylesHint())) << caption.toStdString();
        EXPECT_EQ(caption.contains(L10n::perAppStylesWaylandNote()), unknown)
            << caption.toStdString();
        find<QCheckBox>("perAppStylesEnabled")->click();
        EXPECT_EQ(store.boolean("perAppStylesEnabled"), true);
    }
    // The page stays open from the last pass, where the focused app is unknown, so the note is
    // expected in both languages.
    for (const char* language : {"en", "ru"}) {
        store.set("interfaceLanguage", language);
        EXPECT_TRUE(text("perAppStylesCaption").contains(L10n::perAppStylesWaylandNote()))
            << "follows the language";
        testsupport::saveScreenshot(find<QGroupBox>("perAppStylesGroup"),
                                    QString("settings-wayland-per-app-%1").arg(language));
    }
}

// ------------------------------------------------------------ screenshots

TEST_F(SettingsPage, ScreenshotsOfEveryTab) {
    microphones.set({{"mic.a", "Built-in Audio Analog Stereo"}, {"mic.usb", "USB Headset"}});
    hotkeys->setTranslateHotkey(54, true, 0);
    store.set("toneStyle", "readable");
    QCoreApplication::setApplicationVersion("1.0.0");
    for (const char* language : {"en", "ru"}) {
        store.set("interfaceLanguage", language);
        open();
        const char* names[] = {"keys", "text", "sound", "app"};
        for (int i = 0; i < 4; ++i) {
            page->tabs()->setCurrentIndex(i);
            testsupport::saveScreenshot(page.get(),
                                        QString("settings-%1-%2").arg(names[i], language));
        }
        page->tabs()->setCurrentIndex(0);
        click("pasteLastChange");
        testsupport::saveScreenshot(page.get(), QString("settings-capturing-%1").arg(language));
        // Cancels the capture so the next language starts with none.
        hotkeys->cancelRecordingHotkey();
        page.reset();
    }
}

}  // namespace
