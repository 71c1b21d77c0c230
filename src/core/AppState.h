#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "platform/ObservableProperty.h"

class SettingsStore;

// What the token store answers: the token (when one is stored) and a status
// code (0 found, -25300 not found, -25308 locked/needs interaction, other).
struct TokenReadResult {
    std::optional<QString> token;
    int status = -25300;
};
using TokenReader = std::function<TokenReadResult(const QString& key)>;

// The file-transcription limits as the service reports them.
struct FileLimits {
    bool featureEnabled = false;
    int dailyMinutesLimit = 0;
    int dailyMinutesUsed = 0;
    int dailyMinutesRemaining = 0;
    int maxFileSizeMb = 0;
    bool serviceAvailable = false;
};

// The one observable state object the interface draws from. Lives on the
// main thread; each property has its own signal, sent on every assignment.
class AppState : public QObject {
    Q_OBJECT
public:
    // The process-wide state, made at its first use as the application
    // wired it: a use before the wiring throws.
    static AppState& shared();
    static void wireShared(std::function<AppState*()> make);

    // tokenReader is required (std::invalid_argument without it): the state
    // asks it for the stored sign-in when it is made, so a state made
    // before the account is reachable cannot exist.
    AppState(SettingsStore& settings, TokenReader tokenReader);

    ORMIL_PUBLISHED(bool, isRecording, setIsRecording, false);
    ORMIL_PUBLISHED(double, recordingDuration, setRecordingDuration, 0);
    ORMIL_PUBLISHED(bool, isAuthenticated, setIsAuthenticated, false);
    ORMIL_PUBLISHED(QString, userEmail, setUserEmail, {});
    ORMIL_PUBLISHED(QString, userName, setUserName, {});
    ORMIL_PUBLISHED(QString, userPlan, setUserPlan, QStringLiteral("Free"));
    ORMIL_PUBLISHED(bool, isAdmin, setIsAdmin, false);
    ORMIL_PUBLISHED(int, wordsUsed, setWordsUsed, 0);
    ORMIL_PUBLISHED(int, wordsLimit, setWordsLimit, 2000);
    // Whether the account's record (e-mail, name, plan), its usage and its
    // plan came from the service since the sign-in. Until then (a launch
    // while the service is out of reach) the initial plan and counters are
    // nobody's and are not shown as the account's. The plan comes with the
    // record and most often with the usage too: whichever answer came makes
    // it known.
    ORMIL_PUBLISHED(bool, accountKnown, setAccountKnown, false);
    ORMIL_PUBLISHED(bool, usageKnown, setUsageKnown, false);
    ORMIL_PUBLISHED(bool, planKnown, setPlanKnown, false);
    ORMIL_PUBLISHED(bool, filesFeatureEnabled, setFilesFeatureEnabled, false);
    ORMIL_PUBLISHED(int, filesMaxSizeMb, setFilesMaxSizeMb, 100);
    ORMIL_PUBLISHED(int, filesDailyMinutesLimit, setFilesDailyMinutesLimit, -1);
    ORMIL_PUBLISHED(int, filesDailyMinutesRemaining, setFilesDailyMinutesRemaining, -1);
    ORMIL_PUBLISHED(bool, filesServiceAvailable, setFilesServiceAvailable, true);
    ORMIL_PUBLISHED(bool, isProcessing, setIsProcessing, false);
    ORMIL_PUBLISHED(QString, processingStatus, setProcessingStatus, {});
    ORMIL_PUBLISHED(std::optional<QString>, lastError, setLastError, {});

public:
    // Persisted under "lastTranscribedText"; signals every assignment, but an
    // equal value writes nothing.
    const QString& lastTranscribedText() const { return m_lastTranscribedText; }
    void setLastTranscribedText(const QString& text);
    Q_SIGNAL void lastTranscribedTextChanged();

    bool isUnlimitedWords() const { return m_wordsLimit < 0 || m_wordsLimit > 999999; }
    void applyFileLimits(const FileLimits& limits);
    // Sets isAuthenticated when a non-empty access token is stored or the
    // store is locked; never sets it to false.
    void loadAuthState();

    // The counters as the service reported them (usageKnown).
    void updateUsageStats(int wordsUsed, int wordsLimit);
    // The plan as the service reported it (planKnown).
    void updatePlan(const QString& plan);
    void setRecording(bool recording) { setIsRecording(recording); }
    void setError(const std::optional<QString>& error) { setLastError(error); }

private:
    SettingsStore& m_settings;
    TokenReader m_tokenReader;
    QString m_lastTranscribedText;
};
