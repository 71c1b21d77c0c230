#pragma once

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

#include "records/HistoryRecord.h"

class Clock;
class HistoryDatabase;

// The personal dictionary and the voice snippets of the history store: two
// collections of key/value entries (trigger/replacement, shortcut/text), and
// the replacement rules compiled from them.
//
// The store is changed only by the history's writer thread. A change asked
// for here is listed (and applied to texts) at once, on top of what the
// store holds, until the writer reports it made or refused. The instance
// belongs to the main thread; write() runs on the writer's own connection.
class CollectionStore {
public:
    enum class Kind { Dictionary, Snippets };

    struct Entry {
        QUuid id;
        QString key;
        QString value;
    };
    // One change of a collection. Its ids and time are chosen when it is
    // asked for, so what is listed meanwhile and the rows written agree.
    struct Change {
        enum class Op { insert, remove, update, replaceAll };
        Op op = Op::insert;
        Kind kind = Kind::Dictionary;
        // remove, update: the entry; update: its new key and value.
        Entry target;
        // insert (one), replaceAll (the whole new collection).
        QList<Entry> entries;
        double createdAt = 0;
    };

    CollectionStore(HistoryDatabase& database, Clock& clock);

    // Sorted by key in plain code-point order (capitals first).
    QList<HistoryRecord> fetch(Kind kind);
    Change insert(Kind kind, const QString& key, const QString& value) const;
    static Change remove(Kind kind, const QUuid& id);
    static Change update(Kind kind, const QUuid& id, const QString& key, const QString& value);
    Change replaceAll(Kind kind, const QList<QPair<QString, QString>>& entries) const;

    // Lists a change until done(); nothing when the store is not loaded
    // (then the change is not made at all, as the writer could not either).
    std::optional<quint64> ask(const Change& change);
    void done(quint64 ticket);
    // The writer's side, on its own connection: the rows changed, -1 when
    // the store refused (then nothing changed).
    static int write(HistoryDatabase& database, const Change& change);

    // Every whole-word, case-insensitive occurrence of each key replaced by
    // its value, entries in ascending key order. The value is a template:
    // "$0" stands for the matched text as it was typed, and a backslash makes
    // the next character plain text.
    QString apply(Kind kind, const QString& text);

private:
    struct Collection;  // table, column names, messages
    // A value compiled once: plain runs and the capture groups between them.
    struct TemplatePiece {
        QString text;    // copied as it stands
        int group = -1;  // or, when not negative, this capture group of the match
    };
    static QList<TemplatePiece> compileTemplate(const QString& value, int groupCount);
    struct Rule {
        QString trigger;
        QList<TemplatePiece> replacement;
        QRegularExpression pattern;
    };
    static const Collection& collection(Kind kind);
    std::optional<QList<Rule>>& cacheFor(Kind kind);
    static int writeEntries(HistoryDatabase& database, const Change& change);
    QList<HistoryRecord> fetchStored(Kind kind);
    // The changes on their way to the writer, applied to what it holds.
    static void applyChange(QList<HistoryRecord>& records, const Change& change);
    const QList<Rule>& rules(Kind kind);

    HistoryDatabase& m_database;
    Clock& m_clock;
    // Asked for and not yet reported by the writer, in the order asked.
    QList<std::pair<quint64, Change>> m_pending;
    quint64 m_nextTicket = 1;
    // Compiled rules per collection; dropped when the collection changes.
    std::optional<QList<Rule>> m_dictionaryRules;
    std::optional<QList<Rule>> m_snippetRules;
    // SQLite's count of commits by other connections when the rules were made.
    qint64 m_dataVersion = -1;
};
