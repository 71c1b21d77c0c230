/*
 * Runs one microphone recording at a time. beginRecording makes an AudioCapture through the
 * factory and wires its callbacks. It then starts the stream, metering and length-cap timers. Each
 * capture callback hops to the main thread carrying the session number it was made under, so a
 * report from an older recorder is dropped there. A recording can end by stop, the length cap or a
 * break. Each of these moves the recorder through stopRecorder into m_finishing, then calls
 * clearSession. Once the capture thread has finished the file, the file and its LiveRecording go
 * to dispatch. Cancel and a failed start instead delete the file and drop the live recording at
 * once.
 */
#include "pipeline/AudioRecorderService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <cmath>

#include "audio/AudioFormat.h"
#include "core/AppState.h"
#include "core/L10n.h"
#include "core/OverlayControl.h"
#include "pipeline/SoundService.h"
#include "platform/DebugLog.h"
#include "platform/Notifier.h"
#include "platform/Required.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "platform/WavFileWriter.h"

namespace {
// Formats a flag for the log lines below.
QString yesNo(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

AudioRecorderService::AudioRecorderService(Collaborators collaborators, QObject* parent)
    : QObject(parent), m_c(std::move(collaborators)) {
    // warmUpConnection is not among the checked names, so it may stay empty; beginRecording tests
    // it before calling.
    requireCollaborators("AudioRecorderService", "clock", m_c.clock, "appState", m_c.appState,
                         "overlay", m_c.overlay, "sounds", m_c.sounds, "notifier", m_c.notifier,
                         "settings", m_c.settings, "makeRecorder", m_c.makeRecorder,
                         "microphoneStatus", m_c.microphoneStatus, "recordingDirectory",
                         m_c.recordingDirectory, "beginStreaming", m_c.beginStreaming,
                         "streamWindow", m_c.streamWindow, "dispatch", m_c.dispatch);
}

// Timers go first so no tick runs against a recorder being torn down; the callbacks are cleared
// before stop() so its final reports do not reach this object.
AudioRecorderService::~AudioRecorderService() {
    stopStreamTimer();
    stopMetering();
    stopMaxRecordingWatchdog();
    if (m_audioRecorder) {
        m_audioRecorder->onStarted = nullptr;
        m_audioRecorder->onFinished = nullptr;
        m_audioRecorder->onEncodeError = nullptr;
        m_audioRecorder->stop();
    }
}

bool AudioRecorderService::isRecording() const {
    return m_audioRecorder && m_audioRecorder->isRecording();
}

// Linear from -50 dBFS (0) to 0 dBFS (1), clamped at both ends: -20 dB gives 30/50 = 0.6, -60 dB
// gives -0.2 and so 0, +3 dB gives 1.06 and so 1.
float AudioRecorderService::levelForPower(float power) {
    const float level = std::min((power + 50.0f) / 50.0f, 1.0f);
    return level < 0.0f ? 0.0f : level;
}

void AudioRecorderService::startRecording(bool translate) {
    ORMIL_ASSERT_MAIN_THREAD();
    debugLog(QStringLiteral("[Audio] startRecording() called"));
    beginRecording(translate);
}

void AudioRecorderService::beginRecording(bool translate) {
    // m_audioRecorder is set from creation until clearSession; a recorder already moved to
    // m_finishing by a stop does not block a new start.
    if (m_audioRecorder) {
        // A start while a recording runs would orphan its file and recorder.
        debugLog(QStringLiteral("[Audio] beginRecording: recording already in progress — ignored"));
        return;
    }
    const QString directory = m_c.recordingDirectory();
    if (directory.isEmpty()) {
        // Never a file in the working folder or in a shared one.
        failStart(QStringLiteral("no private folder for the recording"));
        return;
    }
    // A fresh UUID per recording, so a file still being finished by an earlier recorder is never
    // reused by the next one.
    const QString path = QDir(directory).filePath(
        QStringLiteral("ormil_") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
        QStringLiteral(".wav"));
    // Set before the recorder is made so every failStart below deletes whatever file creation may
    // have left.
    m_recordingURL = path;
    debugLog(QStringLiteral("[Audio] Recording to: ") + path);
    // Asked of the sound server on the pool: a server that does not answer
    // must not hold up the press for a line of the log.
    runAsync([status = m_c.microphoneStatus] {
        debugLog(QStringLiteral("[Audio] Mic auth status: %1 (0=notDetermined, 1=restricted, "
                                "2=denied, 3=authorized)")
                     .arg(status()));
    });

    try {
        // The factory signals failure by throwing; m_audioRecorder stays empty then, and failStart
        // cleans up.
        m_audioRecorder = m_c.makeRecorder(path);
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        debugLog(QStringLiteral("[Audio] EXCEPTION creating recorder: ") + reason);
        failStart(reason);
        return;
    }
    debugLog(QStringLiteral("[Audio] Recorder created OK"));
    QPointer<AudioRecorderService> self(this);
    AudioCapture* recorder = m_audioRecorder.get();
    // Each callback below captures this number; its handler compares it with m_session. A late
    // report from recording 3 arriving after recording 4 began finds 4 and is ignored.
    const quint64 session = ++m_session;
    // Every sample the capture pushes goes into this recording's live
    // encoding and windows; the file is never read back for them.
    std::shared_ptr<LiveRecording> live = makeLiveRecording(translate);
    recorder->onSamples = [live](const char* pcm, qint64 bytes) { live->push(pcm, bytes); };
    // The microphone opens on the recorder's own thread; the press does not
    // wait for it.
    recorder->onStarted = [self, session](std::optional<QString> failure) {
        // Every report is forwarded to the main thread, where all the session state is read and
        // written.
        runOnMain(self, [self, session, failure] { self->recorderStarted(session, failure); });
    };
    // The recorder may report from its capture thread.
    recorder->onFinished = [self, session](bool ok) {
        runOnMain(self,
                  [self, session, ok] { self->audioRecorderDidFinishRecording(session, ok); });
    };
    recorder->onEncodeError = [self, session](std::optional<QString> error) {
        runOnMain(self, [self, session, error] {
            self->audioRecorderEncodeErrorDidOccur(session, error);
        });
    };
    // prepareToRecord's result is only logged; record() alone decides whether the start failed.
    debugLog(QStringLiteral("[Audio] prepareToRecord() returned: ") +
             yesNo(recorder->prepareToRecord()));
    const bool started = recorder->record();
    debugLog(QStringLiteral("[Audio] record() returned: ") + yesNo(started));

    if (!started) {
        debugLog(QStringLiteral("[Audio] record() returned false!"));
        QString reason = recorder->errorString();
        if (reason.isEmpty()) reason = QStringLiteral("the microphone did not start");
        // Cleared before stop() so the unsuccessful end that stop may report does not run brokeOff
        // on a start that failStart already reports.
        recorder->onFinished = nullptr;
        recorder->stop();
        failStart(reason);
        return;
    }
    if (m_c.warmUpConnection) m_c.warmUpConnection();
    // Taken only after record() succeeded; finishRecording and forceStopAtCap measure durations
    // from here.
    m_recordingStartTime = m_c.clock->now();
    m_live = std::move(live);
    // The streaming session is opened before the stream timer, which hands it windows.
    m_c.beginStreaming();
    stopStreamTimer();
    // Every streamInterval (5 s), the live recording is asked for the windows it has whole.
    m_streamTimer = m_c.clock->repeat(streamInterval, this, [this] {
        if (m_live) m_live->emitReadyWindows(false);
    });
    // Reset to the floor so the salvage test at the cap sees only this recording's peak.
    m_maxPowerObserved = -160.0f;
    startMetering();
    startMaxRecordingWatchdog();
    debugLog(QStringLiteral("[Audio] Metering started"));
}

std::shared_ptr<LiveRecording> AudioRecorderService::makeLiveRecording(bool translate) const {
    const SettingsStore& s = *m_c.settings;
    LiveRecording::Options options;
    // All options are read from the settings once, at the start; a change during the recording
    // does not reach it.
    options.opusBitrate = AudioFormat::opusBitrate(s);
    options.language = s.stringOrDefault(SettingsKeys::recognitionLanguage);
    options.provider = s.stringOrDefault(SettingsKeys::provider);
    // The translate key was pressed before the recording started: every
    // window of this recording is translated.
    options.translate = translate;
    if (translate) {
        // An empty target reads as the default too.
        const QString target = s.stringOrDefault(SettingsKeys::translateTargetLanguage);
        options.translateTo = target.isEmpty()
                                  ? SettingsKeys::translateTargetLanguage.defaultValue().toString()
                                  : target;
    }
    // Normalization stays on unless the setting is stored as a bool and that bool is false; a
    // missing or non-bool value keeps it on.
    options.normalization = !(s.isBool(SettingsKeys::audioNormalization) &&
                              !s.boolean(SettingsKeys::audioNormalization));
    return std::make_shared<LiveRecording>(std::move(options), m_c.streamWindow);
}

void AudioRecorderService::recorderStarted(quint64 session, const std::optional<QString>& failure) {
    // A report of a recording that ended meanwhile is not this session's.
    if (session != m_session || !m_audioRecorder) return;
    if (!failure) {
        debugLog(QStringLiteral("[Audio] Microphone open"));
        return;
    }
    debugLog(QStringLiteral("[Audio] EXCEPTION creating recorder: ") + *failure);
    stopMetering();
    stopMaxRecordingWatchdog();
    failStart(*failure);
}

void AudioRecorderService::failStart(const QString& reason) {
    // Nothing may be left behind: no recorder holding the microphone, no
    // half-written file in the temporary folder.
    stopStreamTimer();
    m_live.reset();
    deleteRecordingFile(m_recordingURL);
    clearSession();
    reportStartFailure(reason);
}

// Shared by a failed start and by finishRecording's continuation when the microphone turns out
// never to have opened.
void AudioRecorderService::reportStartFailure(const QString& reason) {
    m_c.appState->setLastError(QStringLiteral("Failed to start recording: ") + reason);
    m_c.overlay->show(OverlayState::error);
    m_c.sounds->playErrorSound();
}

void AudioRecorderService::startMetering() {
    // Resetting the counter makes the first five ticks of each recording log again.
    m_meteringLogCounter = 0;
    if (m_meteringTimer) m_meteringTimer->cancel();
    m_meteringTimer = m_c.clock->repeat(meteringInterval, this, [this] { meterTick(); });
}

// While the recorder is missing or idle, the counter stays 0, so this line logs on every tick
// until the first measured one.
void AudioRecorderService::meterTick() {
    if (!m_audioRecorder || !m_audioRecorder->isRecording()) {
        if (m_meteringLogCounter == 0)
            debugLog(QStringLiteral("[Audio] Metering: recorder nil or not recording"));
        return;
    }
    m_audioRecorder->updateMeters();
    const float power = m_audioRecorder->averagePower();
    // The peak feeds the salvage decision in stoppedAtCap.
    if (power > m_maxPowerObserved) m_maxPowerObserved = power;
    const float level = levelForPower(power);
    m_c.overlay->updateAudioLevel(level);
    ++m_meteringLogCounter;
    // At one tick per 0.05 s, ticks 1 to 5 are logged and then every 20th, about once a second.
    if (m_meteringLogCounter < 6 || m_meteringLogCounter % 20 == 0) {
        debugLog(QStringLiteral("[Audio] Metering #%1: power=%2dB norm=%3")
                     .arg(m_meteringLogCounter)
                     .arg(logNumber(power), logNumber(level)));
    }
}

void AudioRecorderService::stopMetering() {
    if (m_meteringTimer) m_meteringTimer->cancel();
    m_meteringTimer.reset();
}

void AudioRecorderService::startMaxRecordingWatchdog() {
    // Stopped first so a restart never leaves an older cap or warning timer running.
    stopMaxRecordingWatchdog();
    m_maxRecordingTimer =
        m_c.clock->schedule(maxRecordingSeconds, this, [this] { forceStopAtCap(); });
    // With the constants, the warning fires at 1440 s and the cap at 1500 s.
    m_recordingWarningTimer = m_c.clock->schedule(maxRecordingSeconds - warningBeforeSeconds, this,
                                                  [this] { showRecordingWarning(); });
}

void AudioRecorderService::stopMaxRecordingWatchdog() {
    if (m_maxRecordingTimer) m_maxRecordingTimer->cancel();
    if (m_recordingWarningTimer) m_recordingWarningTimer->cancel();
    m_maxRecordingTimer.reset();
    m_recordingWarningTimer.reset();
}

void AudioRecorderService::showRecordingWarning() {
    if (!m_audioRecorder || !m_audioRecorder->isRecording()) return;
    m_c.sounds->playStopSound();
    m_c.notifier->notify(
        QStringLiteral("Ormil"),
        L10n::longRecordingWarning(int((maxRecordingSeconds - warningBeforeSeconds) / 60)));
}

void AudioRecorderService::forceStopAtCap() {
    debugLog(QStringLiteral("[Audio] Reached hard cap %1s — salvaging (maxPower=%2dB).")
                 .arg(logNumber(maxRecordingSeconds), logNumber(m_maxPowerObserved)));
    stopMetering();
    stopMaxRecordingWatchdog();
    // Read before clearSession resets the start time; 0 when the start was never recorded.
    const double duration = m_recordingStartTime ? m_c.clock->now() - *m_recordingStartTime : 0.0;
    const std::optional<QString> url = m_recordingURL;
    const float maxPower = m_maxPowerObserved;
    stopStreamTimer();
    QPointer<AudioRecorderService> self(this);
    stopRecorder(
        [self, url, duration, maxPower, live = std::move(m_live)](const std::optional<QString>&) {
            if (self) self->stoppedAtCap(url, duration, maxPower, live);
        });
    clearSession();
    m_c.appState->setIsRecording(false);
    m_c.appState->setRecordingDuration(0);
    // The caller learns the recording is over without having stopped it.
    emit recordingEndedByRecorder();
}

void AudioRecorderService::stoppedAtCap(const std::optional<QString>& url, double duration,
                                        float maxPower, std::shared_ptr<LiveRecording> live) {
    if (url) {
        QFileInfo info(*url);
        const qint64 size = info.exists() ? info.size() : -1;
        // Kept only if the file exists, its peak beat -50 dB and its size is 1001 bytes to
        // maxAudioBytes. A full 1500 s file is 48,000,044 bytes, under the 48,032,044 limit; a
        // missing file gives -1 and fails.
        if (size >= 0 && maxPower > salvagePowerFloor && size >= 1001 && size <= maxAudioBytes) {
            debugLog(QStringLiteral("[Audio] Salvaging long recording: %1s, %2 bytes")
                         .arg(QString::asprintf("%.0f", duration))
                         .arg(size));
            m_c.sounds->playStopSound();
            m_c.overlay->show(OverlayState::processing);
            handOn(*url, duration, std::move(live));
            return;
        }
    }
    // Anything not salvaged is deleted and reported as an error.
    deleteRecordingFile(url);
    m_c.appState->setLastError(QStringLiteral(
        "Запись достигла предела и была завершена. Похоже, залипла клавиша — запишите заново."));
    m_c.overlay->show(OverlayState::error);
    m_c.sounds->playErrorSound();
}

void AudioRecorderService::stopRecorder(
    std::function<void(const std::optional<QString>& failure)> then) {
    // With no recorder the continuation runs at once, with no failure.
    if (!m_audioRecorder) {
        then(std::nullopt);
        return;
    }
    AudioCapture* recorder = m_audioRecorder.get();
    // Moved out so m_audioRecorder is free for a new start while this one finishes its file.
    m_finishing.push_back(std::move(m_audioRecorder));
    // Stopped in stop() itself (the continuation ran at once) or later on
    // the capture thread.
    auto done = std::make_shared<bool>(false);
    // inStop is true while stop() runs. A recorder that reports inside its own stop() cannot be
    // destroyed from there, so finish leaves it and the check after stop() drops it. A later
    // report drops it inside finish.
    auto inStop = std::make_shared<bool>(true);
    QPointer<AudioRecorderService> self(this);
    auto finish = [self, recorder, done, inStop,
                   then = std::move(then)](const std::optional<QString>& failure) {
        *done = true;
        // If the service is gone, the continuation is skipped.
        if (!self) return;
        then(failure);
        // A recorder that finished inside stop() is dropped once stop()
        // returned.
        if (!*inStop) self->dropFinished(recorder);
    };
    recorder->onStopped = [finish](std::optional<QString> failure) {
        runOnMainNowOrQueued([finish, failure] { finish(failure); });
    };
    recorder->stop();
    *inStop = false;
    if (*done) dropFinished(recorder);
}

void AudioRecorderService::stopRecording(std::optional<double> endedAt) {
    debugLog(QStringLiteral("[Audio] stopRecording() called"));
    // The timers are stopped even when there is nothing to stop.
    stopMetering();
    stopMaxRecordingWatchdog();
    if (!m_audioRecorder || !m_audioRecorder->isRecording()) {
        debugLog(QStringLiteral("[Audio] stopRecording: no active recorder! audioRecorder=%1, "
                                "isRecording=%2")
                     .arg(yesNo(bool(m_audioRecorder)),
                          yesNo(m_audioRecorder && m_audioRecorder->isRecording())));
        // Only the case with no recorder at all ends here; a recorder that exists but is idle
        // falls through to finishRecording.
        if (!m_audioRecorder) {
            // The caller already showed processing; nothing will follow it.
            m_c.overlay->show(OverlayState::idle);
            return;
        }
        // The recorder ended by itself (the stream or the disk failed, or
        // the microphone never opened) and its report is still on its way:
        // finished as any other, what it recorded is handed on and a start
        // that failed is told.
    }
    finishRecording(endedAt);
}

void AudioRecorderService::finishRecording(std::optional<double> endedAt) {
    stopMetering();
    stopMaxRecordingWatchdog();
    stopStreamTimer();
    const double now = m_c.clock->now();
    const double start = m_recordingStartTime.value_or(now);
    // The stop moment is clamped into [start, now]. With start 10, now 15 and endedAt 12.3,
    // duration is 2.3 s. At 16 kHz 16-bit mono, keepBytes = 36800 * 2 = 73600. Without endedAt no
    // cut is made.
    const double end = std::clamp(endedAt.value_or(now), start, now);
    const double duration = end - start;
    // The samples of the time up to the stop's moment, and a little slack.
    const std::optional<qint64> keepBytes =
        endedAt ? std::optional(qint64(duration * AudioFormat::sampleRate) * 2) : std::nullopt;
    const std::optional<QString> url = m_recordingURL;
    // The file is finished on the capture thread: this recording's live
    // recording waits with it, so a press meanwhile starts afresh.
    QPointer<AudioRecorderService> self(this);
    stopRecorder(
        [self, url, duration, keepBytes,
         live = std::move(m_live)](const std::optional<QString>& failure) {
            if (!self) return;
            // cutRecording is static, so it runs without self; it is skipped when the microphone
            // never opened.
            if (url && keepBytes && !failure) cutRecording(*url, *keepBytes, live.get());
            if (failure) {
                // The microphone never opened: nothing was recorded.
                debugLog(QStringLiteral("[Audio] EXCEPTION creating recorder: ") + *failure);
                self->deleteRecordingFile(url);
                self->reportStartFailure(*failure);
                return;
            }
            // The session was cleared long before, so everything the hand-on needs comes from the
            // captures.
            if (url) self->stoppedRecording(*url, duration, live);
        });
    clearSession();
}

void AudioRecorderService::cutRecording(const QString& url, qint64 keepBytes,
                                        LiveRecording* live) {
    constexpr qint64 kHeader = 44;
    // Bytes of samples after the 44-byte WAV header.
    const qint64 recorded = QFileInfo(url).size() - kHeader;
    // 0.25 s at 16 kHz, 2 bytes a sample: 8000 bytes. With keepBytes 73600 and 90000 bytes
    // recorded, 90000 > 81600, so the file is cut to 73600.
    const qint64 slack = qint64(lateStopSlack * AudioFormat::sampleRate) * 2;
    if (recorded <= keepBytes + slack) return;
    debugLog(QStringLiteral("[Audio] The stop came late: %1 s recorded after it left out")
                 .arg(QString::asprintf("%.1f", double(recorded - keepBytes) /
                                                    (AudioFormat::sampleRate * 2))));
    if (!WavFileWriter::cutFile(url, keepBytes)) {
        debugLog(QStringLiteral("[Audio] The recording could not be cut: ") + url);
        return;
    }
    // The live recording is cut only after the file was, so both keep the same samples.
    if (live) live->cutTo(keepBytes, url);
}

void AudioRecorderService::dropFinished(AudioCapture* recorder) {
    // A recorder not found was already dropped, and a second call is harmless.
    const auto it = std::find_if(m_finishing.begin(), m_finishing.end(),
                                 [recorder](const auto& r) { return r.get() == recorder; });
    if (it == m_finishing.end()) return;
    // Taken out of the vector before it is destroyed, at the end of this scope.
    std::unique_ptr<AudioCapture> gone = std::move(*it);
    m_finishing.erase(it);
}

void AudioRecorderService::stoppedRecording(const QString& url, double duration,
                                            std::shared_ptr<LiveRecording> live) {
    debugLog(QStringLiteral("[Audio] Stopped. Duration: ") + QString::asprintf("%.1f", duration) +
             QStringLiteral("s"));
    QFileInfo info(url);
    // A missing file counts as size 0 and is still handed on.
    const qint64 size = info.exists() ? info.size() : 0;
    debugLog(QStringLiteral("[Audio] File: %1, size: %2 bytes").arg(url).arg(size));
    // Over the limit only if the recording outran what the cap allows.
    if (size <= maxAudioBytes) {
        handOn(url, duration, std::move(live));
    } else {
        debugLog(QStringLiteral("[Audio] File too large (%1 bytes > %2) — discarded (stuck "
                                "recording?)")
                     .arg(size)
                     .arg(maxAudioBytes));
        deleteRecordingFile(url);
        m_c.appState->setLastError(
            QStringLiteral("Запись слишком длинная — вероятно, залипла клавиша. Запишите заново."));
        m_c.overlay->show(OverlayState::error);
        m_c.sounds->playErrorSound();
    }
}

void AudioRecorderService::handOn(const QString& url, double duration,
                                  std::shared_ptr<LiveRecording> live) {
    // Ownership of the file and the live recording passes to the dispatch here.
    m_c.dispatch(FinishedRecording{url, duration, std::move(live)});
}

// Unlike the stop paths, the recorder is stopped and destroyed at once, the file deleted and
// nothing handed on.
void AudioRecorderService::cancelRecording() {
    debugLog(QStringLiteral("[Audio] cancelRecording() called"));
    stopStreamTimer();
    m_live.reset();
    stopMetering();
    stopMaxRecordingWatchdog();
    if (m_audioRecorder) m_audioRecorder->stop();
    deleteRecordingFile(m_recordingURL);
    clearSession();
    m_c.overlay->show(OverlayState::idle);
}

void AudioRecorderService::clearSession() {
    // After a stop, m_audioRecorder is already null, since it was moved to m_finishing. Reports
    // from that recorder then fail the !m_audioRecorder checks in the handlers.
    if (m_audioRecorder) {
        // Reports of a recorder that is gone must not reach the next session.
        m_audioRecorder->onStarted = nullptr;
        m_audioRecorder->onFinished = nullptr;
        m_audioRecorder->onEncodeError = nullptr;
    }
    m_audioRecorder.reset();
    m_recordingURL.reset();
    m_recordingStartTime.reset();
}

void AudioRecorderService::stopStreamTimer() {
    if (m_streamTimer) m_streamTimer->cancel();
    m_streamTimer.reset();
}

void AudioRecorderService::deleteRecordingFile(const std::optional<QString>& path) {
    // No path, nothing to delete.
    if (path) QFile::remove(*path);
}

void AudioRecorderService::audioRecorderDidFinishRecording(quint64 session, bool successfully) {
    debugLog(QStringLiteral("[Audio] Delegate: didFinishRecording, success=") +
             yesNo(successfully));
    // A write error already ended this recording with its own reason.
    if (successfully || session != m_session || !m_audioRecorder) return;
    m_c.appState->setLastError(QStringLiteral("Recording failed"));
    // The stream ended under the recording: the sound server or the source
    // went away.
    brokeOff(session, BreakCause::soundServer);
}

void AudioRecorderService::audioRecorderEncodeErrorDidOccur(quint64 session,
                                                            const std::optional<QString>& error) {
    // A report with no error text is only logged.
    if (!error) {
        debugLog(QStringLiteral("[Audio] Delegate: encodeError=nil"));
        return;
    }
    debugLog(QStringLiteral("[Audio] Delegate: encodeError=") + *error);
    m_c.appState->setLastError(QStringLiteral("Recording error: ") + *error);
    // The samples could not be written: the disk is full or the file gone.
    brokeOff(session, BreakCause::disk);
}

void AudioRecorderService::brokeOff(quint64 session, BreakCause cause) {
    // Reported once per recording: the first report ends it, a later one
    // (a write error is followed by the unsuccessful end) finds it gone.
    if (session != m_session || !m_audioRecorder) return;
    debugLog(QStringLiteral("[Audio] Recording broke off (%1) — sending what was recorded")
                 .arg(cause == BreakCause::disk ? QStringLiteral("write failed")
                                                : QStringLiteral("stream ended")));
    // What was recorded up to the break goes the way of every finished
    // recording: sent, or kept in the retry queue when it cannot be.
    finishRecording();
    m_c.appState->setIsRecording(false);
    m_c.appState->setRecordingDuration(0);
    m_c.overlay->show(OverlayState::error);
    m_c.sounds->playErrorSound();
    m_c.notifier->notify(L10n::recordingInterruptedTitle(),
                         cause == BreakCause::disk ? L10n::recordingInterruptedDiskFull()
                                                   : L10n::recordingInterruptedSoundServer());
    // As with the cap, whoever started the recording must forget it without stopping it.
    emit recordingEndedByRecorder();
}
