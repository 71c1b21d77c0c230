/*
 * Holds the onboarding's state: the current step, the recording-mode setting, the microphone
 * permission status, the microphone level, and whether the microphone has been heard. Moving onto
 * step 1 asks for the status and, if access is allowed, starts a level probe; leaving that step,
 * finishing, hiding or destruction stops it. Answers from the asynchronous collaborators are run
 * on the main thread and dropped if the model is gone, and a status answer is also dropped if a
 * newer question was asked. The setters, next, finish and each applied answer or level emit
 * changed.
 */
#include "windows/OnboardingModel.h"

#include <QPointer>

#include "platform/Required.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"

namespace {
const QString kRecordingMode = SettingsKeys::recordingMode;
}

OnboardingModel::OnboardingModel(std::function<void()> onFinish, Collaborators collaborators,
                                 QObject* parent)
    : QObject(parent), m_onFinish(std::move(onFinish)), m_c(std::move(collaborators)) {
    requireCollaborators("OnboardingModel", "settings", m_c.settings, "microphoneStatus",
                         m_c.microphoneStatus, "requestAccess", m_c.requestAccess, "makeProbe",
                         m_c.makeProbe);
    // Asks for the status at once without probing, so the view can know about a denial before the
    // microphone step.
    askStatus(false);
}

OnboardingModel::~OnboardingModel() { stopMicProbe(); }

QString OnboardingModel::recordingMode() const {
    return m_c.settings->stringOrDefault(kRecordingMode);
}

void OnboardingModel::setRecordingMode(const QString& mode) {
    ORMIL_ASSERT_MAIN_THREAD();
    m_c.settings->set(kRecordingMode, mode);
    emit changed();
}

// Counts the bars i for which i/bars is below level: level 0.5 with 24 bars lights bars 0 to 11,
// so 12; level 0 lights none, and any level of 1 or more lights all 24.
int OnboardingModel::litBars(double level, int bars) {
    int lit = 0;
    for (int i = 0; i < bars; ++i)
        if (double(i) / bars < level) ++lit;
    return lit;
}

void OnboardingModel::next() {
    ORMIL_ASSERT_MAIN_THREAD();
    if (m_finished) return;
    if (isLastStep()) {
        finish();
        return;
    }
    // Entering step 1 starts the probe; moving on to any later step stops it.
    ++m_step;
    if (m_step == 1)
        startMicProbe();
    else
        stopMicProbe();
    emit changed();
}

void OnboardingModel::skip() {
    ORMIL_ASSERT_MAIN_THREAD();
    if (!m_finished) finish();
}

void OnboardingModel::disappeared() {
    ORMIL_ASSERT_MAIN_THREAD();
    stopMicProbe();
}

void OnboardingModel::finish() {
    // The flag is set before the callback runs, so next and skip, whether called from the callback
    // or later, do nothing.
    m_finished = true;
    stopMicProbe();
    emit changed();
    if (m_onFinish) m_onFinish();
}

void OnboardingModel::askStatus(bool thenProbe) {
    // Each question gets a new number; only the answer carrying the latest number is applied.
    const quint64 ask = ++m_statusAsks;
    QPointer<OnboardingModel> self(this);
    m_c.microphoneStatus([self, ask, thenProbe](Status status) {
        runOnMainNowOrQueued([self, ask, thenProbe, status] {
            // A window that is gone has nothing to show; a newer question's
            // answer is the one that counts.
            if (!self || ask != self->m_statusAsks) return;
            self->m_micStatus = status;
            // An answer after the user went on (or finished) only updates
            // the status, as the access question's does.
            if (thenProbe && self->m_step == 1 && !self->m_finished) self->probeWithStatus();
            emit self->changed();
        });
    });
}

void OnboardingModel::startMicProbe() {
    askStatus(true);
}

void OnboardingModel::probeWithStatus() {
    switch (m_micStatus) {
    case notDetermined: {
        QPointer<OnboardingModel> self(this);
        m_c.requestAccess([self](bool granted) {
            runOnMainNowOrQueued([self, granted] {
                // A window that is gone has nothing to show.
                if (!self) return;
                self->m_micStatus = granted ? authorized : denied;
                // An answer after the user went on (or finished) only
                // updates the status: a probe nobody sees would keep the
                // microphone open until the window closes.
                if (granted && self->m_step == 1 && !self->m_finished) self->beginProbe();
                emit self->changed();
            });
        });
        break;
    }
    case authorized:
        beginProbe();
        break;
    case denied:
    case restricted:
        break;
    }
}

void OnboardingModel::beginProbe() {
    // Only one probe runs at a time: a previous one is stopped and dropped first.
    stopMicProbe();
    QPointer<OnboardingModel> self(this);
    m_probe = m_c.makeProbe([self](double level) {
        if (self) self->levelArrived(level);
    });
    m_probe->start();
}

void OnboardingModel::levelArrived(double level) {
    m_micLevel = level;
    // Once a level above heardAbove arrives, micHeard stays true; stopping the probe resets only
    // the level.
    if (level > heardAbove) m_micHeard = true;
    emit changed();
}

void OnboardingModel::stopMicProbe() {
    if (m_probe) {
        m_probe->stop();
        m_probe.reset();
    }
    // The level drops to 0 even when no probe was running.
    m_micLevel = 0;
}
