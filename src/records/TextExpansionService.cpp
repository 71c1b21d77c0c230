/*
 * Holds the user's text expansions in the items property, loads them once from a JSON file when
 * constructed, and writes them back after every change. Each mutator copies the current list,
 * edits the copy, stores it with setItems and then calls saveToFile. saveToFile encodes the list
 * on the main thread and hands the bytes to a serial queue, so writes reach the disk in the order
 * they were asked for. When a load could not read the whole file, the next write first sets the
 * old file aside.
 */
#include "records/TextExpansionService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QBuffer>
#include <QStandardPaths>
#include <QStringList>
#include <utility>

#include "platform/DebugLog.h"
#include "platform/PrivateFiles.h"
#include "platform/SafeFile.h"
#include "platform/Threading.h"

namespace {
const QString kLog = QStringLiteral("[TextExpansion] ");

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}
}  // namespace

TextExpansionService::TextExpansionService(QString filePath, QObject* parent)
    : QObject(parent),
      m_filePath(std::move(filePath)),
      m_files(std::make_unique<SerialQueue>(QStringLiteral("text-expansions.file"))) {
    // Runs before the constructor returns, so items already holds the file's contents when the
    // caller first sees the object.
    loadFromFile();
}

// The queue's destructor writes what is still asked for.
TextExpansionService::~TextExpansionService() = default;

void TextExpansionService::finishFileWrites() {
    // Blocks until the queue has run every write handed to it so far.
    m_files->drain();
}

TextExpansionService& TextExpansionService::shared() {
    // Created on first use and never deleted, so its queue's destructor does not run for it; only
    // finishFileWrites flushes its pending writes.
    static TextExpansionService* instance = new TextExpansionService(defaultFilePath());
    return *instance;
}

QString TextExpansionService::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Ormil/text_expansions.json");
}

void TextExpansionService::loadFromFile() {
    ORMIL_ASSERT_MAIN_THREAD();
    // A missing file is not an error: items keeps its empty default, m_keepBadFile stays false,
    // and the first save creates the file.
    if (!QFileInfo::exists(m_filePath)) {
        debugLog(kLog + "No file at " + m_filePath + ", starting with empty list");
        return;
    }
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(kLog + "Failed to load: " + file.errorString());
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Covers both a parse failure and valid JSON that is not an array; items is left as it was,
    // and the file is marked so the next save does not simply overwrite it.
    if (!doc.isArray()) {
        m_keepBadFile = true;
        debugLog(kLog + "Failed to load: " +
                 (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                               : QStringLiteral("not a list")));
        return;
    }
    // One bad object costs only itself; the file is kept aside before it is
    // rewritten without it.
    QStringList skipped;
    // Gets one entry in skipped for each object it rejected; the objects it accepted are still
    // loaded.
    QList<TextExpansionItem> loaded = TextExpansionItem::listFromJson(doc.array(), &skipped);
    for (const QString& why : skipped) debugLog(kLog + "Skipped a malformed " + why);
    if (!skipped.isEmpty()) m_keepBadFile = true;
    setItems(loaded);
    debugLog(kLog + "Loaded " + QString::number(loaded.size()) + " items from file");
}

void TextExpansionService::saveToFile() {
    ORMIL_ASSERT_MAIN_THREAD();
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    const bool encoded = TextExpansionItem::writeIndentedList(text, items());
    // Clears the flag while reading it on the main thread, so only the first write after a bad
    // load sets the file aside.
    m_files->async([path = m_filePath, bytes = text.data(), encoded, count = items().size(),
                    keepBad = std::exchange(m_keepBadFile, false)] {
        PrivateFiles::ensureDir(QFileInfo(path).absolutePath());
        std::optional<SafeFile::KeepAside> keep;
        if (keepBad) keep = SafeFile::KeepAside{kLog + "Kept the unreadable file as %1"};
        QString error;
        // When encoding failed, nothing is written and error is left untouched, so the failure
        // line may have no reason after it.
        if (encoded && SafeFile::replace(path, bytes, 0600, &error, keep))
            debugLog(kLog + "Saved " + QString::number(count) + " items to file");
        else
            debugLog(kLog + "Failed to save: " + error);
    });
}

void TextExpansionService::replaceAll(const QList<TextExpansionItem>& newItems) {
    ORMIL_ASSERT_MAIN_THREAD();
    setItems(newItems);
    saveToFile();
    debugLog(kLog + "Replaced all items (" + QString::number(newItems.size()) + " total)");
}

void TextExpansionService::addItem(const QString& trigger, const QString& expandedText,
                                   const std::optional<QString>& expandedTextWindows) {
    ORMIL_ASSERT_MAIN_THREAD();
    TextExpansionItem item;
    item.id = QUuid::createUuid();
    item.trigger = trigger;
    item.expandedText = expandedText;
    item.expandedTextWindows = expandedTextWindows;
    // New items start enabled and match both layouts; appending them keeps the user's order.
    item.matchBothLayouts = true;
    item.isEnabled = true;
    QList<TextExpansionItem> list = items();
    list.append(item);
    setItems(list);
    saveToFile();
    debugLog(kLog + "Added item trigger=" + quoted(trigger) + " (" + QString::number(list.size()) +
             " total)");
}

void TextExpansionService::updateItem(const QUuid& id, const QString& trigger,
                                      const QString& expandedText,
                                      const std::optional<QString>& expandedTextWindows) {
    ORMIL_ASSERT_MAIN_THREAD();
    QList<TextExpansionItem> list = items();
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const TextExpansionItem& i) { return i.id == id; });
    // An unknown id changes nothing: no set, no save and no log line.
    if (it == list.end()) return;
    it->trigger = trigger;
    it->expandedText = expandedText;
    it->expandedTextWindows = expandedTextWindows;
    setItems(list);
    saveToFile();
    debugLog(kLog + "Updated item id=" + TextExpansionItem::idString(id));
}

void TextExpansionService::deleteItem(const QUuid& id) {
    ORMIL_ASSERT_MAIN_THREAD();
    QList<TextExpansionItem> list = items();
    // An unknown id still sets and saves the unchanged list and logs it as deleted.
    list.removeIf([&](const TextExpansionItem& i) { return i.id == id; });
    setItems(list);
    saveToFile();
    debugLog(kLog + "Deleted item id=" + TextExpansionItem::idString(id) + " (" +
             QString::number(list.size()) + " remaining)");
}
