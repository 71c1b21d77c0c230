/*
 * Unit tests for AppState, which is built on a SettingsStore and a TokenReader callback. They
 * cover its defaults, the unlimited-words cutoff, the sign-in read from the reader, and copying of
 * file limits. They also pin the rule that setters always emit their change signal, while the
 * stored last text is written only when it differs. Each test makes its own store and state.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>

#include "core/AppState.h"
#include "platform/SettingsStore.h"

namespace {
// The returned reader fails the test if it is asked for any key but "access_token". Otherwise it
// answers with the given token and status, captured by value so the lambda outlives the arguments.
TokenReader reader(std::optional<QString> token, int status) {
    return [=](const QString& key) {
        EXPECT_EQ(key, "access_token");
        return TokenReadResult{token, status};
    };
}
}  // namespace

TEST(AppState, InitialValues) {
    SettingsStore settings;
    AppState s(settings, [](const QString&) { return TokenReadResult{}; });
    EXPECT_FALSE(s.isRecording());
    EXPECT_EQ(s.userPlan(), "Free");
    EXPECT_EQ(s.wordsLimit(), 2000);
    EXPECT_EQ(s.filesMaxSizeMb(), 100);
    EXPECT_EQ(s.filesDailyMinutesLimit(), -1);
    EXPECT_EQ(s.filesDailyMinutesRemaining(), -1);
    EXPECT_TRUE(s.filesServiceAvailable());
    EXPECT_FALSE(s.lastError().has_value());
    EXPECT_EQ(s.lastTranscribedText(), "");
}

TEST(AppState, UnlimitedWordsBoundaries) {
    SettingsStore settings;
    AppState s(settings, [](const QString&) { return TokenReadResult{}; });
    // Both -1 and 1000000 count as unlimited, while 999999 and 0 do not, so the cutoff sits
    // exactly at one million. The same state is reused, so each case overwrites the last.
    const std::pair<int, bool> cases[] = {{-1, true}, {1000000, true}, {999999, false}, {0, false}};
    for (auto [limit, unlimited] : cases) {
        s.setWordsLimit(limit);
        EXPECT_EQ(s.isUnlimitedWords(), unlimited) << limit;
    }
}

TEST(AppState, LastTranscribedTextPersistsAndWritesEqualTextOnce) {
    SettingsStore settings;
    settings.set("lastTranscribedText", "from before");
    AppState s(settings, [](const QString&) { return TokenReadResult{}; });
    EXPECT_EQ(s.lastTranscribedText(), "from before");
    // The spy starts after construction, so the seed write above is not counted. Of the two equal
    // assignments, only the first reaches the store.
    QSignalSpy writes(&settings, &SettingsStore::changed);
    s.setLastTranscribedText("hello ");
    s.setLastTranscribedText("hello ");
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(settings.string("lastTranscribedText"), QString("hello "));
}

TEST(AppState, LoadAuthStateTable) {
    struct Case {
        std::optional<QString> token;
        int status;
        bool authenticated;
    };
    // Status 0 signs in only with a non-empty token, and status -25300 without a token stays
    // signed out. Status -25308 counts as signed in even with a missing or empty token.
    const Case cases[] = {
        {QString("tok"), 0, true},    {QString(""), 0, false},     {std::nullopt, -25300, false},
        {std::nullopt, -25308, true}, {QString(""), -25308, true},
    };
    for (const Case& c : cases) {
        SettingsStore settings;
        AppState s(settings, reader(c.token, c.status));
        EXPECT_EQ(s.isAuthenticated(), c.authenticated) << c.status;
    }
    // Never signs out by itself.
    SettingsStore settings;
    AppState s(settings, reader(std::nullopt, -25300));
    s.setIsAuthenticated(true);
    // A reload answering -25300 with no token signs out a fresh state in the table above, but it
    // leaves this state signed in.
    s.loadAuthState();
    EXPECT_TRUE(s.isAuthenticated());
}

// The stored sign-in is read when the state is made: a state made before
// the account can be asked would stay signed out for the whole run.
TEST(AppState, CannotBeMadeBeforeItCanReadTheStoredSignIn) {
    SettingsStore settings;
    // An empty TokenReader makes construction throw std::invalid_argument, and the shared accessor
    // is expected to throw std::logic_error afterwards.
    EXPECT_THROW(AppState(settings, TokenReader{}), std::invalid_argument);
    EXPECT_THROW(AppState::shared(), std::logic_error);
}

TEST(AppState, ApplyFileLimitsCopiesAllButMinutesUsed) {
    SettingsStore settings;
    AppState s(settings, [](const QString&) { return TokenReadResult{}; });
    QSignalSpy spy(&s, &AppState::filesDailyMinutesRemainingChanged);
    // Limit 60, remaining 43, size 250 and the two flags are read back as given. No getter is
    // checked against the 17, and exactly one remaining-minutes signal fires.
    s.applyFileLimits(FileLimits{true, 60, 17, 43, 250, false});
    EXPECT_TRUE(s.filesFeatureEnabled());
    EXPECT_EQ(s.filesDailyMinutesLimit(), 60);
    EXPECT_EQ(s.filesDailyMinutesRemaining(), 43);
    EXPECT_EQ(s.filesMaxSizeMb(), 250);
    EXPECT_FALSE(s.filesServiceAvailable());
    EXPECT_EQ(spy.count(), 1);
}

TEST(AppState, EveryAssignmentIsPublishedAlsoOfAnEqualValue) {
    SettingsStore settings;
    AppState s(settings, [](const QString&) { return TokenReadResult{}; });
    // Each property assigned its current value twice.
    struct Case {
        const char* name;
        void (AppState::*signal)();
        std::function<void()> assign;
    };
    const Case cases[] = {
        {"isRecording", &AppState::isRecordingChanged, [&] { s.setIsRecording(false); }},
        {"recordingDuration", &AppState::recordingDurationChanged,
         [&] { s.setRecordingDuration(0); }},
        {"userPlan", &AppState::userPlanChanged, [&] { s.setUserPlan("Free"); }},
        {"wordsLimit", &AppState::wordsLimitChanged, [&] { s.setWordsLimit(2000); }},
        {"lastError", &AppState::lastErrorChanged, [&] { s.setLastError(std::nullopt); }},
        {"lastTranscribedText", &AppState::lastTranscribedTextChanged,
         [&] { s.setLastTranscribedText(""); }},
    };
    // One store spy spans all cases. The text case assigns the empty text the store starts with,
    // so no write may occur.
    QSignalSpy writes(&settings, &SettingsStore::changed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh spy per case demands exactly two signals from two assignments that both leave
        // the value unchanged.
        QSignalSpy spy(&s, c.signal);
        c.assign();
        c.assign();
        EXPECT_EQ(spy.count(), 2);
    }
    // Publishing an unchanged text stores nothing.
    EXPECT_EQ(writes.count(), 0);
}
