/*
 * Keeps two key/value collections, the dictionary and the snippets, in SQL tables that differ only
 * by the names and messages in Collection, and turns them into text-replacement rules. A write
 * travels as a Change built by insert, replaceAll, remove or update. ask() files it as pending
 * under a ticket, write() puts it into the database, and done() drops the ticket. Between ask()
 * and done(), fetch() lays each pending change over the stored rows, so readers see it before it
 * is reported. rules() compiles each entry into a word-bounded, case-insensitive expression and a
 * replacement template, cached per kind; apply() runs those rules over a text in turn.
 */
#include "records/CollectionStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <utility>

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/HistoryDatabase.h"
#include "records/HistoryServiceSql.h"

using namespace historysql;

// What differs between the dictionary and the snippets.
struct CollectionStore::Collection {
    QString table;
    QString keyColumn;    // trigger / shortcut
    QString valueColumn;  // replacement / text
    // Prefixes for log lines; the reason for the failure is appended to each.
    QString fetchFailed;
    QString deleteFailed;
    QString updateFailed;
    QString clearFailed;
};

// The two descriptions are built once; any kind other than Dictionary gets the snippets.
const CollectionStore::Collection& CollectionStore::collection(Kind kind) {
    static const Collection dictionary{QStringLiteral("dictionary_entries"),
                                       QStringLiteral("trigger"),
                                       QStringLiteral("replacement"),
                                       QStringLiteral("❌ Failed to fetch dictionary: "),
                                       QStringLiteral("Failed to delete dictionary entry: "),
                                       QStringLiteral("Failed to update dictionary entry: "),
                                       QStringLiteral("[CoreData] Failed to clear dictionary: ")};
    static const Collection snippets{QStringLiteral("snippets"),
                                     QStringLiteral("shortcut"),
                                     QStringLiteral("text"),
                                     QStringLiteral("❌ Failed to fetch snippets: "),
                                     QStringLiteral("Failed to delete snippet: "),
                                     QStringLiteral("Failed to update snippet: "),
                                     QStringLiteral("[CoreData] Failed to clear snippets: ")};
    return kind == Kind::Dictionary ? dictionary : snippets;
}

CollectionStore::CollectionStore(HistoryDatabase& database, Clock& clock)
    : m_database(database), m_clock(clock) {}

// The rule cache of that kind. Resetting it makes the next rules() call compile again from
// fetch().
std::optional<QList<CollectionStore::Rule>>& CollectionStore::cacheFor(Kind kind) {
    return kind == Kind::Dictionary ? m_dictionaryRules : m_snippetRules;
}

// Returns the stored rows with every pending change of that kind laid over them, in the order the
// changes were asked. The list is sorted again only when a change applied, because fetchStored
// already returns the store's order.
QList<HistoryRecord> CollectionStore::fetch(Kind kind) {
    QList<HistoryRecord> out = fetchStored(kind);
    bool changed = false;
    for (const auto& [ticket, change] : m_pending) {
        if (change.kind != kind) continue;
        applyChange(out, change);
        changed = true;
    }
    if (changed) {
        // The store's order: keys by their UTF-8 bytes, then oldest first.
        const QString keyColumn = collection(kind).keyColumn;
        // stable_sort keeps records with equal keys in list order, so entries appended by a
        // pending insert stay after older ones with the same key. Example: "é" is the bytes C3 A9,
        // so it sorts after "z" (7A).
        std::stable_sort(out.begin(), out.end(), [&](const HistoryRecord& a, const HistoryRecord& b) {
            return a.value(keyColumn).toString().toUtf8() < b.value(keyColumn).toString().toUtf8();
        });
    }
    return out;
}

// An unloaded store and a failed query both return an empty list, each with one log line, so the
// caller sees the same result as for an empty collection.
QList<HistoryRecord> CollectionStore::fetchStored(Kind kind) {
    const Collection& c = collection(kind);
    if (!m_database.ensureOpen()) {
        printLine(c.fetchFailed + QStringLiteral("the store is not loaded"));
        return {};
    }
    QSqlQuery q(m_database.connection());
    q.setForwardOnly(true);
    // BINARY collation compares UTF-8 bytes: plain code-point order.
    if (!q.exec(QStringLiteral("SELECT id, \"%2\", \"%3\" FROM %1 ORDER BY \"%2\" ASC, rowid ASC")
                    .arg(c.table, c.keyColumn, c.valueColumn))) {
        printLine(c.fetchFailed + errorText(q));
        return {};
    }
    QList<HistoryRecord> out;
    while (q.next()) {
        HistoryRecord r;
        r.insert(QStringLiteral("id"), uuidOrFresh(q.value(0)));
        r.insert(c.keyColumn, stringOrEmpty(q.value(1)));
        r.insert(c.valueColumn, stringOrEmpty(q.value(2)));
        out.append(r);
    }
    return out;
}

void CollectionStore::applyChange(QList<HistoryRecord>& records, const Change& change) {
    const Collection& c = collection(change.kind);
    const auto idOf = [](const HistoryRecord& r) { return r.value(QStringLiteral("id")).toUuid(); };
    const auto record = [&](const Entry& e) {
        HistoryRecord r;
        r.insert(QStringLiteral("id"), e.id);
        r.insert(c.keyColumn, e.key);
        r.insert(c.valueColumn, e.value);
        return r;
    };
    // Written already but not yet reported: applying it again changes
    // nothing (the ids are the change's own).
    switch (change.op) {
    case Change::Op::insert:
        for (const Entry& e : change.entries)
            if (std::none_of(records.cbegin(), records.cend(),
                             [&](const HistoryRecord& r) { return idOf(r) == e.id; }))
                records.append(record(e));
        break;
    case Change::Op::remove:
        // Removes every record with that id; an id that isn't listed changes nothing.
        records.removeIf([&](const HistoryRecord& r) { return idOf(r) == change.target.id; });
        break;
    case Change::Op::update:
        // Only the first record with the id takes the new values, in line with the UPDATE in
        // write(), which picks the lowest rowid.
        for (HistoryRecord& r : records) {
            if (idOf(r) != change.target.id) continue;
            r.insert(c.keyColumn, change.target.key);
            r.insert(c.valueColumn, change.target.value);
            break;
        }
        break;
    case Change::Op::replaceAll:
        // Whatever was stored is dropped, and the new entries follow in the given order; fetch()
        // sorts them afterwards.
        records.clear();
        for (const Entry& e : change.entries) records.append(record(e));
        break;
    }
}

// Built through replaceAll, so the single entry gets a fresh id and the current time; only the op
// differs.
CollectionStore::Change CollectionStore::insert(Kind kind, const QString& key,
                                                const QString& value) const {
    // One new entry beside the others.
    Change change = replaceAll(kind, {{key, value}});
    change.op = Change::Op::insert;
    return change;
}

CollectionStore::Change CollectionStore::replaceAll(
    Kind kind, const QList<QPair<QString, QString>>& entries) const {
    // createdAt is the clock's current time passed through toStoredTime; target stays empty for
    // this op.
    Change change{Change::Op::replaceAll, kind, {}, {}, toStoredTime(m_clock.currentDateTime())};
    for (const auto& [key, value] : entries)
        change.entries.append(Entry{QUuid::createUuid(), key, value});
    return change;
}

CollectionStore::Change CollectionStore::remove(Kind kind, const QUuid& id) {
    // remove and update carry createdAt 0, since neither of them inserts a row.
    return Change{Change::Op::remove, kind, {id, {}, {}}, {}, 0};
}

CollectionStore::Change CollectionStore::update(Kind kind, const QUuid& id, const QString& key,
                                                const QString& value) {
    return Change{Change::Op::update, kind, {id, key, value}, {}, 0};
}

// Returns nullopt without filing the change when the store can't be opened. In that case only
// remove and update log a line; insert and replaceAll fail without one.
std::optional<quint64> CollectionStore::ask(const Change& change) {
    const Collection& c = collection(change.kind);
    // A change before anything opened the store opens it first.
    if (!m_database.ensureOpen()) {
        if (change.op == Change::Op::remove)
            printLine(c.deleteFailed + QStringLiteral("the store is not loaded"));
        else if (change.op == Change::Op::update)
            printLine(c.updateFailed + QStringLiteral("the store is not loaded"));
        return std::nullopt;
    }
    // Tickets count up from m_nextTicket, so each pending change gets its own ticket.
    const quint64 ticket = m_nextTicket++;
    m_pending.append({ticket, change});
    // Cached rules of that kind are now stale, because fetch() includes the new change.
    cacheFor(change.kind).reset();
    return ticket;
}

// An unknown ticket is ignored. The cache is reset again because the change is no longer laid over
// the stored rows by fetch().
void CollectionStore::done(quint64 ticket) {
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i].first != ticket) continue;
        cacheFor(m_pending[i].second.kind).reset();
        m_pending.removeAt(i);
        return;
    }
}

// Touches no pending state and only reads the database and change it is given. Returns the number
// of rows affected, or -1 when retryOpen() fails or the statement fails.
int CollectionStore::write(HistoryDatabase& database, const Change& change) {
    const Collection& c = collection(change.kind);
    if (!database.retryOpen()) return -1;
    int changed = 0;
    switch (change.op) {
    case Change::Op::insert:
    case Change::Op::replaceAll:
        return writeEntries(database, change);
    case Change::Op::remove:
        // Deletes every row with that id; when none matched, the result is 0.
        return database.writeStatement(
                   QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(c.table),
                   {idText(change.target.id)}, &changed)
                   ? changed
                   : -1;
    case Change::Op::update: {
        // The first entry with that id; setting the values it already has is
        // no change.
        const QString sql =
            QStringLiteral(
                "UPDATE %1 SET \"%2\" = ?, \"%3\" = ? WHERE rowid = (SELECT rowid FROM %1 "
                "WHERE id = ? ORDER BY rowid LIMIT 1) AND (\"%2\" IS NOT ? OR \"%3\" IS NOT ?)")
                .arg(c.table, c.keyColumn, c.valueColumn);
        const QString& key = change.target.key;
        const QString& value = change.target.value;
        // Key and value are bound twice: once to set them, and once for the IS NOT test, which
        // treats NULL as a value, unlike !=. Example: an entry already holding ("teh", "the")
        // updated to the same values gives 0.
        return database.writeStatement(sql, {key, value, idText(change.target.id), key, value},
                                       &changed)
                   ? changed
                   : -1;
    }
    }
    return -1;
}

int CollectionStore::writeEntries(HistoryDatabase& database, const Change& change) {
    const Collection& c = collection(change.kind);
    int changed = 0;
    // The lambda runs inside database.write(). When it returns false with error set, saved is
    // false and the caller gets -1. changes adds up cleared rows and inserted ones: replacing 3
    // stored entries by 2 gives 5.
    const bool saved = database.write(
        [&](int& changes, QString& error) {
            QSqlDatabase db = database.connection();
            if (change.op == Change::Op::replaceAll) {
                QSqlQuery clear(db);
                if (!clear.exec(QStringLiteral("DELETE FROM %1").arg(c.table))) {
                    // Keeping the old entries beside the new ones would double
                    // the collection: the whole replacement is given up instead.
                    debugLog(c.clearFailed + errorText(clear));
                    error = errorText(clear);
                    return false;
                }
                changes += clear.numRowsAffected();
            }
            QSqlQuery q(db);
            // One prepared statement is bound again for each entry, and all entries share the
            // change's createdAt.
            q.prepare(QStringLiteral(
                          "INSERT INTO %1 (id, \"%2\", \"%3\", createdAt) VALUES (?, ?, ?, ?)")
                          .arg(c.table, c.keyColumn, c.valueColumn));
            for (const Entry& e : change.entries) {
                q.addBindValue(idText(e.id));
                q.addBindValue(e.key);
                q.addBindValue(e.value);
                q.addBindValue(change.createdAt);
                // The first insert that fails ends the whole write.
                if (!q.exec()) {
                    error = errorText(q);
                    return false;
                }
                ++changes;
            }
            return true;
        },
        &changed);
    return saved ? changed : -1;
}

const QList<CollectionStore::Rule>& CollectionStore::rules(Kind kind) {
    // dataVersion is read only while the store is loaded. Both kinds are dropped together, since
    // the version doesn't say which table changed.
    if (m_database.isLoaded()) {
        // Another connection (a second window of the same store, a tool)
        // may have changed the collections since the rules were compiled.
        const qint64 seen = m_database.dataVersion();
        if (seen != m_dataVersion) {
            m_dictionaryRules.reset();
            m_snippetRules.reset();
            m_dataVersion = seen;
        }
    }
    std::optional<QList<Rule>>& cache = cacheFor(kind);
    if (cache) return *cache;
    const Collection& c = collection(kind);
    QList<Rule> out;
    for (const HistoryRecord& r : fetch(kind)) {
        const QVariant key = r.value(c.keyColumn);
        const QVariant value = r.value(c.valueColumn);
        // Entries whose key or value isn't a string are skipped and give no rule.
        if (key.typeId() != QMetaType::QString || value.typeId() != QMetaType::QString) continue;
        const QString trigger = key.toString();
        // A blank trigger would match at every gap between two spaces.
        if (trigger.trimmed().isEmpty()) continue;
        // The trigger framed by word boundaries, where word characters are
        // letters, combining marks, decimal digits and connector punctuation
        // of any script. A boundary lies between a word character and a
        // non-word one, so a trigger that ends in punctuation ("c++") needs a
        // word character after it and one that begins with it (".net") one
        // before it.
        static const QString boundary = QStringLiteral(
            "(?:(?<=[\\p{L}\\p{M}\\p{Nd}\\p{Pc}])(?![\\p{L}\\p{M}\\p{Nd}\\p{Pc}])"
            "|(?<![\\p{L}\\p{M}\\p{Nd}\\p{Pc}])(?=[\\p{L}\\p{M}\\p{Nd}\\p{Pc}]))");
        // escape() makes the trigger literal, so "c++" is matched as written. Example: trigger
        // "teh" matches in "Teh cat" but not in "tehran", because "r" after "h" is a word
        // character.
        QRegularExpression pattern(boundary + QRegularExpression::escape(trigger) + boundary,
                                   QRegularExpression::CaseInsensitiveOption |
                                       QRegularExpression::UseUnicodePropertiesOption);
        // An expression that fails to compile is dropped, and the entry gets no rule.
        if (!pattern.isValid()) continue;
        pattern.optimize();
        // The boundaries are non-capturing and the escaped trigger has no groups, so this count is
        // 0. In the template only "$0", the whole match as it appears in the text, becomes a
        // group. Example: replacement "[$0]" turns "Teh" into "[Teh]".
        const int groups = pattern.captureCount();
        out.append(Rule{trigger, compileTemplate(value.toString(), groups), std::move(pattern)});
    }
    // A store that is not loaded has nothing to cache: ask again next time.
    if (!m_database.isLoaded()) {
        static const QList<Rule> none;
        return none;
    }
    cache = std::move(out);
    return *cache;
}

// Splits the value into pieces: plain text has group -1, and each group reference has empty text.
// Example with groupCount 2: "a$12b" gives "a", group 1, "2b", because 12 is more than 2.
QList<CollectionStore::TemplatePiece> CollectionStore::compileTemplate(const QString& value,
                                                                       int groupCount) {
    const auto digitAt = [&](qsizetype i) {
        return i < value.size() && value[i] >= u'0' && value[i] <= u'9' ? value[i].unicode() - u'0'
                                                                        : -1;
    };
    QList<TemplatePiece> pieces;
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash makes the next character plain text; a last one that
        // has nothing to escape stays.
        if (value[i] == u'\\' && i + 1 < value.size()) {
            // The escaped character is added as plain text, so "\$0" stays a literal "$0".
            text += value[++i];
            continue;
        }
        // "$" and a digit: a capture group, taking further digits while the
        // number still names one. A group the pattern does not have ("$5",
        // "$10" of a price) stays as written rather than vanish from the text.
        if (value[i] == u'$' && digitAt(i + 1) >= 0 && digitAt(i + 1) <= groupCount) {
            int group = digitAt(i + 1);
            qsizetype next = i + 2;
            while (digitAt(next) >= 0 && group * 10 + digitAt(next) <= groupCount)
                group = group * 10 + digitAt(next++);
            // std::exchange empties text, so the next plain piece starts fresh.
            if (!text.isEmpty()) pieces.append({std::exchange(text, {}), -1});
            pieces.append({{}, group});
            i = next - 1;
            continue;
        }
        text += value[i];
    }
    if (!text.isEmpty()) pieces.append({std::move(text), -1});
    return pieces;
}

// Rules run in fetch order, each on the output of the ones before it, so a later rule can rewrite
// a replacement made by an earlier one.
QString CollectionStore::apply(Kind kind, const QString& text) {
    QString current = text;
    for (const Rule& rule : rules(kind)) {
        // Cheap test first; the expression decides about word boundaries.
        if (!current.contains(rule.trigger, Qt::CaseInsensitive)) continue;
        // Matches don't overlap and are found in the text as it stood before this rule ran, so
        // this rule never matches its own replacements.
        QRegularExpressionMatchIterator it = rule.pattern.globalMatch(current);
        if (!it.hasNext()) continue;
        QString result;
        result.reserve(current.size());
        qsizetype last = 0;
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // Text between matches is copied unchanged. Each match is replaced by the template's
            // pieces, where a group piece takes the captured text.
            result += QStringView(current).mid(last, m.capturedStart() - last);
            for (const TemplatePiece& piece : rule.replacement)
                result += piece.group < 0 ? QStringView(piece.text) : m.capturedView(piece.group);
            last = m.capturedEnd();
        }
        // The text after the last match is appended, and the result becomes the input of the next
        // rule.
        result += QStringView(current).mid(last);
        current = std::move(result);
    }
    return current;
}
