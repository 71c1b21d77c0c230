// A user who signed in on an earlier run comes back: the real executable,
// launched with the tokens that run stored and the stand-in answering, is
// signed in from its first moment. Read as a screen reader reads the real
// process's windows, and from what the launch asks the service for.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "AccessibilityTree.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "support/DevService.h"
#include "support/TestSupport.h"
#include "x11/AppProcessTest.h"

using testsupport::waitUntil;

namespace {

// The showing objects of `root` of this role and name.
bool shows(const a11y::Node& root, const QString& role, const QString& name) {
    return a11y::find(root, [&](const a11y::Node& n) {
               return n.role == role && n.name == name && n.has("showing");
           }) != nullptr;
}

QString describeTree(const a11y::Node& root) {
    QStringList lines;
    for (const a11y::Node* n : a11y::flatten(root)) lines << n->describe();
    return lines.join('\n');
}

}  // namespace

namespace {

// What an earlier run left in the settings: these values with the onboarding
// done and an English interface.
void storeEarlierRun(const QJsonObject& values) {
    SettingsStore stored(SettingsStore::defaultFilePath());
    QJsonObject all{{"hasSeenOnboarding", true},
                    {"firstLaunchDefaultsSet", true},
                    {"interfaceLanguage", "en"}};
    for (auto it = values.begin(); it != values.end(); ++it) all.insert(it.key(), it.value());
    stored.setMany(all);
    ASSERT_TRUE(stored.flush());
}

QJsonObject tokenCopies(const DevService::Tokens& tokens) {
    return {{"ormil_auth_fallback_access_token", tokens.access},
            {"ormil_auth_fallback_refresh_token", tokens.refresh}};
}

// The real process's main window as a screen reader reads it.
class MainWindowReader {
public:
    explicit MainWindowReader(a11y::Reader& reader, qint64 pid) : m_reader(reader), m_pid(pid) {}

    // Waits until the window shows an object of this role and name.
    bool waitFor(const QString& role, const QString& name) {
        return waitUntil(
            [&] {
                m_window = m_reader.window(QStringLiteral("Ormil"), m_pid);
                return m_window && shows(*m_window, role, name);
            },
            30000);
    }
    bool showsNow(const QString& role, const QString& name) {
        m_window = m_reader.window(QStringLiteral("Ormil"), m_pid);
        return m_window && shows(*m_window, role, name);
    }
    // Clicks the showing object of this role and name, as a mouse user does.
    bool click(const QString& role, const QString& name) {
        if (!waitFor(role, name)) return false;
        const a11y::Node* node = a11y::find(*m_window, [&](const a11y::Node& n) {
            return n.role == role && n.name == name && n.has("showing");
        });
        const QPoint at = node->rect.center();
        testsupport::runProgram(
            QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
        return true;
    }
    std::string tree() const {
        return m_window ? describeTree(*m_window).toStdString() : std::string("no main window");
    }

private:
    a11y::Reader& m_reader;
    qint64 m_pid;
    std::optional<a11y::Node> m_window;
};

const QString kListItem = QStringLiteral("list item");
const QString kLabel = QStringLiteral("label");
const QString kButton = QStringLiteral("push button");

// One account's collection on the stand-in, put there with its token.
void putOnService(const DevService& service, const QString& token, const QString& path,
                  const QJsonObject& body) {
    HttpClient client{Clock::system()};
    HttpRequest put;
    put.method = "PUT";
    put.url = service.url(path);
    put.headers.set("Authorization", "Bearer " + token.toUtf8());
    put.headers.set("Content-Type", "application/json");
    put.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    ASSERT_EQ(client.send(put).status, 200) << path.toStdString();
}

QJsonObject getFromService(const DevService& service, const QString& token, const QString& path) {
    HttpClient client{Clock::system()};
    HttpRequest get;
    get.method = "GET";
    get.url = service.url(path);
    get.headers.set("Authorization", "Bearer " + token.toUtf8());
    return QJsonDocument::fromJson(client.send(get).body).object();
}

// Signs the running copy in with a sign-in link of `email`, as a browser
// does, and waits until the launch's synchronisation for it has ended.
void signInWithLink(DevService& service, const QString& email) {
    const QString token = QStringLiteral("link-") + email;
    service.addTelegramToken(token, email);
    const int pullsBefore = apptest::logText().count("[Sync] pullAll complete");
    auto link = apptest::launch(QStringLiteral(ORMIL_BINARY_PATH), {"ormil://auth?token=" + token});
    ASSERT_TRUE(link->waitForFinished(20000)) << link->errorString().toStdString();
    ASSERT_TRUE(waitUntil(
        [&] { return apptest::logText().count("[Sync] pullAll complete") > pullsBefore; }, 30000))
        << apptest::logText().right(4000).toStdString();
}

}  // namespace

// A returning user's launch of the real executable against the stand-in,
// read as a screen reader reads its windows.
class ReturningUser : public ::testing::Test {
protected:
    std::unique_ptr<a11y::Reader> reader;
    DevService service;

    void SetUp() override {
        if (!testsupport::hasDisplay()) GTEST_SKIP() << "no test display";
        reader = std::make_unique<a11y::Reader>();
        QString why;
        if (!reader->ready(&why)) GTEST_SKIP() << why.toStdString();
        service.exportBases();
    }
    void signOutLeavesNoToken(bool refused);
};

TEST_F(ReturningUser, ALaunchWithStoredTokensIsSignedInFromTheStart) {
    const DevService::Tokens tokens =
        service.createSignedInAccount({{"email", "back@ormil.test"}, {"password", "back-pw"}});
    storeEarlierRun(tokenCopies(tokens));
    // The launch's asking for the account is still on its way when the
    // window and the Account page open.
    service.hold("/auth/me");
    service.hold("/user/usage");
    auto app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    const qint64 pid = app->processId();

    // The window a signed-in user's launch opens asks for the file limits.
    EXPECT_TRUE(waitUntil([&] { return !service.requests("/transcribe-file/limits").isEmpty(); },
                          30000))
        << "the launch did not ask for the file limits\n"
        << apptest::logText().right(3000).toStdString();

    // The main window: the Files section (the account has the feature) and
    // the Home page's usage card.
    std::optional<a11y::Node> window;
    const auto signedInWindow = [&] {
        window = reader->window(QStringLiteral("Ormil"), pid);
        return window && shows(*window, QStringLiteral("list item"), QStringLiteral("Files")) &&
               shows(*window, QStringLiteral("label"), QStringLiteral("Words Used"));
    };
    EXPECT_TRUE(waitUntil(signedInWindow, 30000))
        << (window ? describeTree(*window).toStdString() : std::string("no main window"));
    // The Account page, opened with a click on its sidebar item, shows the
    // account rather than the sign-in offer.
    const a11y::Node* account =
        window ? a11y::find(*window,
                            [](const a11y::Node& n) {
                                return n.role == QLatin1String("list item") &&
                                       n.name == QLatin1String("Account");
                            })
               : nullptr;
    ASSERT_TRUE(account) << "no Account item in the sidebar";
    const QPoint at = account->rect.center();
    testsupport::runProgram(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QString::number(at.x()),
                             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    const auto accountPageShown = [&] {
        window = reader->window(QStringLiteral("Ormil"), pid);
        return window && shows(*window, QStringLiteral("label"), QStringLiteral("— / —"));
    };
    EXPECT_TRUE(waitUntil(accountPageShown, 30000))
        << (window ? describeTree(*window).toStdString() : std::string("no main window"));
    service.release();
    const auto accountShown = [&] {
        window = reader->window(QStringLiteral("Ormil"), pid);
        return window && shows(*window, QStringLiteral("label"), QStringLiteral("back@ormil.test"));
    };
    EXPECT_TRUE(waitUntil(accountShown, 30000))
        << (window ? describeTree(*window).toStdString() : std::string("no main window"));
    EXPECT_FALSE(window && shows(*window, QStringLiteral("label"), QStringLiteral("Not signed in")));
    EXPECT_FALSE(apptest::windowShown(QStringLiteral("^Ormil Login$")));
    EXPECT_FALSE(apptest::logText().contains(QStringLiteral("[App] Не авторизован")));
    // The window and the page waited for the launch's answers: each was
    // asked for once.
    ASSERT_TRUE(waitUntil([] { return apptest::logText().contains("[Sync] pullAll complete"); },
                          30000));
    EXPECT_EQ(service.requests("/auth/me").size(), 1);
    EXPECT_EQ(service.requests("/user/usage").size(), 1);

    apptest::stop(*app);
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
}

// A push of one account that a quit cut short is that account's: after its
// Logout, the next account's sign-in pulls that account's settings and
// collections, and its copy on the service stays as it was.
TEST_F(ReturningUser, APushCutShortIsNotSentIntoTheNextAccount) {
    const auto a = service.createSignedInAccount({{"email", "a@ormil.test"}, {"password", "a-pw"}});
    const auto b = service.createSignedInAccount({{"email", "b@ormil.test"}, {"password", "b-pw"}});
    const QJsonObject bSettings{
        {"soundVolume", 0.25}, {"recognitionLanguage", "de"}, {"toneStyle", "formal"}};
    const QJsonObject bDictionary{
        {"entries", QJsonArray{QJsonObject{{"trigger", "bee"}, {"replacement", "B's word"}}}}};
    putOnService(service, b.access, "/sync/settings", bSettings);
    putOnService(service, b.access, "/sync/dictionary", bDictionary);
    // A signed in on this computer, with a push of the dictionary that an
    // earlier quit cut short.
    QJsonObject earlier = tokenCopies(a);
    earlier.insert("soundVolume", 0.9);
    earlier.insert("recognitionLanguage", "ru");
    earlier.insert("toneStyle", "casual");
    earlier.insert("syncPushesPending", QJsonArray{"/sync/dictionary"});
    storeEarlierRun(earlier);

    // A's run: the launch sends that push again, leaving the Settings page
    // pushes the settings, and the service is slow to take either: the
    // quit cuts both short.
    DevService::Answer slow;
    slow.method = "PUT";
    slow.delayMs = 60000;
    service.queue("/sync/settings", slow);
    service.queue("/sync/dictionary", slow);
    {
        auto first = apptest::launch();
        ASSERT_TRUE(first->waitForStarted());
        MainWindowReader window(*reader, first->processId());
        ASSERT_TRUE(window.click(kListItem, QStringLiteral("Settings"))) << window.tree();
        ASSERT_TRUE(window.click(kListItem, QStringLiteral("Account"))) << window.tree();
        ASSERT_TRUE(waitUntil([&] { return service.inFlight() == 2; }, 30000))
            << apptest::logText().right(4000).toStdString();
        apptest::stop(*first);
    }
    const QJsonObject left =
        QJsonDocument::fromJson(testsupport::readFile(SettingsStore::defaultFilePath())).object();
    ASSERT_EQ(left.value("syncPushesPending").toArray().size(), 2)
        << QJsonDocument(left).toJson().toStdString();

    // The next launch sends both again, and they are still on their way when
    // A signs out.
    service.hold("/sync/settings");
    service.hold("/sync/dictionary");
    QFile::remove(apptest::logPath());
    auto app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    MainWindowReader window(*reader, app->processId());
    ASSERT_TRUE(waitUntil([&] { return service.inFlight() >= 1; }, 30000));

    ASSERT_TRUE(window.click(kListItem, QStringLiteral("Account"))) << window.tree();
    ASSERT_TRUE(window.click(kButton, QStringLiteral("Logout"))) << window.tree();
    ASSERT_TRUE(window.waitFor(kLabel, QStringLiteral("Not signed in"))) << window.tree();
    service.release();
    ASSERT_TRUE(waitUntil([] { return apptest::logText().contains("[Sync] pullAll complete"); },
                          30000));
    signInWithLink(service, "b@ormil.test");

    // What the application sent signed in as B: not with A's token, nor
    // with the one this test put B's copy there with.
    const QList<QByteArray> others{"Bearer " + a.access.toUtf8(), "Bearer " + b.access.toUtf8()};
    for (const char* path : {"/sync/settings", "/sync/dictionary"}) {
        QList<QByteArray> bMethods;
        for (const auto& r : service.requests(path))
            if (!others.contains(r.headers.value("Authorization"))) bMethods << r.method;
        EXPECT_EQ(bMethods, QList<QByteArray>{"GET"})
            << path << "\n" << apptest::logText().right(4000).toStdString();
    }
    EXPECT_EQ(getFromService(service, b.access, "/sync/settings").value("settings").toObject(),
              bSettings);
    EXPECT_EQ(getFromService(service, b.access, "/sync/dictionary"), bDictionary);
    QJsonObject local;
    EXPECT_TRUE(waitUntil([&] {
        local = QJsonDocument::fromJson(testsupport::readFile(SettingsStore::defaultFilePath()))
                    .object();
        return local.value("toneStyle") == "formal";
    })) << QJsonDocument(local).toJson().toStdString();
    EXPECT_EQ(local.value("recognitionLanguage"), "de");
    EXPECT_FALSE(local.contains("syncPushesPending"));
    EXPECT_TRUE(apptest::logText().contains("[Sync] Dictionary pulled: 1 entries"))
        << apptest::logText().right(4000).toStdString();

    apptest::stop(*app);
}

namespace {

// The files under the test's root (its HOME, XDG folders, temporary folder
// and the debug log) that hold any of these texts.
QStringList filesHolding(const QStringList& texts) {
    QStringList found;
    QDirIterator it(testsupport::root(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!QFileInfo(path).isFile()) continue;
        const QByteArray data = testsupport::readFile(path);
        for (const QString& text : texts)
            if (data.contains(text.toUtf8())) found << path;
    }
    found.removeDuplicates();
    return found;
}

// An earlier run kept its settings file aside as damaged, the tokens of the
// session in it, and the user keeps a copy of their own beside it. Then the
// session ends (`refused`: the service refuses it at the launch; else the
// user's Logout): no copy of either token is left in a file the application
// wrote, the rest of the kept-aside file stays, and so does the user's copy.
}  // namespace

void ReturningUser::signOutLeavesNoToken(bool refused) {
    const QString email = QStringLiteral("t@ormil.test");
    const auto tokens = service.createSignedInAccount({{"email", email}, {"password", "t-pw"}});
    storeEarlierRun(tokenCopies(tokens));
    const QString settings = SettingsStore::defaultFilePath();
    const QByteArray damagedEnd = "\"toneStyle\": \"form\x01\xff";
    testsupport::writeFile(settings + ".bad",
                           "{\"ormil_auth_fallback_access_token\": \"" + tokens.access.toUtf8() +
                               "\",\n\"ormil_auth_fallback_refresh_token\": \"" +
                               tokens.refresh.toUtf8() + "\",\n" + damagedEnd);
    const QString backup = QFileInfo(settings).path() + "/.settings.json.backup";
    testsupport::writeFile(backup, "the user's own copy");
    if (refused) service.expireTokens(email, true);

    auto app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    if (refused) {
        EXPECT_TRUE(
            waitUntil([] { return apptest::logText().contains("[Sync] pullAll complete"); }, 30000))
            << apptest::logText().right(4000).toStdString();
        EXPECT_TRUE(apptest::logText().contains("[Auth] Сессия отвергнута сервером"))
            << apptest::logText().right(4000).toStdString();
        // Signed out by the refusal, the launch asked for nothing of the
        // account without a token.
        const auto accountsOwn = [](const QByteArray& path) {
            for (const char* prefix :
                 {"/auth/", "/user/", "/sync/", "/transcribe", "/client-events/"})
                if (path.startsWith(prefix)) return true;
            return false;
        };
        for (const auto& r : service.requests())
            EXPECT_FALSE(accountsOwn(r.path) && !r.headers.contains("Authorization"))
                << r.method.toStdString() << ' ' << r.path.toStdString();
    } else {
        MainWindowReader window(*reader, app->processId());
        ASSERT_TRUE(window.click(kListItem, QStringLiteral("Account"))) << window.tree();
        ASSERT_TRUE(window.click(kButton, QStringLiteral("Logout"))) << window.tree();
    }

    const QStringList both{tokens.access, tokens.refresh};
    EXPECT_TRUE(waitUntil([&] { return filesHolding(both).isEmpty(); }, 30000))
        << filesHolding(both).join('\n').toStdString() << "\n"
        << apptest::logText().right(4000).toStdString();
    const QByteArray kept = testsupport::readFile(settings + ".bad");
    EXPECT_TRUE(kept.contains("\"ormil_auth_fallback_access_token\": \"***\"")) << kept.toStdString();
    EXPECT_TRUE(kept.endsWith(damagedEnd)) << kept.toStdString();
    EXPECT_EQ(testsupport::readFile(backup), "the user's own copy");
    apptest::stop(*app);
}

TEST_F(ReturningUser, LogoutLeavesNoTokenInAnyFile) {
    signOutLeavesNoToken(false);
}

TEST_F(ReturningUser, ARefusedSessionLeavesNoTokenInAnyFile) {
    signOutLeavesNoToken(true);
}

// Launched with stored tokens while the service does not answer (a laptop
// before its network is up), the window shows no plan and no counters as the
// account's; opened while the launch's asking is on its way, it asks nothing
// more; the Account page, opened once that asking failed and the service
// answers again, asks again and shows the account's e-mail, plan and usage.
TEST_F(ReturningUser, AnOfflineLaunchShowsNoGuessAsTheAccountsPlan) {
    const auto tokens = service.createSignedInAccount({{"email", "pro@ormil.test"},
                                                       {"password", "pro-pw"},
                                                       {"tier", "pro"},
                                                       {"weekly_words_used", 1234},
                                                       {"weekly_words_limit", 5000}});
    // The launch's asking does not get through, and fails only once the
    // window shows.
    DevService::Answer offline;
    offline.drop = true;
    for (const QString path : {"/auth/me", "/user/usage"}) {
        service.queue(path, offline);
        service.hold(path);
    }
    storeEarlierRun(tokenCopies(tokens));
    auto app = apptest::launch();
    ASSERT_TRUE(app->waitForStarted());
    MainWindowReader window(*reader, app->processId());

    ASSERT_TRUE(window.waitFor(kLabel, QStringLiteral("Words Used"))) << window.tree();
    ASSERT_TRUE(waitUntil([&] { return service.requests("/auth/me").size() == 1; }, 30000))
        << apptest::logText().right(4000).toStdString();
    service.release();
    ASSERT_TRUE(waitUntil([] { return apptest::logText().contains("[Sync] pullAll complete"); },
                          30000))
        << apptest::logText().right(4000).toStdString();
    EXPECT_EQ(service.requests("/auth/me").size(), 1);
    EXPECT_EQ(service.requests("/user/usage").size(), 1);
    EXPECT_TRUE(window.showsNow(kLabel, QStringLiteral("—"))) << window.tree();
    for (const char* guess : {"Free", "0", "2000"})
        EXPECT_FALSE(window.showsNow(kLabel, QString::fromUtf8(guess))) << guess << window.tree();

    ASSERT_TRUE(window.click(kListItem, QStringLiteral("Account"))) << window.tree();
    EXPECT_TRUE(window.waitFor(kLabel, QStringLiteral("pro@ormil.test"))) << window.tree();
    EXPECT_TRUE(window.waitFor(kLabel, QStringLiteral("Pro"))) << window.tree();
    EXPECT_TRUE(window.waitFor(kLabel, QStringLiteral("1234 / 5000"))) << window.tree();
    apptest::stop(*app);
}
