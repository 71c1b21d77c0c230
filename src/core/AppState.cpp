/*
 * Implements the shared AppState, whose instance comes from the factory installed by wireShared.
 * The constructor moves the object to the application's thread, restores the last transcription
 * from settings and asks the token reader for the stored sign-in. The other methods set groups of
 * published properties, each of which signals on its own.
 */
#include "core/AppState.h"

#include <QCoreApplication>

#include "platform/Required.h"
#include "platform/SettingsStore.h"
#include "platform/SharedInstance.h"

namespace {
SharedInstance<AppState> g_shared("AppState");
}

AppState& AppState::shared() {
    return g_shared.get();
}

void AppState::wireShared(std::function<AppState*()> make) {
    g_shared.install(std::move(make));
}

AppState::AppState(SettingsStore& settings, TokenReader tokenReader)
    : m_settings(settings), m_tokenReader(std::move(tokenReader)) {
    requireCollaborator(m_tokenReader, "AppState", "tokenReader");
    // Without a QCoreApplication, the object stays on the thread that made it.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (thread() != app->thread()) moveToThread(app->thread());
    }
    m_lastTranscribedText = m_settings.string(SettingsKeys::lastTranscribedText).value_or(QString());
    loadAuthState();
}

void AppState::setLastTranscribedText(const QString& text) {
    if (text != m_lastTranscribedText) {
        m_lastTranscribedText = text;
        m_settings.set(SettingsKeys::lastTranscribedText, text);
    }
    // The signal is sent even for an equal value; only the settings write is skipped.
    emit lastTranscribedTextChanged();
}

void AppState::applyFileLimits(const FileLimits& limits) {
    setFilesFeatureEnabled(limits.featureEnabled);
    setFilesMaxSizeMb(limits.maxFileSizeMb);
    setFilesDailyMinutesLimit(limits.dailyMinutesLimit);
    // dailyMinutesUsed from the service is not carried into the state.
    setFilesDailyMinutesRemaining(limits.dailyMinutesRemaining);
    setFilesServiceAvailable(limits.serviceAvailable);
}

void AppState::loadAuthState() {
    const TokenReadResult r = m_tokenReader(QStringLiteral("access_token"));
    // Either condition sets the flag. An empty token with status 0 or any other status leaves the
    // flag as it was.
    if ((r.token && !r.token->isEmpty()) || r.status == -25308) setIsAuthenticated(true);
}

void AppState::updateUsageStats(int wordsUsed, int wordsLimit) {
    setWordsUsed(wordsUsed);
    setWordsLimit(wordsLimit);
    // The flag is set after the counters it vouches for.
    setUsageKnown(true);
}

void AppState::updatePlan(const QString& plan) {
    setUserPlan(plan);
    setPlanKnown(true);
}
