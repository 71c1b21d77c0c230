// Account synchronisation against the local stand-in service, with the real
// account session (its token refresh) and a real history store.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include "fakes/FakeNotifier.h"
#include "fakes/FakeClock.h"
#include "records/HistoryService.h"
#include "records/RecordsTestSupport.h"
#include "records/SavedPromptTab.h"
#include "records/SyncService.h"
#include "records/TextExpansionService.h"
#include "service/AnswerLimits.h"
#include "service/AuthTestFixture.h"
#include "support/AnswerServer.h"

namespace {

// Parses a body as a JSON object. A body that is not a JSON object gives an empty object, so a
// comparison against it fails rather than throwing.
QJsonObject parse(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

// Renders a value compactly for failure messages. Any value that is not an object goes through
// toArray, so a non-array prints as "[]".
QString text(const QJsonValue& v) {
    return QString::fromUtf8(v.isObject()
                                 ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

// The account fixture supplies sign-in, the HTTP client, settings and the service the client talks
// to. history and expansions live in a per-test folder, and menuRebuilds counts calls of the
// rebuildMenu collaborator.
class SyncServiceTest : public ::testing::Test {
protected:
    AuthTestFixture account;
    FakeClock clock;
    std::unique_ptr<HistoryService> history;
    std::unique_ptr<TextExpansionService> expansions;
    int menuRebuilds = 0;
    std::unique_ptr<SyncService> sync;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString dir = recordstest::freshDir(QStringLiteral("sync-") + info->name());
        history = std::make_unique<HistoryService>(dir + "/Ormil.sqlite", clock, FakeNotifier::unheard());
        expansions = std::make_unique<TextExpansionService>(dir + "/text_expansions.json");
        sync = std::make_unique<SyncService>(collaborators());
    }
    // Destroys the sync service in TearDown, while the account fixture and the stores it points to
    // still exist.
    void TearDown() override { sync.reset(); }

    // What the service under test is made with (another instance too).
    SyncService::Collaborators collaborators() {
        // Each collaborator is a lambda over the fixture, so token reads, refreshes and account
        // prompts reach the live auth service. A second SyncService built from this shares the
        // same history, settings and account.
        SyncService::Collaborators c;
        c.baseURL = account.apiBase();
        c.send = [this](const HttpRequest& r) { return account.client.send(r); };
        c.account.accessToken = [this] { return account.auth->readToken("access_token").token; };
        c.account.refreshAccessToken = [this] { account.auth->refreshAccessToken(); };
        c.account.askForAccount = [this] {
            return account.auth->askForAccount(AuthService::AskAgain::always);
        };
        c.settings = &account.settings;
        c.history = history.get();
        c.textExpansions = expansions.get();
        c.rebuildMenu = [this] { ++menuRebuilds; };
        return c;
    }

    // Lets the exchange finish; its main-thread steps run meanwhile.
    void finish(const SyncService::Done& done) {
        // The zero-second wait only polls the future, so waitUntil keeps control of the loop
        // between polls.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    }

    // Queues one canned GET answer for the given path; the status is 200 unless a test says
    // otherwise.
    void answer(const QString& path, const QJsonObject& json, int status = 200) {
        DevService::Answer a;
        a.status = status;
        a.json = json;
        a.method = "GET";
        account.service.queue(path, a);
    }

    QList<DevService::Received> received(const QString& path) {
        return account.service.requests(path);
    }

    // Flattens the stored dictionary into "trigger=replacement" strings in fetch order.
    QStringList dictionary() {
        QStringList out;
        for (const HistoryRecord& r : history->fetchDictionary())
            out << r.value("trigger").toString() + "=" + r.value("replacement").toString();
        return out;
    }

    QString log() { return testsupport::debugLogText(); }
};

}  // namespace

TEST_F(SyncServiceTest, WithoutATokenNothingIsAskedOrLogged) {
    // With no token, pulls send no request and write no [Sync] line at all.
    finish(sync->pullAll());
    finish(sync->pullDictionary());
    EXPECT_TRUE(account.service.requests().isEmpty());
    EXPECT_FALSE(log().contains("[Sync]")) << log().toStdString();

    // A push still says it is done; it sent nothing.
    finish(sync->pushSettings());
    EXPECT_TRUE(account.service.requests().isEmpty());
    EXPECT_TRUE(log().contains("[Sync] Settings pushed"));
}

TEST_F(SyncServiceTest, RefusedTokenIsRefreshedOnceAndTheRequestRepeatedOnce) {
    const auto tokens = account.signIn();
    history->saveDictionaryEntry("old", "gone");

    // An expired access token: one refresh, one repeat with the new token.
    account.service.expireTokens();
    finish(sync->pullDictionary());
    // Two GETs: the refused one with the sign-in token, then a repeat with the refreshed token
    // read back from auth.
    auto gets = received("/sync/dictionary");
    ASSERT_EQ(gets.size(), 2);
    EXPECT_EQ(account.service.requests("/api/auth/refresh").size(), 1);
    EXPECT_EQ(gets[0].headers.value("Authorization"), "Bearer " + tokens.access.toUtf8());
    EXPECT_EQ(gets[1].headers.value("Authorization"),
              "Bearer " + account.auth->readToken("access_token").token->toUtf8());
    EXPECT_NE(gets[0].headers.value("Authorization"), gets[1].headers.value("Authorization"));
    // The account has no dictionary yet: the pull empties the local one.
    EXPECT_TRUE(dictionary().isEmpty());

    // Refused again after the refresh: logged, nothing changed, no third try.
    history->saveDictionaryEntry("mine", "stays");
    DevService::Answer refused;
    refused.status = 401;
    refused.json = QJsonObject{{"detail", "Token expired or invalid"}};
    // count = 2 makes the service refuse both the first GET and the repeat that follows the
    // refresh.
    refused.count = 2;
    account.service.queue("/sync/dictionary", refused);
    finish(sync->pullDictionary());
    // Two more GETs and one more refresh, for totals of four and two; there is no third try.
    EXPECT_EQ(received("/sync/dictionary").size(), 4);
    EXPECT_EQ(account.service.requests("/api/auth/refresh").size(), 2);
    EXPECT_TRUE(log().contains("[Sync] GET /sync/dictionary failed: 401"));
    // The failed pull leaves the entry saved before it untouched.
    EXPECT_EQ(dictionary(), QStringList{"mine=stays"});
}

TEST_F(SyncServiceTest, AnswersOtherThan200AreFailures) {
    account.signIn();
    account.settings.set("toneStyle", "neutral");
    // Only 200 counts as success. Even 201 and 204 leave settings unchanged and log a failure for
    // both the GET and the PUT.
    for (const int status : {201, 204, 500}) {
        answer("/sync/settings", {{"settings", QJsonObject{{"toneStyle", "formal"}}}}, status);
        finish(sync->pullSettings());
        EXPECT_EQ(account.settings.string("toneStyle"), QString("neutral")) << status;
        EXPECT_TRUE(log().contains(QString("[Sync] GET /sync/settings failed: %1").arg(status)))
            << status;

        // Queued with method PUT so the push, rather than a GET, receives this answer.
        DevService::Answer created;
        created.status = status;
        created.method = "PUT";
        account.service.queue("/sync/settings", created);
        finish(sync->pushSettings());
        EXPECT_TRUE(log().contains(QString("[Sync] PUT /sync/settings failed: %1").arg(status)))
            << status;
    }
    // No failed pull rebuilds the menu.
    EXPECT_EQ(menuRebuilds, 0);
    EXPECT_FALSE(log().contains("[Sync] Settings pulled"));
}

TEST_F(SyncServiceTest, PulledSettingsTakeOnlyValuesOfTheirType) {
    account.signIn();
    const QJsonObject baseline{
        {"toneStyle", "neutral"},
        {"soundEnabled", false},
        {"audioDucking", 2},
        {"duckingLevel", 40},
        {"soundVolume", 30},
        {"recordingMode", "toggle"},
        {"provider", "openai"},
        {"builtinToneOverrides", QJsonObject{{"formal", "mine"}}},
        {"hiddenBuiltinTones", QJsonArray{"x"}},
        {"savedPrompts", SettingsStore::dataValue(R"([{"name":"n","prompt":"p"}])")},
    };
    const auto stored = [](const QList<SavedPromptTab>& tabs) {
        return SettingsStore::dataValue(SavedPrompts::encode(tabs));
    };
    struct Case {
        QJsonObject remote;
        QJsonObject changes;
    };
    // A value is applied only if its type fits its setting, and the other values of the same
    // object still apply. "toneStyle": 5 is dropped while soundEnabled is taken. audioDucking 1.5,
    // true and 1e300 are dropped, while soundVolume 42.5 is taken. An empty provider and a null
    // recordingMode change nothing. An override map with one non-string value, or a tone list
    // holding a number, is dropped whole. A saved prompt without "Prompt" is dropped, and the kept
    // one gets flags true and false. A non-object element drops the whole list.
    const Case cases[] = {
        {{{"toneStyle", 5}, {"soundEnabled", true}}, {{"soundEnabled", true}}},
        {{{"audioDucking", 1.5}, {"duckingLevel", 30}}, {{"duckingLevel", 30}}},
        {{{"audioDucking", true}, {"soundVolume", "50"}, {"overlayEnabled", 1}}, {}},
        {{{"audioDucking", 1e300}, {"soundVolume", 42.5}, {"recognitionLanguage", "de"}},
         {{"soundVolume", 42.5}, {"recognitionLanguage", "de"}}},
        {{{"provider", ""}, {"recordingMode", QJsonValue::Null}}, {}},
        {{{"provider", "groq"}, {"audioNormalization", false}},
         {{"provider", "groq"}, {"audioNormalization", false}}},
        {{{"builtinToneOverrides", QJsonObject{{"neutral", "x"}, {"formal", 3}}}}, {}},
        {{{"builtinToneOverrides", QJsonObject{{"neutral", "x"}}}},
         {{"builtinToneOverrides", QJsonObject{{"neutral", "x"}}}}},
        {{{"hiddenBuiltinTones", QJsonArray{"a", 1}},
          {"postProcessTabOrder", QJsonArray{"custom:a"}}},
         {{"postProcessTabOrder", QJsonArray{"custom:a"}}}},
        {{{"savedPrompts",
           QJsonArray{QJsonObject{{"Name", "a"}, {"Prompt", "b"}}, QJsonObject{{"Name", "c"}}}}},
         {{"savedPrompts", stored({{"a", "b", true, false}})}}},
        {{{"savedPrompts", QJsonArray{}}}, {{"savedPrompts", stored({})}}},
        {{{"savedPrompts", QJsonArray{1}}}, {}},
    };
    for (const Case& c : cases) {
        // Every case starts from the same baseline. The expected snapshot is that baseline with
        // only the case's accepted changes laid over it.
        account.settings.setMany(baseline);
        QJsonObject expected = account.settings.snapshot();
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            expected.insert(it.key(), it.value());
        const int rebuildsBefore = menuRebuilds;
        answer("/sync/settings", {{"settings", c.remote}});
        finish(sync->pullSettings());
        EXPECT_EQ(account.settings.snapshot(), expected) << text(c.remote).toStdString();
        // Each pull that carries a settings object rebuilds the menu once, even when no value was
        // accepted.
        EXPECT_EQ(menuRebuilds, rebuildsBefore + 1) << text(c.remote).toStdString();
    }

    // An empty settings object changes nothing and says nothing.
    const QJsonObject before = account.settings.snapshot();
    const int pulledLines = int(log().count("[Sync] Settings pulled"));
    const int rebuilds = menuRebuilds;
    // A settings field that is missing, empty or not an object changes nothing, logs no pull and
    // rebuilds nothing.
    for (const QJsonObject& top : {QJsonObject{{"settings", QJsonObject{}}}, QJsonObject{},
                                   QJsonObject{{"settings", QJsonArray{}}}}) {
        answer("/sync/settings", top);
        finish(sync->pullSettings());
    }
    EXPECT_EQ(account.settings.snapshot(), before);
    EXPECT_EQ(log().count("[Sync] Settings pulled"), pulledLines);
    EXPECT_EQ(menuRebuilds, rebuilds);
}

TEST_F(SyncServiceTest, PushSendsTheDefaultsTheUserSeesOnAFreshInstall) {
    const auto tokens = account.signIn();
    finish(sync->pushSettings());
    auto puts = received("/sync/settings");
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].method, "PUT");
    EXPECT_EQ(puts[0].headers.value("Authorization"), "Bearer " + tokens.access.toUtf8());
    EXPECT_EQ(puts[0].headers.value("Content-Type"), "application/json");
    // With nothing set, the push carries the defaults; provider does not appear in the body.
    EXPECT_EQ(parse(puts[0].body), (QJsonObject{{"recognitionLanguage", "ru"},
                                                {"toneStyle", "none"},
                                                {"audioDucking", 1},
                                                {"duckingLevel", 50},
                                                {"soundEnabled", true},
                                                {"soundVolume", 50},
                                                {"overlayEnabled", true},
                                                {"recordingMode", "pushToTalk"},
                                                {"audioNormalization", true},
                                                {"builtinToneOverrides", QJsonObject{}},
                                                {"hiddenBuiltinTones", QJsonArray{}},
                                                {"savedPrompts", QJsonArray{}},
                                                {"postProcessTabOrder", QJsonArray{}}}));

    // Chosen values go as chosen; an empty provider and unreadable saved
    // prompts are left out rather than sent empty.
    account.settings.setMany({{"soundEnabled", false},
                              {"overlayEnabled", false},
                              {"audioDucking", 0},
                              {"soundVolume", 0},
                              {"duckingLevel", 2.5},
                              {"audioNormalization", "yes"},
                              {"provider", ""},
                              {"savedPrompts", SettingsStore::dataValue("{broken")},
                              {"builtinToneOverrides", QJsonObject{{"formal", "Be formal"}}},
                              {"hiddenBuiltinTones", QJsonArray{"casual"}}});
    finish(sync->pushSettings());
    puts = received("/sync/settings");
    ASSERT_EQ(puts.size(), 2);
    const QJsonObject body = parse(puts[1].body);
    EXPECT_EQ(body.value("soundEnabled"), false);
    EXPECT_EQ(body.value("overlayEnabled"), false);
    EXPECT_EQ(body.value("audioDucking"), 0);
    EXPECT_EQ(body.value("soundVolume"), 0);
    // Zeros are sent as chosen, but duckingLevel 2.5 goes out as 50 and audioNormalization "yes"
    // as true, which are their defaults.
    EXPECT_EQ(body.value("duckingLevel"), 50);
    EXPECT_EQ(body.value("audioNormalization"), true);
    EXPECT_FALSE(body.contains("provider"));
    EXPECT_FALSE(body.contains("savedPrompts"));
    EXPECT_EQ(body.value("builtinToneOverrides"), QJsonObject({{"formal", "Be formal"}}));
    EXPECT_EQ(body.value("hiddenBuiltinTones"), QJsonArray{"casual"});
    EXPECT_TRUE(log().contains("[Sync] Stored saved prompts are unreadable; not pushed"));

    account.settings.set("provider", "groq");
    // The stored tabs are pushed as objects with capitalised keys; the two flags map to
    // SameLanguage and DontChangeMeaning in that order.
    SavedPrompts::save(account.settings, {{"Mail", "Write a mail", false, true}});
    finish(sync->pushSettings());
    const QJsonObject last = parse(received("/sync/settings").last().body);
    EXPECT_EQ(last.value("provider"), "groq");
    EXPECT_EQ(last.value("savedPrompts"), (QJsonArray{QJsonObject{{"Name", "Mail"},
                                                                  {"Prompt", "Write a mail"},
                                                                  {"SameLanguage", false},
                                                                  {"DontChangeMeaning", true}}}));
}

// A new user's launch pulls empty collections: the store is not made only
// to be emptied (it would keep SQLite loaded in the idle app); the first
// pulled entry makes it.
TEST_F(SyncServiceTest, EmptyPullsOfANewUserMakeNoStore) {
    // The pulls bring empty collections and log zero entries, and the database file is still
    // absent on disk.
    account.signIn();
    finish(sync->pullAll());
    EXPECT_TRUE(log().contains("[Sync] Dictionary pulled: 0 entries")) << log().toStdString();
    EXPECT_TRUE(log().contains("[Sync] Snippets pulled: 0 entries"));
    EXPECT_FALSE(QFileInfo::exists(history->databasePath()));

    answer("/sync/dictionary",
           {{"entries", QJsonArray{QJsonObject{{"trigger", "alpha"}, {"replacement", "A"}}}}});
    // The first pulled entry is what creates the file.
    finish(sync->pullDictionary());
    EXPECT_TRUE(QFileInfo::exists(history->databasePath()));
    EXPECT_EQ(dictionary(), (QStringList{"alpha=A"}));
}

TEST_F(SyncServiceTest, DictionaryAndSnippetsReplaceTheLocalCollection) {
    account.signIn();
    history->saveDictionaryEntry("old", "entry");
    history->saveSnippet("sig", "Regards");

    // Entries of the wrong shape are dropped, the order kept.
    answer("/sync/dictionary",
           {{"entries", QJsonArray{QJsonObject{{"trigger", "zeta"}, {"replacement", "Z"}},
                                   QJsonObject{{"trigger", "no replacement"}},
                                   QJsonObject{{"trigger", "alpha"}, {"replacement", "A"}}}}});
    finish(sync->pullDictionary());
    // The entry without a replacement is dropped, leaving two. Fetch lists them by trigger, so
    // alpha comes before zeta.
    EXPECT_EQ(dictionary(), (QStringList{"alpha=A", "zeta=Z"}));
    EXPECT_TRUE(log().contains("[Sync] Dictionary pulled: 2 entries"));

    // Not an array of objects: nothing changes.
    answer("/sync/dictionary", {{"entries", QJsonArray{QJsonObject{}, "x"}}});
    // Here no element is a usable entry and one is not even an object; the dictionary keeps its
    // two entries.
    finish(sync->pullDictionary());
    EXPECT_EQ(dictionary(), (QStringList{"alpha=A", "zeta=Z"}));

    finish(sync->pushDictionary());
    // The push sends the entries in the order the store lists them, under the keys trigger and
    // replacement.
    EXPECT_EQ(parse(received("/sync/dictionary").last().body),
              (QJsonObject{{"entries",
                            QJsonArray{QJsonObject{{"trigger", "alpha"}, {"replacement", "A"}},
                                       QJsonObject{{"trigger", "zeta"}, {"replacement", "Z"}}}}}));
    EXPECT_TRUE(log().contains("[Sync] Dictionary pushed: 2 entries"));

    // An empty list from the account empties the local dictionary.
    answer("/sync/dictionary", {{"entries", QJsonArray{}}});
    finish(sync->pullDictionary());
    EXPECT_TRUE(dictionary().isEmpty());

    // Snippets: "trigger" is the shortcut, "expanded_text" the text.
    answer(
        "/sync/snippets",
        {{"entries", QJsonArray{QJsonObject{{"trigger", "brb"}, {"expanded_text", "be right back"}},
                                QJsonObject{{"trigger", "x"}, {"replacement", "y"}}}}});
    finish(sync->pullSnippets());
    const auto snippets = history->fetchSnippets();
    ASSERT_EQ(snippets.size(), 1);
    EXPECT_EQ(snippets[0].value("shortcut"), "brb");
    EXPECT_EQ(snippets[0].value("text"), "be right back");
    EXPECT_TRUE(log().contains("[Sync] Snippets pulled: 1 entries"));
    finish(sync->pushSnippets());
    EXPECT_EQ(
        parse(received("/sync/snippets").last().body),
        (QJsonObject{{"entries", QJsonArray{QJsonObject{{"trigger", "brb"},
                                                        {"expanded_text", "be right back"}}}}}));
    EXPECT_TRUE(log().contains("[Sync] Snippets pushed: 1 entries"));
}

TEST_F(SyncServiceTest, TextExpansionsFollowTheirPullAndWindowsTextRules) {
    account.signIn();
    TextExpansionItem plain;
    plain.id = QUuid::createUuid();
    plain.trigger = ";a";
    plain.expandedText = "Alpha";
    // The fields in order are id, trigger, expanded text, Windows text, description, and two flags
    // that are sent as match_both_layouts and is_enabled.
    TextExpansionItem full{QUuid::createUuid(), ";b",  "Beta", "Beta (win)",
                           "about b",           false, false};
    expansions->setItems({plain, full});

    // Pushes the items and returns each entry's expanded_text_windows, in item order.
    const auto pushedWindowsTexts = [&] {
        finish(sync->pushTextExpansions());
        QJsonArray out;
        for (const QJsonValue& e :
             parse(received("/sync/text-expansions").last().body)["entries"].toArray())
            out.append(e.toObject().value("expanded_text_windows"));
        return out;
    };
    // Before the first pull an item without Windows text sends null.
    EXPECT_EQ(pushedWindowsTexts(), (QJsonArray{QJsonValue::Null, "Beta (win)"}));
    EXPECT_EQ(parse(received("/sync/text-expansions").last().body)["entries"].toArray().at(1),
              (QJsonObject{{"trigger", ";b"},
                           {"expanded_text", "Beta"},
                           {"expanded_text_windows", "Beta (win)"},
                           {"description", "about b"},
                           {"match_both_layouts", false},
                           {"is_enabled", false}}));
    // A missing description is sent as an empty string, not as null.
    EXPECT_EQ(parse(received("/sync/text-expansions").last().body)["entries"]
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("description"),
              "");
    EXPECT_TRUE(log().contains("[Sync] Text expansions pushed: 2 entries"));

    // An empty list leaves the local one alone but marks the field as synced.
    answer("/sync/text-expansions", {{"entries", QJsonArray{}}});
    finish(sync->pullTextExpansions());
    EXPECT_EQ(expansions->items(), (QList<TextExpansionItem>{plain, full}));
    EXPECT_TRUE(account.settings.boolean("expansionsWindowsFieldSynced"));
    EXPECT_TRUE(
        log().contains("[Sync] Text expansions pulled: 0 entries (с текстом для Windows: 0)"));
    // Once the field is marked synced, an item without Windows text sends "" instead of null.
    EXPECT_EQ(pushedWindowsTexts(), (QJsonArray{"", "Beta (win)"}));

    // First entry: a null Windows text and a non-string description leave both unset, and the
    // missing flags default to true. Second entry: is_enabled "no" is not a boolean and becomes
    // true. Third entry lacks expanded_text and is dropped. Two items remain, one of them with
    // Windows text.
    const QJsonObject pulled{
        {"entries", QJsonArray{QJsonObject{{"trigger", ";t"},
                                           {"expanded_text", "Tee"},
                                           {"expanded_text_windows", QJsonValue::Null},
                                           {"description", 5}},
                               QJsonObject{{"trigger", ";u"},
                                           {"expanded_text", "You"},
                                           {"expanded_text_windows", "You (win)"},
                                           {"match_both_layouts", false},
                                           {"is_enabled", "no"}},
                               QJsonObject{{"trigger", ";bad"}}}}};
    answer("/sync/text-expansions", pulled);
    finish(sync->pullTextExpansions());
    ASSERT_EQ(expansions->items().size(), 2);
    const auto first = expansions->items();
    EXPECT_EQ(first[0], (TextExpansionItem{first[0].id, ";t", "Tee", std::nullopt, std::nullopt,
                                           true, true}));
    EXPECT_EQ(first[1], (TextExpansionItem{first[1].id, ";u", "You", "You (win)", std::nullopt,
                                           false, true}));
    EXPECT_TRUE(
        log().contains("[Sync] Text expansions pulled: 2 entries (с текстом для Windows: 1)"));

    // Ids never travel: every pull makes new ones.
    answer("/sync/text-expansions", pulled);
    finish(sync->pullTextExpansions());
    ASSERT_EQ(expansions->items().size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(expansions->items()[i].id.isNull());
        EXPECT_NE(expansions->items()[i].id, first[i].id);
    }
    EXPECT_NE(first[0].id, first[1].id);
}

TEST_F(SyncServiceTest, PullAllFetchesTheAccountThenTheFourCollectionsInOrder) {
    account.signIn("whole@ormil.test");
    // What another installation of this account pushed earlier.
    history->saveDictionaryEntry("teh", "the");
    history->saveSnippet("addr", "Main street 1");
    TextExpansionItem item;
    item.trigger = ";sig";
    item.expandedText = "Signature";
    expansions->setItems({item});
    account.settings.set("toneStyle", "formal");
    // Pushes all four collections first so the service holds them; each future is finished in
    // turn.
    for (const auto& done : {sync->pushSettings(), sync->pushDictionary(), sync->pushSnippets(),
                             sync->pushTextExpansions()})
        finish(done);

    // This installation starts empty.
    account.settings.set("toneStyle", "neutral");
    history->replaceAllDictionaryEntries({});
    history->replaceAllSnippets({});
    expansions->setItems({});
    // Requests before this index belong to the sign-in and the pushes; only the pull's requests
    // are compared.
    const qsizetype from = account.service.requests().size();

    finish(sync->pullAll());
    QStringList paths;
    for (const auto& r : account.service.requests().mid(from)) paths << QString::fromLatin1(r.path);
    EXPECT_EQ(paths, (QStringList{"/auth/me", "/user/usage", "/sync/settings", "/sync/dictionary",
                                  "/sync/snippets", "/sync/text-expansions"}));
    EXPECT_EQ(account.settings.string("toneStyle"), QString("formal"));
    EXPECT_EQ(dictionary(), QStringList{"teh=the"});
    EXPECT_EQ(history->fetchSnippets().value(0).value("text"), "Main street 1");
    ASSERT_EQ(expansions->items().size(), 1);
    EXPECT_EQ(expansions->items()[0].expandedText, "Signature");
    // The email comes from the /auth/me answer of the pull and is read after account.settle.
    account.settle();
    EXPECT_EQ(account.state.userEmail(), "whole@ormil.test");
    const QString lines = log();
    // The log brackets the pull: its start line comes before the settings line, and its end line
    // comes after the text expansions line.
    EXPECT_LT(lines.indexOf("[Sync] pullAll starting..."), lines.indexOf("[Sync] Settings pulled"));
    EXPECT_LT(lines.indexOf("[Sync] Text expansions pulled"),
              lines.indexOf("[Sync] pullAll complete"));
}

TEST_F(SyncServiceTest, AnEditPushedDuringASlowPullIsNotOverwritten) {
    account.signIn();
    account.settings.set("toneStyle", "formal");
    finish(sync->pushSettings());  // the account holds "formal"
    account.settings.set("toneStyle", "neutral");

    // The launch pull hangs on the settings; meanwhile the user picks a tone.
    account.service.hold("/sync/settings");
    const auto pulled = sync->pullAll();
    // Waits until the held GET is the only open exchange before the user changes the tone.
    ASSERT_TRUE(testsupport::waitUntil([&] { return account.service.inFlight() == 1; }));
    account.settings.set("toneStyle", "casual");
    const auto pushed = sync->pushSettings();
    // Runs events so the push starts while the pull is still held.
    testsupport::processEvents(50);
    account.service.release();
    finish(pulled);
    finish(pushed);

    const auto exchanges = received("/sync/settings");
    // Three settings exchanges: the earlier push, the held GET, then the PUT carrying "casual".
    // The GET's "formal" is never applied.
    ASSERT_EQ(exchanges.size(), 3);
    EXPECT_EQ(exchanges[1].method, "GET");
    EXPECT_EQ(exchanges[2].method, "PUT");
    EXPECT_EQ(parse(exchanges[2].body).value("toneStyle"), "casual");
    EXPECT_EQ(account.settings.string("toneStyle"), QString("casual"));
    EXPECT_TRUE(
        log().contains("[Sync] Settings pull not applied: a newer local change is being pushed"));

    // A pull asked after the push applies as usual.
    finish(sync->pullSettings());
    EXPECT_EQ(account.settings.string("toneStyle"), QString("casual"));
    // Only this last pull logs "Settings pulled"; the held pull logged that it was not applied.
    EXPECT_EQ(log().count("[Sync] Settings pulled"), 1);
}

// A push that the quit cut short (its request cancelled, so it never reached
// the service) stays pending: the next launch sends it instead of pulling the
// account's older copy over the local change; once it got through, the
// launches pull again.
TEST_F(SyncServiceTest, APushCutShortByTheQuitIsSentByTheNextLaunch) {
    account.signIn();
    account.settings.set("toneStyle", "formal");
    finish(sync->pushSettings());  // the account holds "formal"
    account.settings.set("toneStyle", "casual");
    {
        // A client shut down before use, so the push sent through it never reaches the service.
        HttpClient quitting{Clock::system()};
        quitting.shutDown();
        SyncService::Collaborators c = collaborators();
        c.send = [&](const HttpRequest& r) { return quitting.send(r); };
        // The cut service shares settings with sync, so the pending push it leaves behind is seen
        // by sync's next pullAll.
        SyncService cut(std::move(c));
        finish(cut.pushSettings());
    }
    ASSERT_EQ(received("/sync/settings").size(), 1);

    // The next launch.
    finish(sync->pullAll());
    auto exchanges = received("/sync/settings");
    ASSERT_EQ(exchanges.size(), 2);
    EXPECT_EQ(exchanges[1].method, "PUT");
    EXPECT_EQ(parse(exchanges[1].body).value("toneStyle"), "casual");
    EXPECT_EQ(account.settings.string("toneStyle"), QString("casual"));
    EXPECT_EQ(received("/sync/dictionary").size(), 1);  // the others are pulled

    // The pending push was cleared once sent, so this pullAll GETs the settings again. The local
    // "casual" stays, since the account now holds it.
    finish(sync->pullAll());
    exchanges = received("/sync/settings");
    ASSERT_EQ(exchanges.size(), 3);
    EXPECT_EQ(exchanges[2].method, "GET");
    EXPECT_EQ(account.settings.string("toneStyle"), QString("casual"));
}

// A push cut short belongs to the account it was made for. Cut before that
// account signed out, or cut as it signs out (the quit cancels it once the
// token is gone), it is not sent into the next account: that one's launch
// pulls, and its copy on the service stays as it was.
TEST_F(SyncServiceTest, APushCutShortIsNotSentIntoTheNextAccount) {
    const struct {
        const char* name;
        bool signOutDuringTheCut;
    } cases[] = {{"cut, then signed out", false}, {"signed out during the cut", true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new email on each pass, so each case signs in its own pair of accounts.
        account.signIn(QString("a%1@ormil.test").arg(n));
        account.settings.set("toneStyle", "casual");
        {
            SyncService::Collaborators cut = collaborators();
            // The send throws a cancelled HttpError without making any request; in the second case
            // it signs out first, as a quit might.
            cut.send = [&](const HttpRequest&) -> HttpResponse {
                if (c.signOutDuringTheCut) account.auth->logout();
                throw HttpError(HttpErrorKind::cancelled);
            };
            SyncService quitting(std::move(cut));
            finish(quitting.pushSettings());
        }
        if (!c.signOutDuringTheCut) {
            // In the first case the cut push is recorded under syncPushesPending until logout
            // removes it.
            ASSERT_TRUE(account.settings.contains("syncPushesPending"));
            account.auth->logout();
        }
        EXPECT_FALSE(account.settings.contains("syncPushesPending"));

        const auto b = account.signIn(QString("b%1@ormil.test").arg(n++));
        const QJsonObject theirs{{"toneStyle", "formal"}, {"soundVolume", 0.25}};
        // Puts the next account's own settings on the service directly with its token, outside
        // SyncService.
        HttpRequest seed;
        seed.method = "PUT";
        seed.url = account.apiBase() + "/sync/settings";
        seed.headers.set("Authorization", "Bearer " + b.access.toUtf8());
        seed.headers.set("Content-Type", "application/json");
        seed.body = QJsonDocument(theirs).toJson(QJsonDocument::Compact);
        ASSERT_EQ(account.client.send(seed).status, 200);
        const qsizetype before = received("/sync/settings").size();

        finish(sync->pullAll());
        const auto exchanges = received("/sync/settings").mid(before);
        // One GET with the new account's token and no PUT, so the local "casual" is replaced by
        // that account's "formal".
        ASSERT_EQ(exchanges.size(), 1);
        EXPECT_EQ(exchanges[0].method, "GET");
        EXPECT_EQ(exchanges[0].headers.value("Authorization"), "Bearer " + b.access.toUtf8());
        EXPECT_EQ(account.settings.string("toneStyle"), QString("formal"));
    }
}

// Answers that never end or trickle in end at the limits of their kind,
// with the transport error the exchange logs, and leave the local data alone.
TEST(SyncServiceLimits, EndlessAndTricklingAnswersEndAtTheLimitsOfTheirKind) {
    struct Case {
        const char* name;
        AnswerServer::Mode mode;
        AnswerKind kind;
        // A pointer to a SyncService pull member picks which pull each case runs.
        SyncService::Done (SyncService::*pull)();
        const char* path;
        const char* stopped;  // the transport's words
    };
    const Case cases[] = {
        {"endless settings", AnswerServer::Mode::endless, AnswerKind::settings,
         &SyncService::pullSettings, "/sync/settings", "the answer is larger than 65536 bytes"},
        {"endless text expansions", AnswerServer::Mode::endless, AnswerKind::userItems,
         &SyncService::pullTextExpansions, "/sync/text-expansions",
         "the answer is larger than 65536 bytes"},
        {"trickling settings", AnswerServer::Mode::drip, AnswerKind::settings,
         &SyncService::pullSettings, "/sync/settings", "not complete within 30 s"},
        {"trickling dictionary", AnswerServer::Mode::drip, AnswerKind::userItems,
         &SyncService::pullDictionary, "/sync/dictionary", "not complete within 30 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lowers the limits for this answer kind to 64 KiB and 30 s while the override lives.
        const AnswerLimitsTable::Override shortLimits(c.kind, {64 * 1024, 30});
        AnswerServer server(c.mode, QByteArray(1000, ' '));
        FakeClock clock;
        // The client runs on a FakeClock, so the 30 s deadline passes only as dripPastTheDeadline
        // advances it.
        HttpClient client(clock);
        const QString dir = recordstest::freshDir(QStringLiteral("sync-limits"));
        HistoryService history(dir + "/Ormil.sqlite", clock, FakeNotifier::unheard());
        history.saveDictionaryEntry("mine", "stays");
        TextExpansionService expansions(dir + "/text_expansions.json");
        SettingsStore settings;
        settings.set("toneStyle", "formal");
        SyncService::Collaborators collaborators;
        collaborators.baseURL = server.baseUrl();
        collaborators.send = [&client](const HttpRequest& r) { return client.send(r); };
        // A fixed token, with no refresh or account-prompt collaborator set.
        collaborators.account.accessToken = [] { return std::optional<QString>("token"); };
        collaborators.settings = &settings;
        collaborators.history = &history;
        collaborators.textExpansions = &expansions;
        SyncService sync(std::move(collaborators));

        const SyncService::Done done = (sync.*c.pull)();
        const auto ended = [&] {
            return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        };
        // A byte every 10 s keeps the connection busy; the deadline ends it.
        if (c.mode == AnswerServer::Mode::drip) dripPastTheDeadline(server, clock, 30, ended);
        ASSERT_TRUE(testsupport::waitUntil(ended));
        const QString log = testsupport::debugLogText();
        // Both the transport's line and the sync error line must appear. The untouched setting,
        // the single dictionary entry and the one request show that nothing was applied or
        // retried.
        EXPECT_TRUE(log.contains(QStringLiteral("[HTTP] GET ") + server.baseUrl() + c.path +
                                 " stopped: " + c.stopped))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("[Sync] GET ") + c.path + " error: "));
        EXPECT_EQ(settings.string("toneStyle"), QString("formal"));
        EXPECT_EQ(history.fetchDictionary().size(), 1);
        EXPECT_EQ(server.requests(), 1);
    }
}
