/*
 * Tests the built-in tone prompts in three layers: the fixed defaults and their cache keys, the
 * store that keeps overrides, hidden tones and translated prompts in settings, and the resolver
 * that picks a dictation tone for the frontmost app. The store tests run inside a fixture whose
 * SetUp installs the collaborators globally through setCollaborators and whose TearDown clears
 * them, so every Store call in a TEST_F reaches this fixture's settings, fake clock, push counter
 * and fake translator. The fake translator logs each request and answers according to three flags,
 * which lets the warm-up tests count requests across two launches. The resolver tests build a
 * fresh settings store and frontmost app for each case and judge the logging by what the debug log
 * gained during one call.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <atomic>
#include <memory>
#include <mutex>

#include "pipeline/BuiltinTonePromptDefaults.h"
#include "pipeline/BuiltinTonePromptStore.h"
#include "fakes/FakeClock.h"
#include "platform/FrontmostApp.h"
#include "platform/SettingsStore.h"
#include "support/MissingCollaborators.h"
#include "support/TestSupport.h"
#include "fakes/FakeFrontmostApp.h"

namespace Store = BuiltinTonePromptStore;
namespace Defaults = BuiltinTonePromptDefaults;

// Each expected key is the tone and language as given, then eight hex digits computed from the
// source text, joined by '|'. Even the empty source gets a hash part.
TEST(BuiltinTonePromptDefaults, CacheKeyVectors) {
    const struct {
        const char* tone;
        const char* lang;
        const char* source;
        const char* key;
    } cases[] = {
        {"neutral", "ru", "", "neutral|ru|811c9dc5"},
        {"neutral", "ru", "a", "neutral|ru|e40c292c"},
        {"formal", "de", "foobar", "formal|de|bf9cf968"},
        // Multi-byte text hashes its UTF-8 bytes, not its UTF-16 units.
        {"casual", "tr", "é", "casual|tr|1e9de8c1"},
    };
    // fromUtf8 turns the raw literal into text first, so the é case reaches cacheKey as a single
    // character.
    for (const auto& c : cases)
        EXPECT_EQ(Defaults::cacheKey(c.tone, c.lang, QString::fromUtf8(c.source)), c.key)
            << c.source;
}

// The size check together with contains on each name pins values() to exactly these nine tones,
// with no extras.
TEST(BuiltinTonePromptDefaults, PromptsAndLanguages) {
    const auto& v = Defaults::values();
    const QStringList tones{"neutral", "cultured", "formal",  "casual",  "concise",
                            "summary", "theses",   "grammar", "readable"};
    EXPECT_EQ(v.size(), tones.size());
    for (const QString& tone : tones) {
        ASSERT_TRUE(v.contains(tone)) << tone.toStdString();
        // A first line, a blank line, then capitalised sections of rules.
        const QStringList lines = v.value(tone).split('\n');
        // More than three lines guarantees that lines[0] and lines[1] exist and that a body
        // follows the blank line.
        ASSERT_GT(lines.size(), 3) << tone.toStdString();
        EXPECT_TRUE(lines[0].startsWith("You are a")) << tone.toStdString();
        EXPECT_TRUE(lines[1].isEmpty()) << tone.toStdString();
        // At least one line of each prompt must begin with a dash bullet.
        EXPECT_TRUE(v.value(tone).contains("\n- ")) << tone.toStdString();
    }
    EXPECT_TRUE(v.value("theses").contains("— "));
    // English is not among these keys, which matches warmUp asking for nothing under an English or
    // Italian interface below.
    EXPECT_EQ(Defaults::interfaceLanguageNames().keys(),
              (QStringList{"de", "es", "fr", "ru", "tr"}));
}

namespace {
// A private settings store and counting collaborators for each test.
class TonePromptStoreTest : public ::testing::Test {
protected:
    // The collaborators point at this fixture's members, so a test changes the store's behaviour
    // by setting hasToken or the failure and echo flags.
    void SetUp() override {
        Store::Collaborators c;
        c.settings = &settings;
        c.clock = &clock;
        // The push runs on a worker and may outlive the test: it must hold
        // its counter, not the fixture.
        c.pushSettings = [pushes = pushes] { ++*pushes; };
        // hasToken is read at each call rather than captured, so a test can flip it between two
        // warmUp calls.
        c.hasAccessToken = [this] { return hasToken; };
        // Every request is recorded under the mutex before answering. The answer is nullopt when
        // failing, the text unchanged when echoing, and otherwise "[target] " plus the first ten
        // characters: "Мой формальный стиль" to Russian gives "[Russian] Мой формал".
        c.translateArbitraryText = [this](const QString& text, const QString& target, bool literal,
                                          bool isRetry) -> std::optional<QString> {
            std::lock_guard lock(mutex);
            requests.push_back({text, target});
            EXPECT_TRUE(literal);
            EXPECT_FALSE(isRetry);
            if (failTranslation) return std::nullopt;
            if (echoTranslation) return text;
            return "[" + target + "] " + text.left(10);
        };
        Store::setCollaborators(c);
    }
    // Clearing here keeps the next test from reaching this fixture's settings and clock after they
    // are destroyed.
    void TearDown() override { Store::clearCollaborators(); }

    SettingsStore settings;
    FakeClock clock;
    // A shared counter lets the push lambda's copy keep it alive after the fixture is gone; tests
    // read it through *pushes.
    std::shared_ptr<std::atomic<int>> pushes = std::make_shared<std::atomic<int>>(0);
    bool hasToken = true;
    bool failTranslation = false;
    bool echoTranslation = false;
    std::mutex mutex;
    std::vector<std::pair<QString, QString>> requests;
};
}  // namespace

// The store keeps to the settings and clock it is handed: one left out is
// named, and a store used before any are installed says so.
TEST_F(TonePromptStoreTest, EachMissingCollaboratorIsNamed) {
    using C = Store::Collaborators;
    // complete sets every collaborator. The helper gets a function for each name that clears just
    // that one, plus the installer, so it can check the name in the resulting error.
    C complete;
    complete.settings = &settings;
    complete.clock = &clock;
    complete.pushSettings = [] {};
    complete.hasAccessToken = [] { return true; };
    complete.translateArbitraryText = [](const QString&, const QString&, bool, bool) {
        return std::optional<QString>();
    };
    testsupport::expectEachMissingNamed<C>(
        "BuiltinTonePromptStore", complete,
        {{"pushSettings", [](C& c) { c.pushSettings = nullptr; }},
         {"hasAccessToken", [](C& c) { c.hasAccessToken = nullptr; }},
         {"translateArbitraryText", [](C& c) { c.translateArbitraryText = nullptr; }},
         {"clock", [](C& c) { c.clock = nullptr; }},
         {"settings", [](C& c) { c.settings = nullptr; }}},
        [](const C& c) { Store::setCollaborators(c); });
    // Once cleared, a store read throws logic_error instead of touching settings.
    Store::clearCollaborators();
    EXPECT_THROW(Store::overrides(), std::logic_error);
}

// The two setOverride calls and the removeOverride each push once, which is why the counter
// reaches 3. An empty override still counts in overrides(), two entries, yet override() reports
// none for it.
TEST_F(TonePromptStoreTest, OverridesAndTheirPush) {
    EXPECT_EQ(Store::override("formal"), std::nullopt);
    Store::setOverride("Be formal.", "formal");
    EXPECT_EQ(Store::override("formal"), QString("Be formal."));
    Store::setOverride("", "casual");
    EXPECT_EQ(Store::override("casual"), std::nullopt) << "an empty override is no override";
    EXPECT_EQ(Store::overrides().size(), 2);
    Store::removeOverride("formal");
    EXPECT_EQ(Store::override("formal"), std::nullopt);
    EXPECT_TRUE(testsupport::waitUntil([&] { return *pushes == 3; }));

    // A dictionary holding anything but strings reads as no overrides.
    settings.set("builtinToneOverrides", QJsonObject{{"formal", "x"}, {"casual", 3}});
    // Even the valid "formal" string is dropped: one non-string value discards the whole
    // dictionary.
    EXPECT_TRUE(Store::overrides().isEmpty());
    EXPECT_EQ(Store::override("formal"), std::nullopt);
}

// The repeated hide stores "summary" once. restore then removes every copy from a list that holds
// duplicates, leaving only "grammar". Two hides and one restore bring the push count to 3, so the
// repeated hide still pushes.
TEST_F(TonePromptStoreTest, HideAndRestore) {
    Store::hide("summary");
    Store::hide("summary");
    EXPECT_EQ(settings.stringArray("hiddenBuiltinTones"), QStringList{"summary"});
    settings.set("hiddenBuiltinTones", QJsonArray{"summary", "grammar", "summary"});
    Store::restore("summary");
    EXPECT_EQ(settings.stringArray("hiddenBuiltinTones"), QStringList{"grammar"});
    EXPECT_TRUE(testsupport::waitUntil([&] { return *pushes == 3; }));
}

TEST_F(TonePromptStoreTest, TranslationCacheOnlyGrows) {
    EXPECT_EQ(Store::cachedTranslation("k"), std::nullopt);
    // A cache setting that is not a dictionary does not block writes: the first write starts a new
    // one and the second adds to it.
    settings.set("builtinTonePromptTranslationCache", "not a dictionary");
    Store::setCachedTranslation("one", "k1");
    Store::setCachedTranslation("two", "k2");
    EXPECT_EQ(Store::cachedTranslation("k1"), QString("one"));
    EXPECT_EQ(Store::cachedTranslation("k2"), QString("two"));
}

// With a Russian interface, one warm-up waits 2 s on the fake clock and sends nine requests, one
// per tone, each with the language name "Russian". For formal, the override text is sent instead
// of the default.
TEST_F(TonePromptStoreTest, WarmUpTranslatesEachToneOnce) {
    settings.set("interfaceLanguage", "ru");
    Store::setOverride("Мой формальный стиль", "formal");
    Store::warmUp();
    EXPECT_EQ(clock.sleeps(), std::vector<double>{2.0});
    ASSERT_EQ(requests.size(), 9u);
    for (const auto& r : requests) EXPECT_EQ(r.second, "Russian");
    // The user's replacement is what gets translated, under its own key.
    const QString key = Defaults::cacheKey("formal", "ru", "Мой формальный стиль");
    EXPECT_EQ(Store::cachedTranslation(key), QString("[Russian] Мой формал"));

    // Everything is cached now: a second launch asks for nothing.
    Store::warmUp();
    // Every key is cached now, so the request count stays at nine.
    EXPECT_EQ(requests.size(), 9u);

    // An edited replacement has a new key and is translated afresh.
    Store::setOverride("Другой стиль", "formal");
    // Only formal's key changed, so exactly one new request follows, carrying the new text.
    Store::warmUp();
    ASSERT_EQ(requests.size(), 10u);
    EXPECT_EQ(requests.back().first, "Другой стиль");
}

// requests is cleared only before the first warmUp of each case, so requestsSecond is a running
// total. A failed or unchanged answer is not cached, so the second launch asks all nine again (9 +
// 9 = 18). A good Turkish answer is cached and stays at 9. Nothing is asked for English, no
// language, a language without a name, or no token.
TEST_F(TonePromptStoreTest, WarmUpSkipsWhatItMust) {
    const struct {
        const char* name;
        std::optional<const char*> lang;
        bool token;
        bool fail;
        bool echo;
        size_t requestsFirst;
        size_t requestsSecond;  // on the next launch: uncached tones are asked again
    } cases[] = {
        {"English interface", "en", true, false, false, 0, 0},
        {"no interface language", std::nullopt, true, false, false, 0, 0},
        {"language without translations", "it", true, false, false, 0, 0},
        {"signed out", "de", false, false, false, 0, 0},
        {"failed translation is retried", "de", true, true, false, 9, 18},
        {"unchanged translation is not cached", "de", true, false, true, 9, 18},
        {"Turkish", "tr", true, false, false, 9, 9},
    };
    for (const auto& c : cases) {
        settings.remove("builtinTonePromptTranslationCache");
        if (c.lang)
            settings.set("interfaceLanguage", *c.lang);
        else
            settings.remove("interfaceLanguage");
        hasToken = c.token;
        failTranslation = c.fail;
        echoTranslation = c.echo;
        requests.clear();
        Store::warmUp();
        EXPECT_EQ(requests.size(), c.requestsFirst) << c.name;
        Store::warmUp();
        EXPECT_EQ(requests.size(), c.requestsSecond) << c.name;
    }
}

// The token is already stopped when warmUp starts, so it returns before any translation request.
TEST_F(TonePromptStoreTest, WarmUpEndsWhenCancelled) {
    settings.set("interfaceLanguage", "ru");
    std::stop_source stop;
    stop.request_stop();
    Store::warmUp(stop.get_token());
    EXPECT_TRUE(requests.empty());
}

// Tone is the global toneStyle, or "none" when it is missing or not a string. A per-app rule
// applies only when rules are enabled, a frontmost class is known and the rule for that class is a
// string, and a rule saying "none" still wins. The log line appears only when a rule applied.
TEST(ResolveEffectiveDictationTone, PerAppTable) {
    const struct {
        const char* name;
        QJsonObject settings;
        std::optional<const char*> frontmost;
        const char* tone;
        bool logged;
    } cases[] = {
        {"nothing set", {}, "Firefox", "none", false},
        {"global only", {{"toneStyle", "neutral"}}, "Firefox", "neutral", false},
        {"rule for the frontmost app",
         {{"toneStyle", "neutral"},
          {"perAppStylesEnabled", true},
          {"perAppStyles", QJsonObject{{"Firefox", "formal"}}}},
         "Firefox",
         "formal",
         true},
        {"rules switched off",
         {{"toneStyle", "neutral"},
          {"perAppStylesEnabled", false},
          {"perAppStyles", QJsonObject{{"Firefox", "formal"}}}},
         "Firefox",
         "neutral",
         false},
        {"rule of another app",
         {{"toneStyle", "neutral"},
          {"perAppStylesEnabled", true},
          {"perAppStyles", QJsonObject{{"Slack", "casual"}}}},
         "Firefox",
         "neutral",
         false},
        {"no frontmost app",
         {{"toneStyle", "casual"},
          {"perAppStylesEnabled", true},
          {"perAppStyles", QJsonObject{{"Firefox", "formal"}}}},
         std::nullopt,
         "casual",
         false},
        {"rule saying none wins",
         {{"toneStyle", "concise"},
          {"perAppStylesEnabled", true},
          {"perAppStyles", QJsonObject{{"Firefox", "none"}}}},
         "Firefox",
         "none",
         true},
        {"rules of another type",
         {{"toneStyle", "concise"},
          {"perAppStylesEnabled", true},
          {"perAppStyles", QJsonObject{{"Firefox", 5}}}},
         "Firefox",
         "concise",
         false},
        {"tone of another type", {{"toneStyle", 7}}, "Firefox", "none", false},
    };
    for (const auto& c : cases) {
        SettingsStore settings;
        settings.setMany(c.settings);
        FakeFrontmostApp app;
        if (c.frontmost) app.setClass(*c.frontmost);
        // The debug log grows across cases and tests, so only the text added during this one call
        // is inspected.
        const QString before = testsupport::debugLogText();
        EXPECT_EQ(resolveEffectiveDictationTone(settings, app), c.tone) << c.name;
        const QString added = testsupport::debugLogText().mid(before.size());
        EXPECT_EQ(added.contains("[PerApp] Firefox -> "), c.logged) << c.name;
    }
}

// The line names the app class, the rule's tone and, in parentheses, the global tone it replaced.
TEST(ResolveEffectiveDictationTone, LogLine) {
    SettingsStore settings;
    settings.setMany({{"toneStyle", "neutral"},
                      {"perAppStylesEnabled", true},
                      {"perAppStyles", QJsonObject{{"Code", "grammar"}}}});
    FakeFrontmostApp app;
    app.setClass("Code");
    EXPECT_EQ(resolveEffectiveDictationTone(settings, app), "grammar");
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[PerApp] Code -> grammar (overrides global neutral)"));
}
