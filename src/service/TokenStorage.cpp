/*
 * Keeps each token in three tiers: a map in memory guarded by m_cacheLock, the secret store under
 * keychainService, and a settings entry named fallbackPrefix plus the key. saveToken writes all
 * three tiers and deleteToken clears all three. readToken asks memory first, then the secret
 * store, then the settings copy, and copies what it finds back into the tiers it asked before.
 * deleteAll first gathers every value either token has in any tier, then deletes both tokens. It
 * then masks those values in the settings file kept aside by SafeFile, using maskMembers for the
 * JSON members.
 */
#include "service/TokenStorage.h"

#include <QFile>

#include "platform/DebugLog.h"
#include "platform/SafeFile.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"

TokenStorage::TokenStorage(SettingsStore& settings, SecretStore& secrets)
    : m_settings(settings), m_secrets(secrets) {}

void TokenStorage::saveToken(const QString& token, const QString& key) {
    {
        // Memory is set first, so a readToken on another thread returns the new token even while
        // the slower stores are still being written.
        std::lock_guard lock(m_cacheLock);
        m_inMemoryTokens[key] = token;
    }
    // The settings copy is written before the secret store is touched, so a secret store that
    // refuses the write still leaves a readable token.
    m_settings.set(fallbackPrefix + key, token);
    const QByteArray data = token.toUtf8();
    // The old item is removed before the add; if the add still reports duplicateItem, the item is
    // updated in place instead. Either failure is only logged, because the settings copy already
    // holds the token.
    m_secrets.remove(keychainService, key);
    const int added = m_secrets.add(keychainService, key, data);
    if (added == SecretStore::duplicateItem) {
        const int updated = m_secrets.update(keychainService, key, data);
        if (updated != SecretStore::success)
            debugLog(QString("[Auth] SecItemUpdate for '%1' returned %2 (fallback active)")
                         .arg(key)
                         .arg(updated));
    } else if (added != SecretStore::success) {
        debugLog(QString("[Auth] SecItemAdd for '%1' returned %2 (fallback active)")
                     .arg(key)
                     .arg(added));
    }
}

TokenReadResult TokenStorage::readToken(const QString& key) {
    {
        std::lock_guard lock(m_cacheLock);
        auto it = m_inMemoryTokens.find(key);
        // A cached empty string is skipped rather than returned, so an empty token counts as
        // absent here too.
        if (it != m_inMemoryTokens.end() && !it->second.isEmpty()) return {it->second, 0};
    }
    const SecretStore::ReadResult r = m_secrets.read(keychainService, key);
    const int status = r.status;
    if (status == SecretStore::success && r.data) {
        const QString token = QString::fromUtf8(*r.data);
        if (!token.isEmpty()) {
            {
                std::lock_guard lock(m_cacheLock);
                m_inMemoryTokens[key] = token;
            }
            // The settings copy is rewritten only when it differs from the secret store's value,
            // so a normal read does not write the settings each time.
            if (m_settings.string(fallbackPrefix + key) != token)
                m_settings.set(fallbackPrefix + key, token);
            return {token, 0};
        }
    }
    // Reached when the secret store failed, had no data or held an empty string. A non-empty
    // settings copy then answers with status 0 whatever the secret store said, so a locked or
    // broken secret store does not sign the user out.
    const QString fallback = m_settings.string(fallbackPrefix + key).value_or(QString());
    if (!fallback.isEmpty()) {
        {
            std::lock_guard lock(m_cacheLock);
            m_inMemoryTokens[key] = fallback;
        }
        debugLog(QString("[Auth] Keychain read for '%1' returned %2; restored from fallback")
                     .arg(key)
                     .arg(status));
        return {fallback, 0};
    }
    // Only authFailed with no settings copy deletes anything, and deleteToken clears all three
    // tiers for that key; the caller still gets the status.
    if (status == SecretStore::authFailed) {
        debugLog(QString("[Auth] Keychain item '%1' inaccessible (status %2), deleting")
                     .arg(key)
                     .arg(status));
        deleteToken(key);
        return {std::nullopt, status};
    }
    // A locked store deletes nothing; the returned status lets the caller tell "locked" from "not
    // found".
    if (status == SecretStore::interactionNotAllowed) {
        debugLog(QString("[Auth] Связка ключей заперта — токен '%1' пока недоступен (НЕ удаляем)")
                     .arg(key));
        return {std::nullopt, status};
    }
    // Any other status, itemNotFound included, comes back with no token and nothing changed.
    return {std::nullopt, status};
}

void TokenStorage::deleteToken(const QString& key) {
    {
        std::lock_guard lock(m_cacheLock);
        m_inMemoryTokens.erase(key);
    }
    m_settings.remove(fallbackPrefix + key);
    m_secrets.remove(keychainService, key);
}

void TokenStorage::deleteAll() {
    const QStringList keys{QStringLiteral("access_token"), QStringLiteral("refresh_token")};
    // Every value either token had here, to find its copies by.
    QStringList values;
    for (const QString& key : keys) {
        {
            std::lock_guard lock(m_cacheLock);
            if (auto it = m_inMemoryTokens.find(key); it != m_inMemoryTokens.end())
                values << it->second;
        }
        // An absent setting adds an empty string here; such entries are dropped below.
        values << m_settings.string(fallbackPrefix + key).value_or(QString());
        // The secret store is read directly rather than through readToken, so collecting the
        // values repairs no tier.
        if (const auto stored = m_secrets.read(keychainService, key).data)
            values << QString::fromUtf8(*stored);
    }
    // Empty values must go: replacing an empty string would put "***" between every pair of
    // characters of the kept-aside file.
    values.removeAll(QString());
    // Deletion starts only after every value has been collected, because it erases the very places
    // the values are read from.
    for (const QString& key : keys) deleteToken(key);
    // Written now, not once the changes settle: a kill meanwhile would keep
    // the old file; and a copy a write cut off by a kill left goes too.
    m_settings.flush();
    SafeFile::removeLeftovers(m_settings.filePath());
    removeFromKeptAsideFile(values);
}

void TokenStorage::removeFromKeptAsideFile(const QStringList& values) {
    const QString path = SafeFile::keptAsidePath(m_settings.filePath());
    QFile file(path);
    // With no kept-aside file, or one that cannot be opened, there is nothing to mask.
    if (!file.open(QIODevice::ReadOnly)) return;
    // Byte for character: what does not read as text stays as it was.
    const QString text = QString::fromLatin1(file.readAll());
    file.close();
    // The token members are masked by name first; then any bare copy of a collected value
    // elsewhere in the text is replaced as well.
    QString masked = maskMembers(text, {fallbackPrefix + QStringLiteral("access_token"),
                                        fallbackPrefix + QStringLiteral("refresh_token")});
    for (const QString& value : values) masked.replace(value, QStringLiteral("***"));
    // A file with nothing to mask is left untouched rather than rewritten.
    if (masked == text) return;
    QString error;
    // toLatin1 undoes fromLatin1 byte for byte, and "***" is plain ASCII, so every byte that was
    // not masked is written back unchanged, with mode 0600.
    if (SafeFile::replace(path, masked.toLatin1(), 0600, &error))
        debugLog(QStringLiteral("[Auth] Tokens removed from the kept-aside settings file ") + path);
    else
        debugLog(QStringLiteral("[Auth] Cannot remove the tokens from ") + path + ": " + error);
}

// Scans the text one character at a time. When several names match at the same position, the last
// one in the list wins. A match needs optional whitespace, a colon, optional whitespace and then a
// quoted string. Example: in {"a" : "x\"y", "b":1} with both names, "a" matches at 1 and the colon
// sits at 5. The opening quote is at 7, and the escape at 9 skips the quote at 10, so the string
// closes at 12. The output is {"a" : "***", "b":1}, because the value of "b" is not a string and
// is left alone.
QString TokenStorage::maskMembers(const QString& text, const QStringList& keys) {
    // Every member of these names whose value is a whole JSON string gets
    // "***" for its value; the rest stays as it was.
    const auto isSpace = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
    };
    QStringList quoted;
    for (const QString& name : keys) quoted << u'"' + name + u'"';
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype at = -1;
        for (const QString& key : quoted) {
            if (QStringView(text).mid(i).startsWith(key)) at = i + key.size();
        }
        if (at < 0) {
            ++i;
            continue;
        }
        qsizetype p = at;
        while (p < text.size() && isSpace(text[p])) ++p;
        // On any mismatch the scan resumes just past the name, so the name is not matched again at
        // the same place.
        if (p >= text.size() || text[p] != u':') {
            i = at;
            continue;
        }
        ++p;
        while (p < text.size() && isSpace(text[p])) ++p;
        if (p >= text.size() || text[p] != u'"') {
            i = at;
            continue;
        }
        qsizetype end = p + 1;
        // An escape takes the character after it, but never a line break.
        while (end < text.size() && text[end] != u'"' &&
               !(text[end] == u'\\' && end + 1 < text.size() && text[end + 1] == u'\n'))
            end += text[end] == u'\\' ? 2 : 1;
        // An unterminated string is left unmasked. So is a string cut at a backslash that is
        // followed by a line break, because the scan stops on that backslash.
        if (end >= text.size() || text[end] != u'"') {
            i = at;
            continue;
        }
        // The text is copied up to, but not including, the value's opening quote, and the whole
        // quoted value is then replaced.
        out += QStringView(text).mid(copied, p - copied);
        out += QLatin1String("\"***\"");
        copied = i = end + 1;
    }
    // The rest of the text after the last masked value is kept as it was.
    out += QStringView(text).mid(copied);
    return out;
}

void TokenStorage::migrateKeychainIfNeeded() {
    for (const QString& key : {QStringLiteral("access_token"), QStringLiteral("refresh_token")}) {
        const int status = m_secrets.read(keychainService, key).status;
        // Success and itemNotFound are silent. Every other status is logged and left alone, so
        // this probe never deletes or rewrites an item.
        if (status == SecretStore::success || status == SecretStore::itemNotFound) continue;
        if (status == SecretStore::interactionNotAllowed)
            debugLog(QString("[Auth] Связка ключей заперта — токен '%1' пока недоступен, ждём (НЕ "
                             "удаляем)")
                         .arg(key));
        else
            debugLog(
                QString("[Auth] Токен '%1': статус %2 — оставляем как есть").arg(key).arg(status));
    }
}
