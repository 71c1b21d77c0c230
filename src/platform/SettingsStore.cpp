/*
 * Keeps the settings as one JSON object under m_mutex and writes it to disk from a writer thread
 * that starts with the first real change. Each setMany that changes something raises m_changeCount
 * and wakes writerLoop, which waits until the changes have rested for the write delay, or the
 * retry delay after a failure, and then calls writePending. writePending copies the values under
 * the lock, writes them outside it under m_fileMutex, and records the count it wrote. The typed
 * getters all read through value() and convert between booleans, numbers and strings, and the
 * OrDefault getters fall back to SettingsDefaults.
 */
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "platform/DebugLog.h"
#include "platform/PrivateFiles.h"
#include "platform/SafeFile.h"

namespace {
// Atomic so that shared() may read it on any thread while a test swaps it; when set, it wins over
// the process-wide instance.
std::atomic<SettingsStore*> g_override{nullptr};

// 2^63, exactly representable as a double, is the exclusive bound for converting a double to
// qint64.
constexpr double kTwoTo63 = 9223372036854775808.0;
// Tells digits that toLongLong refused only because they overflow, such as "99999999999999999999",
// from text that is no whole number at all, such as "1.5".
const QRegularExpression kWholeNumber(QStringLiteral("^[+-]?[0-9]+$"));

// Trimmed and lowercased, so " YES " is true; any other text, "on" among them, is false.
bool textIsTrue(const QString& s) {
    const QString t = s.trimmed().toLower();
    return t == "true" || t == "yes" || t == "1" || t == "y";
}
}  // namespace

SettingsStore::SettingsStore(QString filePath, QObject* parent)
    : QObject(parent), m_path(std::move(filePath)) {
    std::lock_guard lock(m_mutex);
    // loadLocked expects m_mutex to be held.
    loadLocked();
}

SettingsStore::~SettingsStore() {
    {
        std::lock_guard lock(m_mutex);
        // m_stopping is set under the lock so that the writer's wait predicate sees it; the join
        // then ends the thread before the members it uses are destroyed.
        m_stopping = true;
    }
    m_changes.notify_all();
    if (m_writer.joinable()) m_writer.join();
    // The writer returns without writing once stopping, so this last synchronous write saves
    // whatever is still pending.
    writePending();
}

QString SettingsStore::defaultFilePath() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    return base + "/Ormil/settings.json";
}

SettingsStore& SettingsStore::shared() {
    if (SettingsStore* o = g_override.load()) return *o;
    // Never deleted, so its destructor and final write never run; its changes reach the disk
    // through the writer thread or flush().
    static SettingsStore* instance = new SettingsStore(defaultFilePath());
    return *instance;
}

void SettingsStore::setSharedForTesting(SettingsStore* store) {
    g_override.store(store);
}

void SettingsStore::loadLocked() {
    // Starts empty, with nothing to keep aside; an empty path or a missing file leaves it so.
    m_values = {};
    m_keepBadFile = false;
    if (m_path.isEmpty() || !QFileInfo::exists(m_path)) return;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A file that exists but cannot be opened is kept aside before the first write replaces
        // it.
        m_keepBadFile = true;
        return;
    }
    const QByteArray data = f.readAll();
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (doc.isObject())
        m_values = doc.object();
    else
        // An empty file holds nothing worth keeping.
        m_keepBadFile = !data.trimmed().isEmpty();
}

bool SettingsStore::writeFile(const QJsonObject& values, QString* error) {
    PrivateFiles::ensureDir(QFileInfo(m_path).absolutePath());
    bool keepBad = false;
    {
        std::lock_guard lock(m_mutex);
        // The flag is read under the lock but the file is replaced without it; only a successful
        // replace clears it, so a failed write keeps the bad file aside again on the next try.
        keepBad = m_keepBadFile;
    }
    std::optional<SafeFile::KeepAside> keep;
    if (keepBad) keep = SafeFile::KeepAside{QStringLiteral("[Settings] Kept the unreadable settings file as %1")};
    if (!SafeFile::replace(m_path, QJsonDocument(values).toJson(QJsonDocument::Indented), 0600,
                           error, keep))
        return false;
    std::lock_guard lock(m_mutex);
    m_keepBadFile = false;
    return true;
}

bool SettingsStore::writePending() {
    if (m_path.isEmpty()) return true;
    // Taken before m_mutex, so a flush and the writer thread write one at a time, and each takes
    // the copy and its count together.
    std::lock_guard file(m_fileMutex);
    QJsonObject values;
    quint64 count = 0;
    {
        std::lock_guard lock(m_mutex);
        // Nothing changed since the last write: true without touching the disk.
        if (m_writtenCount == m_changeCount) return true;
        values = m_values;
        count = m_changeCount;
    }
    // The disk is written without the values' lock: readers and writers of
    // values never wait for it.
    QString error;
    const bool written = writeFile(values, &error);
    bool firstFailure = false;
    bool recovered = false;
    {
        std::lock_guard lock(m_mutex);
        if (written) {
            // A change made during the write has raised m_changeCount past count, so it stays
            // pending and the writer loop writes again.
            m_writtenCount = std::max(m_writtenCount, count);
            ++m_writes;
            // The exchange tells whether this success ends a run of failures, which is logged
            // once.
            recovered = std::exchange(m_failing, false);
        } else {
            // The change stays pending: nothing counts it as written.
            firstFailure = !std::exchange(m_failing, true);
            m_lastFailure = std::chrono::steady_clock::now();
        }
    }
    if (recovered) debugLog(QStringLiteral("[Settings] Settings saved again"));
    if (firstFailure) {
        debugLog(QStringLiteral("[Settings] Cannot save the settings (kept in memory, trying "
                                "again): ") +
                 error);
        // Emitted with no lock held, from whichever thread wrote: the writer thread, a flush or
        // the destructor.
        emit cannotSave(error);
    }
    return written;
}

void SettingsStore::writerLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changes.wait(lock, [&] { return m_stopping || m_changeCount != m_writtenCount; });
        if (m_stopping) return;  // the destructor writes what is left
        // A change made meanwhile moves the time of the write on; after a
        // failed write with no change since, the retry delay sets it.
        const auto due = m_failing && m_lastChange <= m_lastFailure
                             ? m_lastFailure + m_retryDelay
                             : m_lastChange + m_writeDelay;
        // With a write delay of 400 ms, changes at 0 and 300 ms make the write due at 700 ms; if
        // that write fails and nothing changes, the next is due at 5700 ms, but a change at 1000
        // ms moves it to 1400 ms.
        if (std::chrono::steady_clock::now() < due) {
            // Any notify, such as a new change or a new delay, wakes the wait early, and the
            // continue works out the due time again.
            m_changes.wait_until(lock, due);
            continue;
        }
        // Unlocked so that readers and setters never wait on the disk; writePending takes the
        // locks it needs itself.
        lock.unlock();
        writePending();
        lock.lock();
    }
}

bool SettingsStore::flush() {
    // Synchronous; true when nothing is pending, and always true for a store with no path.
    return writePending();
}

void SettingsStore::setWriteDelay(std::chrono::milliseconds delay) {
    {
        std::lock_guard lock(m_mutex);
        m_writeDelay = delay;
    }
    // Wakes the writer so that it works out its due time with the new delay.
    m_changes.notify_all();
}

void SettingsStore::setRetryDelay(std::chrono::milliseconds delay) {
    {
        std::lock_guard lock(m_mutex);
        m_retryDelay = delay;
    }
    m_changes.notify_all();
}

int SettingsStore::writeCount() const {
    std::lock_guard lock(m_mutex);
    return m_writes;
}

void SettingsStore::reload() {
    // A change that could not be written is worth more than the file.
    if (!writePending()) return;
    std::lock_guard lock(m_mutex);
    loadLocked();
}

bool SettingsStore::contains(const QString& key) const {
    std::lock_guard lock(m_mutex);
    return m_values.contains(key);
}

QJsonValue SettingsStore::value(const QString& key) const {
    std::lock_guard lock(m_mutex);
    return m_values.contains(key) ? m_values.value(key) : QJsonValue(QJsonValue::Undefined);
}

QJsonObject SettingsStore::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

void SettingsStore::set(const QString& key, const QJsonValue& value) {
    // Setting Undefined removes the key, whereas setMany skips Undefined values.
    if (value.isUndefined()) {
        remove(key);
        return;
    }
    setMany(QJsonObject{{key, value}});
}

void SettingsStore::remove(const QString& key) {
    setMany({}, {key});
}

void SettingsStore::setMany(const QJsonObject& values, const QStringList& removals) {
    QStringList changedKeys;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.value().isUndefined()) continue;
            // An equal value is no change: it causes no write and no signal.
            if (m_values.contains(it.key()) && m_values.value(it.key()) == it.value()) continue;
            m_values.insert(it.key(), it.value());
            changedKeys << it.key();
        }
        for (const QString& key : removals) {
            if (m_values.contains(key)) {
                m_values.remove(key);
                changedKeys << key;
            }
        }
        // A store with no path never counts changes, so it starts no writer and writePending
        // returns at once; changed() is still emitted.
        if (!changedKeys.isEmpty() && !m_path.isEmpty()) {
            ++m_changeCount;
            m_lastChange = std::chrono::steady_clock::now();
            // Started under the lock on the first real change, so only one writer thread is ever
            // made.
            if (!m_writer.joinable()) m_writer = std::thread([this] { writerLoop(); });
        }
    }
    m_changes.notify_all();
    // Emitted after the lock is released, so a slot may call back into the store without deadlock.
    for (const QString& key : changedKeys) emit changed(key);
}

std::optional<QJsonValue> SettingsStore::object(const QString& key) const {
    std::lock_guard lock(m_mutex);
    if (!m_values.contains(key)) return std::nullopt;
    return m_values.value(key);
}

std::optional<QString> SettingsStore::string(const QString& key) const {
    const QJsonValue v = value(key);
    if (v.isString()) return v.toString();
    // The shortest form that reads back the same number, so 50.0 becomes "50" and 0.1 becomes
    // "0.1".
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return std::nullopt;
}

bool SettingsStore::boolean(const QString& key) const {
    const QJsonValue v = value(key);
    if (v.isBool()) return v.toBool();
    // Any non-zero number is true, 0.5 included.
    if (v.isDouble()) return v.toDouble() != 0.0;
    if (v.isString()) return textIsTrue(v.toString());
    return false;
}

std::optional<qint64> SettingsStore::integerValue(const QString& key) const {
    const QJsonValue v = value(key);
    if (v.isBool()) return v.toBool() ? 1 : 0;
    // Whole numbers within the range are held exactly (as integers by the
    // JSON reader, or as digits in a string); only the rest go through double.
    if (v.isDouble()) {
        const QVariant exact = v.toVariant();
        // A JSON number held as an integer comes back exactly as LongLong; others, such as 2.7,
        // fall through to the double path and truncate to 2, and -2.7 to -2.
        if (exact.typeId() == QMetaType::LongLong) return exact.toLongLong();
    } else if (v.isString()) {
        const QString text = v.toString().trimmed();
        bool ok = false;
        // " 42 " reads as 42; "1e3" fails here and is not plain digits, so the double path reads
        // it as 1000.
        const qint64 whole = text.toLongLong(&ok);
        if (ok) return whole;
        if (kWholeNumber.match(text).hasMatch()) return std::nullopt;  // beyond 64 bits
    }
    const std::optional<double> d = finiteDouble(key);
    // Converting a double outside (-2^63, 2^63) to an integer is undefined.
    if (!d || !(*d > -kTwoTo63 && *d < kTwoTo63)) return std::nullopt;
    return static_cast<qint64>(*d);
}

qint64 SettingsStore::integer(const QString& key) const {
    return integerValue(key).value_or(0);
}

std::optional<double> SettingsStore::finiteDouble(const QString& key) const {
    const QJsonValue v = value(key);
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isBool()) {
        d = v.toBool() ? 1.0 : 0.0;
    } else if (v.isString()) {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Text such as "nan" or "inf" may parse, but it still reads as absent.
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

double SettingsStore::doubleValue(const QString& key) const {
    return finiteDouble(key).value_or(0);
}

std::optional<QStringList> SettingsStore::stringArray(const QString& key) const {
    const QJsonValue v = value(key);
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        // One item that is not a string makes the whole array absent, for example ["a", 1].
        if (!item.isString()) return std::nullopt;
        out << item.toString();
    }
    return out;
}

std::optional<QJsonObject> SettingsStore::dictionary(const QString& key) const {
    const QJsonValue v = value(key);
    // An object that reads as bytes is not a dictionary.
    if (!v.isObject() || fromDataValue(v)) return std::nullopt;
    return v.toObject();
}

QJsonValue SettingsStore::dataValue(const QByteArray& data) {
    // Base64 text is plain ASCII, so Latin-1 carries it unchanged.
    return QJsonObject{{QStringLiteral("$bytes"), QString::fromLatin1(data.toBase64())}};
}

std::optional<QByteArray> SettingsStore::fromDataValue(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    // Exactly one key: {"$bytes": "...", "x": 1} is a dictionary, not bytes.
    if (o.size() != 1 || !o.value(QStringLiteral("$bytes")).isString()) return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(o.value(QStringLiteral("$bytes")).toString().toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

void SettingsStore::setData(const QString& key, const QByteArray& data) {
    set(key, dataValue(data));
}

std::optional<QByteArray> SettingsStore::data(const QString& key) const {
    return fromDataValue(value(key));
}

bool SettingsStore::isBool(const QString& key) const {
    return value(key).isBool();
}
bool SettingsStore::isString(const QString& key) const {
    return value(key).isString();
}
bool SettingsStore::isNumber(const QString& key) const {
    return value(key).isDouble();
}
bool SettingsStore::isArray(const QString& key) const {
    return value(key).isArray();
}
bool SettingsStore::isDictionary(const QString& key) const {
    return dictionary(key).has_value();
}
bool SettingsStore::isData(const QString& key) const {
    return data(key).has_value();
}

QJsonValue SettingsStore::valueOrDefault(const QString& key) const {
    const QJsonValue v = value(key);
    return v.isUndefined() ? SettingsDefaults::value(key) : v;
}

bool SettingsStore::boolOrDefault(const QString& key) const {
    // Decided by contains(), so any stored value is read by boolean(): a stored "no", or even an
    // array, gives false when the default is true.
    return contains(key) ? boolean(key) : SettingsDefaults::value(key).toBool(false);
}

qint64 SettingsStore::integerOrDefault(const QString& key) const {
    // Unlike boolOrDefault, a stored value that is no number of the range falls back to the
    // default here.
    if (const auto v = integerValue(key)) return *v;
    return SettingsDefaults::value(key).toInteger(0);
}

double SettingsStore::doubleOrDefault(const QString& key) const {
    if (const auto v = finiteDouble(key)) return *v;
    return SettingsDefaults::value(key).toDouble(0);
}

QString SettingsStore::stringOrDefault(const QString& key) const {
    if (auto s = string(key)) return *s;
    // A default that is not text gives an empty string: with duckingLevel absent this returns ""
    // rather than "50".
    return SettingsDefaults::value(key).toString();
}
