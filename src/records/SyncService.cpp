/*
 * Exchanges the user's settings, dictionary, voice snippets and text expansions with the account's
 * server as JSON over HTTP, with one serial lane per collection and one for the account, so that
 * the exchanges of one collection run in the order they were asked. A pull GETs on its lane's
 * thread and applies the answer in one main-thread step; a push reads local state on the main
 * thread and PUTs it from the lane. Each lane counts the pushes asked, and a pull compares that
 * count with the value it saw when asked, so that it never overwrites a newer local change. A PUT
 * cancelled by the quit is remembered in the settings, and the next pullAll sends it instead of
 * pulling.
 */
#include "records/SyncService.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPair>
#include <QUrl>
#include <cmath>

#include "platform/DebugLog.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "records/HistoryService.h"
#include "records/SavedPromptTab.h"
#include "records/TextExpansionService.h"
#include "service/AnswerLimits.h"
#include "platform/Required.h"

namespace {

// The collaborators that shared() copies at its first call; setSharedCollaborators only has an
// effect if it runs before that call.
SyncService::Collaborators& sharedCollaborators() {
    static SyncService::Collaborators c;
    return c;
}

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Runs fn on the main thread and waits for it (inline when already there).
template <typename Fn>
void onMainAndWait(Fn&& fn) {
    // Running inline on the main thread is needed because posting to the main thread and then
    // waiting there would block forever. done and fn are captured by reference, which holds
    // because this frame does not return until the main thread has set the value.
    if (isMainThread()) {
        fn();
        return;
    }
    std::promise<void> done;
    runOnMain([&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

// A whole number within the 64-bit range; a fraction or a Boolean is not one.
bool isInteger(const QJsonValue& v) {
    // A JSON number is a double, so a whole number is one whose truncation equals itself: 3.0
    // passes, 3.5 fails, and true fails isDouble. The bounds are -2^63 inclusive and 2^63
    // exclusive, because 2^63 is outside the signed 64-bit range.
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    return std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 &&
           d < 9223372036854775808.0;
}

// An empty array passes, since the loop finds nothing to reject; the same holds for isObjectArray
// and for an empty object in isStringObject.
bool isStringArray(const QJsonValue& v) {
    if (!v.isArray()) return false;
    for (const QJsonValue& item : v.toArray())
        if (!item.isString()) return false;
    return true;
}

bool isObjectArray(const QJsonValue& v) {
    if (!v.isArray()) return false;
    for (const QJsonValue& item : v.toArray())
        if (!item.isObject()) return false;
    return true;
}

bool isStringObject(const QJsonValue& v) {
    if (!v.isObject()) return false;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!it.value().isString()) return false;
    return true;
}

QByteArray compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace

// ---- instances and lanes

// The dictionary and the voice snippets differ only in their names.
struct SyncService::EntryCollection {
    // Only these fields differ between the two collections; pullEntries and pushEntries use them
    // to map the wire keys to the history record's keys and to call the right HistoryService
    // member.
    Lane lane;
    const char* name;
    const char* path;
    const char* valueKey;    // the wire key of the second field
    const char* localKey;    // the history record's key of the trigger
    const char* localValue;  // ... and of the second field
    const char* pulledLine;
    const char* pushedLine;
    // Member pointers, called on m_history on the main thread: fetch reads every local entry, and
    // replaceAll swaps in the pulled (trigger, value) pairs.
    QList<HistoryRecord> (HistoryService::*fetch)();
    void (HistoryService::*replaceAll)(const QList<QPair<QString, QString>>&);

    static const EntryCollection dictionary;
    static const EntryCollection snippets;
};

// Dictionary entries keep their wire names locally ("trigger", "replacement"). Snippets send
// "trigger" and "expanded_text", which are stored locally as "shortcut" and "text".
const SyncService::EntryCollection SyncService::EntryCollection::dictionary{
    dictionaryLane,
    "Dictionary",
    "/sync/dictionary",
    "replacement",
    "trigger",
    "replacement",
    "[Sync] Dictionary pulled: ",
    "[Sync] Dictionary pushed: ",
    &HistoryService::fetchDictionary,
    &HistoryService::replaceAllDictionaryEntries};
const SyncService::EntryCollection SyncService::EntryCollection::snippets{
    snippetsLane,
    "Snippets",
    "/sync/snippets",
    "expanded_text",
    "shortcut",
    "text",
    "[Sync] Snippets pulled: ",
    "[Sync] Snippets pushed: ",
    &HistoryService::fetchSnippets,
    &HistoryService::replaceAllSnippets};

void SyncService::setSharedCollaborators(Collaborators collaborators) {
    sharedCollaborators() = std::move(collaborators);
}

SyncService& SyncService::shared() {
    // Never destroyed: quitting must not wait for an exchange in flight.
    static SyncService* instance = new SyncService(sharedCollaborators());
    return *instance;
}

// requireCollaborators runs as the left operand of the comma operator inside the first reference's
// initializer. So the three pointers are checked before *m_c.settings, or either of the other two
// pointers, is dereferenced.
SyncService::SyncService(Collaborators collaborators)
    : m_c(std::move(collaborators)),
      m_settings((requireCollaborators("SyncService", "settings", m_c.settings, "history",
                                       m_c.history, "textExpansions", m_c.textExpansions),
                  *m_c.settings)),
      m_history(*m_c.history),
      m_expansions(*m_c.textExpansions) {
    // One named serial queue per lane, indexed by the Lane values, so the order of these names
    // must follow the order of the lane indices.
    static const char* const names[laneCount] = {
        "sync.settings", "sync.dictionary", "sync.snippets", "sync.textExpansions", "sync.account"};
    for (int i = 0; i < laneCount; ++i)
        m_lanes[i] = std::make_unique<SerialQueue>(QString::fromLatin1(names[i]));
}

SyncService::~SyncService() = default;

// Every exception from the job is logged and swallowed, and the promise is set in every case. A
// caller waiting on the shared Done therefore never hangs on a failed exchange, and several
// waiters can share one result.
SyncService::Done SyncService::enqueue(Lane lane, std::function<void()> job) {
    auto promise = std::make_shared<std::promise<void>>();
    Done done = promise->get_future().share();
    m_lanes[lane]->async([job = std::move(job), promise] {
        try {
            job();
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("[Sync] Exchange failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            debugLog(QStringLiteral("[Sync] Exchange failed"));
        }
        promise->set_value();
    });
    return done;
}

// The count goes up when the push is asked, not when it runs. A pull asked earlier that
// snapshotted 4 finds 5 when its answer arrives, and drops that answer.
SyncService::Done SyncService::push(Lane lane, void (SyncService::*step)()) {
    ++m_pushesAsked[lane];
    return enqueue(lane, [this, step] { (this->*step)(); });
}

// The snapshot is taken on the caller's thread when the pull is asked. Waiting on previous blocks
// this lane's thread, so later jobs on this lane queue behind it.
SyncService::Done SyncService::pull(Lane lane, PullStep step, std::optional<Done> previous) {
    const quint64 seen = m_pushesAsked[lane].load();
    return enqueue(lane, [this, step, previous, seen] {
        if (previous) previous->wait();
        (this->*step)(seen);
    });
}

// True only if some push on this lane was asked after the pull took its snapshot; the caller then
// leaves local data untouched.
bool SyncService::newerPushAsked(Lane lane, quint64 pushesSeen, const char* what) const {
    if (m_pushesAsked[lane].load() == pushesSeen) return false;
    debugLog(QStringLiteral("[Sync] ") + key(what) +
             QStringLiteral(" pull not applied: a newer local change is being pushed"));
    return true;
}

SyncService::Done SyncService::pullAll() {
    // Signed out: the returned Done is already set, so a caller can wait on it without checking
    // the sign-in state first.
    if (!m_c.account.accessToken || !m_c.account.accessToken()) {
        std::promise<void> none;
        none.set_value();
        return none.get_future().share();
    }
    debugLog(QStringLiteral("[Sync] pullAll starting..."));
    // Every lane's place is taken now, so an exchange asked after this call
    // runs after this call's own exchange of that collection.
    // Asked now, so that a window opening before the answers came waits
    // for them instead of asking again.
    std::function<void()> load = m_c.account.askForAccount ? m_c.account.askForAccount() : nullptr;
    const Done account = enqueue(accountLane, [load = std::move(load)] {
        try {
            if (load) load();
        } catch (...) {
            // The pulls go ahead without the account's record.
        }
    });
    // Each collection's job waits for the previous one's Done, so the exchanges run in the order
    // account, settings, dictionary, snippets, text expansions. Each job still takes its own
    // lane's slot now.
    const Done settings =
        pullOrPendingPush(settingsLane, "/sync/settings", &SyncService::runPullSettings,
                          &SyncService::runPushSettings, account);
    const Done dictionary = pullOrPendingPush(dictionaryLane, EntryCollection::dictionary.path,
                                              &SyncService::runPullDictionary,
                                              &SyncService::runPushDictionary, settings);
    const Done snippets =
        pullOrPendingPush(snippetsLane, EntryCollection::snippets.path,
                          &SyncService::runPullSnippets, &SyncService::runPushSnippets, dictionary);
    const Done expansions = pullOrPendingPush(expansionsLane, "/sync/text-expansions",
                                              &SyncService::runPullTextExpansions,
                                              &SyncService::runPushTextExpansions, snippets);
    // A last account-lane job waits for the text expansions, so the returned Done is set only when
    // the whole chain has ended.
    return enqueue(accountLane, [expansions] {
        expansions.wait();
        debugLog(QStringLiteral("[Sync] pullAll complete"));
    });
}

SyncService::Done SyncService::pullOrPendingPush(Lane lane, const char* path, PullStep pullStep,
                                                 void (SyncService::*pushStep)(),
                                                 const Done& previous) {
    // Without a remembered PUT for this path, this is a plain pull chained after previous.
    if (!pushPending(key(path))) return pull(lane, pullStep, previous);
    debugLog(QStringLiteral("[Sync] PUT ") + key(path) +
             QStringLiteral(" was cut short by the last quit: sent instead of a pull"));
    // Raising the count makes any pull already queued on this lane drop its answer, because the
    // local data is about to be sent. The fallback pull below uses the new count as its snapshot,
    // so only pushes asked after this point make it drop.
    const quint64 seen = ++m_pushesAsked[lane];
    return enqueue(lane, [this, path, pullStep, pushStep, previous, seen] {
        previous.wait();
        // Signed out while it waited its turn: no longer owed to anyone, and
        // whoever is signed in now has their own copy pulled.
        if (pushPending(key(path)))
            (this->*pushStep)();
        else
            (this->*pullStep)(seen);
    });
}

// Called from the lanes' threads, so the mutex keeps this read-modify-write of the stored list
// from interleaving with another one.
void SyncService::setPushPending(const QString& path, bool pending) {
    std::lock_guard lock(m_pendingMutex);
    QStringList paths =
        m_settings.stringArray(SettingsKeys::syncPushesPending).value_or(QStringList());
    // Already in the requested state: nothing is written. Adding a path twice never duplicates it,
    // and removing an absent path is a no-op.
    if (paths.contains(path) == pending) return;
    if (pending)
        paths.append(path);
    else
        paths.removeAll(path);
    // The key is removed rather than stored as an empty array once no path is pending.
    if (paths.isEmpty())
        m_settings.remove(SettingsKeys::syncPushesPending);
    else
        m_settings.set(SettingsKeys::syncPushesPending, QJsonArray::fromStringList(paths));
}

bool SyncService::pushPending(const QString& path) const {
    std::lock_guard lock(m_pendingMutex);
    return m_settings.stringArray(SettingsKeys::syncPushesPending)
        .value_or(QStringList())
        .contains(path);
}

SyncService::Done SyncService::pullSettings() {
    return pull(settingsLane, &SyncService::runPullSettings);
}
SyncService::Done SyncService::pushSettings() {
    return push(settingsLane, &SyncService::runPushSettings);
}
SyncService::Done SyncService::pullDictionary() {
    return pull(dictionaryLane, &SyncService::runPullDictionary);
}
SyncService::Done SyncService::pushDictionary() {
    return push(dictionaryLane, &SyncService::runPushDictionary);
}
SyncService::Done SyncService::pullSnippets() {
    return pull(snippetsLane, &SyncService::runPullSnippets);
}
SyncService::Done SyncService::pushSnippets() {
    return push(snippetsLane, &SyncService::runPushSnippets);
}
SyncService::Done SyncService::pullTextExpansions() {
    return pull(expansionsLane, &SyncService::runPullTextExpansions);
}
SyncService::Done SyncService::pushTextExpansions() {
    return push(expansionsLane, &SyncService::runPushTextExpansions);
}

// ---- transport

std::optional<QByteArray> SyncService::httpGet(const QString& path, bool isRetry) {
    return exchange("GET", path, {}, isRetry);
}

std::optional<QByteArray> SyncService::httpPut(const QString& path, const QByteArray& body,
                                               bool isRetry) {
    return exchange("PUT", path, body, isRetry);
}

// Fails without a request (nullopt) when there is no token, the URL is not strictly valid, or no
// send function is set. The caller only ever sees the body or nothing.
std::optional<QByteArray> SyncService::exchange(const QByteArray& method, const QString& path,
                                                const QByteArray& body, bool isRetry) {
    const std::optional<QString> token =
        m_c.account.accessToken ? m_c.account.accessToken() : std::nullopt;
    if (!token) return std::nullopt;
    const QString url = m_c.baseURL + path;
    if (!QUrl(url, QUrl::StrictMode).isValid() || !m_c.send) return std::nullopt;

    HttpRequest request;
    request.method = method;
    request.url = url;
    request.timeout = 60;
    // The settings path gets the settings answer limits; every other path gets the limits for user
    // items.
    AnswerLimitsTable::apply(request, path == QLatin1String("/sync/settings")
                                          ? AnswerKind::settings
                                          : AnswerKind::userItems);
    request.headers.set("Authorization", "Bearer " + token->toUtf8());
    if (method == "PUT") {
        request.headers.set("Content-Type", "application/json");
        request.body = body;
    }
    const QString label = QStringLiteral("[Sync] ") + QString::fromLatin1(method) + ' ' + path;
    HttpResponse response;
    try {
        response = m_c.send(request);
    } catch (const HttpError& e) {
        // A bad URL returns without a log line, unlike the other failures.
        if (e.kind() == HttpErrorKind::badURL) return std::nullopt;
        debugLog(label + QStringLiteral(" error: ") + e.description());
        // Only the quit cancels an exchange: its push is sent again by the
        // next launch, but only into the account it was made for. Signed out
        // meanwhile (the token gone or another one's), it is not owed to
        // whoever signs in next.
        if (method == "PUT" && e.kind() == HttpErrorKind::cancelled &&
            m_c.account.accessToken && m_c.account.accessToken() == token)
            setPushPending(path, true);
        return std::nullopt;
    } catch (const std::exception& e) {
        debugLog(label + QStringLiteral(" error: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    // A first 401 refreshes the token, then repeats the request once with isRetry set. A second
    // 401 falls through to the failure log below, so there is at most one repeat.
    if (response.status == 401 && !isRetry) {
        try {
            if (m_c.account.refreshAccessToken) m_c.account.refreshAccessToken();
        } catch (...) {
            // The repeat finds out whether a token is left.
        }
        return exchange(method, path, body, true);
    }
    // Only status 200 counts as success: another 2xx is logged as failed and returns nullopt. A
    // successful PUT clears the pending mark that a cancelled one left.
    if (response.status == 200) {
        if (method == "PUT") setPushPending(path, false);
        return response.body;
    }
    debugLog(label + QStringLiteral(" failed: ") + QString::number(response.status));
    return std::nullopt;
}

// A failed exchange and an answer that is not a JSON object both give nullopt, so the callers
// cannot tell the two apart.
std::optional<QJsonObject> SyncService::getObject(const QString& path) {
    const auto bytes = httpGet(path);
    if (!bytes) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject()) return std::nullopt;
    return doc.object();
}

// ---- settings

void SyncService::runPullSettings(quint64 pushesSeen) {
    const auto top = getObject(QStringLiteral("/sync/settings"));
    if (!top) return;
    const QJsonValue remote = top->value(QStringLiteral("settings"));
    // A missing, non-object or empty "settings" value changes nothing locally.
    if (!remote.isObject() || remote.toObject().isEmpty()) return;
    bool applied = false;
    // The newer-push check and the write happen in the same main-thread step.
    onMainAndWait([&] {
        if (newerPushAsked(settingsLane, pushesSeen, "Settings")) return;
        applyPulledSettings(remote.toObject());
        if (m_c.rebuildMenu) m_c.rebuildMenu();
        applied = true;
    });
    if (applied) debugLog(QStringLiteral("[Sync] Settings pulled"));
}

// A key is taken only if its remote value has the expected JSON type. A missing or mistyped key
// leaves the local value as it is, and everything accepted is stored in one setMany call.
void SyncService::applyPulledSettings(const QJsonObject& remote) {
    QJsonObject writes;
    const auto take = [&](const SettingsKey& name, bool (*accepts)(const QJsonValue&)) {
        const QJsonValue v = remote.value(name);
        if (accepts(v)) writes.insert(name, v);
    };
    const auto isString = [](const QJsonValue& v) { return v.isString(); };
    const auto isBool = [](const QJsonValue& v) { return v.isBool(); };
    const auto isNumber = [](const QJsonValue& v) { return v.isDouble(); };
    using namespace SettingsKeys;
    for (const SettingsKey& name : {recognitionLanguage, toneStyle, recordingMode})
        take(name, isString);
    for (const SettingsKey& name : {audioDucking, duckingLevel}) take(name, isInteger);
    for (const SettingsKey& name : {soundEnabled, overlayEnabled, audioNormalization})
        take(name, isBool);
    take(soundVolume, isNumber);
    take(builtinToneOverrides, isStringObject);
    take(hiddenBuiltinTones, isStringArray);
    take(postProcessTabOrder, isStringArray);
    // The provider is taken only as a non-empty string, so an empty remote value never clears the
    // local choice.
    const QJsonValue provider = remote.value(SettingsKeys::provider);
    if (provider.isString() && !provider.toString().isEmpty())
        writes.insert(SettingsKeys::provider, provider);
    const QJsonValue prompts = remote.value(key(SavedPrompts::kSettingsKey));
    // Saved prompts arrive in their wire form and are converted to the stored encoding, then
    // wrapped as a data value before they are stored.
    if (isObjectArray(prompts)) {
        writes.insert(key(SavedPrompts::kSettingsKey),
                      SettingsStore::dataValue(
                          SavedPrompts::encode(SavedPrompts::fromWire(prompts.toArray()))));
    }
    m_settings.setMany(writes);
}

std::optional<QJsonArray> SyncService::currentSavedPromptsForPush() const {
    const auto tabs = SavedPrompts::load(m_settings);
    if (!tabs) return std::nullopt;
    return SavedPrompts::toWire(*tabs);
}

// A setting that was never stored is sent with its default, so the account holds the values the
// user sees.
QJsonObject SyncService::settingsForPush() const {
    const SettingsStore& s = m_settings;
    const QJsonValue duckingLevel = s.value(SettingsKeys::duckingLevel);
    const QJsonValue normalization = s.value(SettingsKeys::audioNormalization);
    const QJsonValue overrides = s.value(SettingsKeys::builtinToneOverrides);
    QJsonObject o{
        {SettingsKeys::recognitionLanguage, s.stringOrDefault(SettingsKeys::recognitionLanguage)},
        {SettingsKeys::toneStyle, s.stringOrDefault(SettingsKeys::toneStyle)},
        // Never stored means the default the user sees, not false or 0.
        {SettingsKeys::audioDucking, s.integerOrDefault(SettingsKeys::audioDucking)},
        {SettingsKeys::duckingLevel, isInteger(duckingLevel) ? duckingLevel : SettingsKeys::duckingLevel.defaultValue()},
        {SettingsKeys::soundEnabled, s.boolOrDefault(SettingsKeys::soundEnabled)},
        {SettingsKeys::soundVolume, s.doubleOrDefault(SettingsKeys::soundVolume)},
        {SettingsKeys::overlayEnabled, s.boolOrDefault(SettingsKeys::overlayEnabled)},
        {SettingsKeys::recordingMode, s.stringOrDefault(SettingsKeys::recordingMode)},
        {SettingsKeys::audioNormalization, normalization.isBool() ? normalization : SettingsKeys::audioNormalization.defaultValue()},
        {SettingsKeys::builtinToneOverrides,
         isStringObject(overrides) && !SettingsStore::fromDataValue(overrides) ? overrides
                                                                               : QJsonObject()},
        {SettingsKeys::hiddenBuiltinTones,
         QJsonArray::fromStringList(
             s.stringArray(SettingsKeys::hiddenBuiltinTones).value_or(QStringList()))},
        {SettingsKeys::postProcessTabOrder,
         QJsonArray::fromStringList(
             s.stringArray(SettingsKeys::postProcessTabOrder).value_or(QStringList()))},
    };
    // Unreadable stored prompts are left out of the object, rather than sent as an empty list.
    if (const auto prompts = currentSavedPromptsForPush()) {
        o.insert(key(SavedPrompts::kSettingsKey), *prompts);
    } else {
        debugLog(QStringLiteral("[Sync] Stored saved prompts are unreadable; not pushed"));
    }
    const QJsonValue provider = s.value(SettingsKeys::provider);
    if (provider.isString() && !provider.toString().isEmpty()) o.insert(SettingsKeys::provider, provider);
    return o;
}

void SyncService::runPushSettings() {
    httpPut(QStringLiteral("/sync/settings"), compact(settingsForPush()));
    debugLog(QStringLiteral("[Sync] Settings pushed"));
}

// ---- dictionary and snippets

namespace {

// The answer must hold "entries" as an array made only of objects; one item of another type
// rejects the whole answer.
std::optional<QJsonArray> pulledEntries(const std::optional<QJsonObject>& top) {
    if (!top) return std::nullopt;
    const QJsonValue entries = top->value(QStringLiteral("entries"));
    if (!isObjectArray(entries)) return std::nullopt;
    return entries.toArray();
}

}  // namespace

void SyncService::pullEntries(const EntryCollection& c, quint64 pushesSeen) {
    QList<QPair<QString, QString>> kept;
    {
        // The parsed answer is gone before the list is stored: a long list
        // must not sit in memory in both forms meanwhile.
        const auto entries = pulledEntries(getObject(key(c.path)));
        if (!entries) return;
        for (const QJsonValue& v : *entries) {
            const QJsonObject o = v.toObject();
            // An entry is kept only if both its trigger and its value are strings; other entries
            // are skipped silently. For example, {"trigger":"btw"} without the value key is
            // dropped.
            if (o.value("trigger").isString() && o.value(key(c.valueKey)).isString())
                kept.append({o.value("trigger").toString(), o.value(key(c.valueKey)).toString()});
        }
    }
    bool applied = false;
    onMainAndWait([&] {
        if (newerPushAsked(c.lane, pushesSeen, c.name)) return;
        // Nothing pulled and nothing stored yet (a new user's launch): the
        // store is not made only to be emptied, which would load SQLite into
        // an idle app. The first entry or dictation makes it.
        if (!kept.isEmpty() || QFileInfo::exists(m_history.databasePath()))
            (m_history.*c.replaceAll)(kept);
        applied = true;
    });
    if (applied)
        debugLog(key(c.pulledLine) + QString::number(kept.size()) + QStringLiteral(" entries"));
}

// The records are fetched on the main thread; the JSON is built and sent on the lane's thread.
void SyncService::pushEntries(const EntryCollection& c) {
    QList<HistoryRecord> records;
    onMainAndWait([&] { records = (m_history.*c.fetch)(); });
    QJsonArray entries;
    for (const HistoryRecord& r : records) {
        entries.append(QJsonObject{{"trigger", r.value(key(c.localKey)).toString()},
                                   {key(c.valueKey), r.value(key(c.localValue)).toString()}});
    }
    httpPut(key(c.path), compact(QJsonObject{{"entries", entries}}));
    debugLog(key(c.pushedLine) + QString::number(records.size()) + QStringLiteral(" entries"));
}

void SyncService::runPullDictionary(quint64 pushesSeen) {
    pullEntries(EntryCollection::dictionary, pushesSeen);
}
void SyncService::runPushDictionary() {
    pushEntries(EntryCollection::dictionary);
}
void SyncService::runPullSnippets(quint64 pushesSeen) {
    pullEntries(EntryCollection::snippets, pushesSeen);
}
void SyncService::runPushSnippets() {
    pushEntries(EntryCollection::snippets);
}

// ---- text expansions

QJsonValue SyncService::windowsFieldValueForSync(const std::optional<QString>& windowsText) const {
    if (windowsText && !windowsText->isEmpty()) return *windowsText;
    if (m_settings.boolean(SettingsKeys::expansionsWindowsFieldSynced)) return QString();
    return QJsonValue(QJsonValue::Null);
}

void SyncService::runPullTextExpansions(quint64 pushesSeen) {
    std::optional<QJsonArray> entries =
        pulledEntries(getObject(QStringLiteral("/sync/text-expansions")));
    if (!entries) return;
    QList<TextExpansionItem> kept;
    int withWindowsText = 0;
    for (const QJsonValue& v : *entries) {
        const QJsonObject o = v.toObject();
        if (!o.value("trigger").isString() || !o.value("expanded_text").isString()) continue;
        TextExpansionItem item;
        // Each pulled item gets a new UUID, because the wire form carries no id.
        item.id = QUuid::createUuid();
        item.trigger = o.value("trigger").toString();
        item.expandedText = o.value("expanded_text").toString();
        if (o.value("expanded_text_windows").isString())
            item.expandedTextWindows = o.value("expanded_text_windows").toString();
        if (o.value("description").isString()) item.description = o.value("description").toString();
        const QJsonValue both = o.value("match_both_layouts");
        const QJsonValue enabled = o.value("is_enabled");
        // A missing or non-Boolean flag is stored as true.
        item.matchBothLayouts = both.isBool() ? both.toBool() : true;
        item.isEnabled = enabled.isBool() ? enabled.toBool() : true;
        if (item.expandedTextWindows && !item.expandedTextWindows->isEmpty()) ++withWindowsText;
        kept.append(item);
    }
    // The parsed answer is gone before the list is stored: a long list must
    // not sit in memory in both forms meanwhile.
    entries.reset();
    onMainAndWait([&] {
        // An empty list from the account never wipes the local one.
        if (!kept.isEmpty() && !newerPushAsked(expansionsLane, pushesSeen, "Text expansions"))
            m_expansions.replaceAll(kept);
        // The synced mark is set even when the list was empty or the pull was dropped because of a
        // newer push; only the successful GET above is needed.
        m_settings.set(SettingsKeys::expansionsWindowsFieldSynced, true);
    });
    // The logged counts are those of the answer, whether or not it replaced the local list.
    debugLog(QStringLiteral("[Sync] Text expansions pulled: %1 entries (с текстом для Windows: %2)")
                 .arg(kept.size())
                 .arg(withWindowsText));
}

// The items are copied on the main thread, then the PUT is made from the text expansions lane.
void SyncService::runPushTextExpansions() {
    QList<TextExpansionItem> items;
    onMainAndWait([&] { items = m_expansions.items(); });
    QJsonArray entries;
    for (const TextExpansionItem& item : items) {
        entries.append(QJsonObject{
            {"trigger", item.trigger},
            {"expanded_text", item.expandedText},
            {"expanded_text_windows", windowsFieldValueForSync(item.expandedTextWindows)},
            {"description", item.description.value_or(QString())},
            {"match_both_layouts", item.matchBothLayouts},
            {"is_enabled", item.isEnabled},
        });
    }
    httpPut(QStringLiteral("/sync/text-expansions"), compact(QJsonObject{{"entries", entries}}));
    debugLog(QStringLiteral("[Sync] Text expansions pushed: %1 entries").arg(items.size()));
}
