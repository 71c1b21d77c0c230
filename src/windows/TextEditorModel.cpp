/*
 * Holds the text editor's state: the source text, the row of tone tabs, and each tab's
 * post-processed result. Tabs are the built-in tones, minus those listed as hidden, plus the
 * custom prompts saved in settings, sorted by a stored key order. `persistTabs` writes the prompts
 * and order back after each change that is meant to last. Activating a tab sends the source
 * through the injected postProcess collaborator and caches the answer per tab key. m_generation is
 * bumped on every reset, so answers to requests made before a reset only clear the busy flag.
 * `handOverSource` is the entry point: it sets the text, reloads the tabs and clears the results.
 */
#include "windows/TextEditorModel.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <climits>

#include "pipeline/BuiltinTonePromptStore.h"
#include "platform/Pasteboard.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "records/HistoryService.h"
#include "service/HttpClient.h"
#include "service/TranscriptionService.h"
#include "service/TranscriptionWire.h"
#include "ui/Graphemes.h"
#include "platform/Required.h"

namespace Store = BuiltinTonePromptStore;

namespace {

const QString kTabOrderKey = SettingsKeys::postProcessTabOrder;
const QString kHiddenKey = SettingsKeys::hiddenBuiltinTones;
const QString kCustomPrefix = QStringLiteral("custom:");
const QString kLanguage = QStringLiteral("ru");

// Trimmed of spaces and tabs only (line breaks kept).
QString trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

// Rethrowing lets the handlers pick the error by type. The specific types come first, so any of
// them that derives from std::exception still gives its own description instead of what().
QString describeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TranscriptionError& e) {
        return e.errorDescription();
    } catch (const HttpError& e) {
        return e.description();
    } catch (const WireDecodingError& e) {
        return e.description();
    } catch (const TranscriptionService::RefreshError& e) {
        return e.failure().description;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace

TextEditorModel::PostProcessor TextEditorModel::servicePostProcessor(TranscriptionService& service) {
    // The service is captured by pointer, so it must outlive every request made through this
    // function. Each exception from postProcess becomes error text in the outcome rather than
    // leaving the task.
    return [client = &service](const PostProcessRequest& r, std::function<void(PostProcessOutcome)> done) {
        auto work = [client, r] {
            PostProcessOutcome outcome;
            try {
                outcome.text = client->postProcess(r.text, r.toneStyle, r.customPrompt,
                                                   r.culturedFilter, r.language, r.sameLanguage,
                                                   r.dontChangeMeaning, /*isRetry=*/false);
            } catch (...) {
                outcome.error = describeError(std::current_exception());
            }
            return outcome;
        };
        runAsync(QCoreApplication::instance(), std::move(work), std::move(done));
    };
}

const QList<EditorTab>& TextEditorModel::builtins() {
    // Built once; function-local static initialisation also runs only once when several threads
    // reach it. For each built-in tab the key and the tone are the same string.
    static const QList<EditorTab> rows = [] {
        const std::pair<const char*, const char*> table[] = {
            {"neutral", "Нейтральный"}, {"concise", "Кратко"},      {"summary", "Сжатый"},
            {"theses", "Тезисы"},       {"readable", "Читаемый"},   {"grammar", "Грамматика"},
            {"formal", "Деловой"},      {"cultured", "Культурный"},
        };
        QList<EditorTab> out;
        for (const auto& [tone, title] : table) {
            EditorTab tab;
            tab.key = QString::fromUtf8(tone);
            tab.title = QString::fromUtf8(title);
            tab.tone = tab.key;
            out << tab;
        }
        return out;
    }();
    return rows;
}

TextEditorModel::TextEditorModel(Collaborators collaborators, QObject* parent)
    : QObject(parent),
      m_c(std::move(collaborators)),
      m_settings((requireCollaborators("TextEditorModel", "settings", m_c.settings, "postProcess",
                                       m_c.postProcess, "fetchHistory", m_c.fetchHistory),
                  *m_c.settings)) {
    connect(this, &TextEditorModel::sourceChanged, this, &TextEditorModel::onSourceChanged);
}

// --- saved prompts

QList<TextEditorModel::SavedPrompt> TextEditorModel::loadSavedPrompts(
    const SettingsStore& settings) {
    return SavedPrompts::loadOrEmpty(settings);
}

void TextEditorModel::saveSavedPrompts(SettingsStore& settings, const QList<SavedPrompt>& prompts) {
    SavedPrompts::save(settings, prompts);
}

// --- tabs

void TextEditorModel::loadTabs() {
    ORMIL_ASSERT_MAIN_THREAD();
    const QStringList hiddenList = m_settings.stringArray(kHiddenKey).value_or(QStringList{});
    const QSet<QString> hidden(hiddenList.begin(), hiddenList.end());
    QList<EditorTab> joined;
    for (EditorTab tab : builtins()) {
        // Built-in tabs are kept out by tone, and each kept one takes its prompt from the store's
        // override.
        if (hidden.contains(*tab.tone)) continue;
        tab.prompt = Store::override(*tab.tone);
        joined << tab;
    }
    for (const SavedPrompt& p : loadSavedPrompts(m_settings)) {
        EditorTab tab;
        // A custom tab's key is the prefix plus its name, so two saved prompts with the same name
        // would share a key.
        tab.key = kCustomPrefix + p.name;
        tab.title = p.name;
        tab.prompt = p.prompt;
        tab.isCustom = true;
        tab.sameLanguage = p.sameLanguage;
        tab.dontChangeMeaning = p.dontChangeMeaning;
        joined << tab;
    }
    const QStringList order = m_settings.stringArray(kTabOrderKey).value_or(QStringList{});
    auto position = [&order](const EditorTab& tab) {
        const qsizetype i = order.indexOf(tab.key);
        // Keys missing from the saved order sort after all stored ones, and the stable sort keeps
        // them in join order: built-ins first, then custom tabs. With order [custom:A, concise],
        // custom A comes first, then concise, then the rest.
        return i < 0 ? LLONG_MAX : static_cast<long long>(i);
    };
    std::stable_sort(joined.begin(), joined.end(), [&](const EditorTab& a, const EditorTab& b) {
        return position(a) < position(b);
    });
    setTabs(joined);
}

void TextEditorModel::persistTabs() {
    ORMIL_ASSERT_MAIN_THREAD();
    QList<SavedPrompt> prompts;
    QStringList order;
    // The order covers every tab, built-in ones included, but only custom tabs are saved as
    // prompts; a missing prompt is saved as empty text.
    for (const EditorTab& tab : tabs()) {
        order << tab.key;
        if (!tab.isCustom) continue;
        prompts << SavedPrompt{tab.title, tab.prompt.value_or(QString()), tab.sameLanguage,
                               tab.dontChangeMeaning};
    }
    saveSavedPrompts(m_settings, prompts);
    m_settings.set(kTabOrderKey, QJsonArray::fromStringList(order));
}

void TextEditorModel::moveTab(const QString& key, const QString& target, bool after) {
    ORMIL_ASSERT_MAIN_THREAD();
    QList<EditorTab> list = tabs();
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const EditorTab& t) { return t.key == key; });
    // An unknown key or a move onto itself changes nothing.
    if (it == list.end() || key == target) return;
    const EditorTab moved = *it;
    list.erase(it);
    const auto at =
        std::find_if(list.begin(), list.end(), [&](const EditorTab& t) { return t.key == target; });
    if (at == list.end()) {
        // When the target is not found, the tab goes to the front and the order is not written.
        list.prepend(moved);
        setTabs(list);
        return;
    }
    // With tabs [a, b, c], moving c before a erases c to get [a, b], finds a at 0 and inserts
    // there: [c, a, b]. With after set it inserts at 1: [a, c, b].
    const qsizetype index = (at - list.begin()) + (after ? 1 : 0);
    list.insert(index, moved);
    setTabs(list);
    persistTabs();
}

void TextEditorModel::removeTab(const QString& keyOfTab) {
    // A copy: the key may belong to one of the rows this replaces.
    const QString key = keyOfTab;
    QList<EditorTab> list = tabs();
    // Settings are not written here; deleteTab and hideBuiltinTab persist afterwards.
    list.removeIf([&](const EditorTab& t) { return t.key == key; });
    setTabs(list);
    m_resultsCache.remove(key);
    if (activeKey() == key) {
        setActiveKey(std::nullopt);
        setResult({});
        setHasResult(false);
    }
}

void TextEditorModel::deleteTab(const QString& key) {
    ORMIL_ASSERT_MAIN_THREAD();
    removeTab(key);
    persistTabs();
}

void TextEditorModel::hideBuiltinTab(const EditorTab& tab) {
    ORMIL_ASSERT_MAIN_THREAD();
    // Tabs without a tone, such as custom ones, cannot be hidden this way.
    if (!tab.tone) return;
    // The tab is often one of this model's rows, which removeTab frees.
    const QString tone = *tab.tone;
    removeTab(tab.key);
    Store::hide(tone);
    persistTabs();
}

void TextEditorModel::restoreHiddenBuiltin(const QString& tone) {
    ORMIL_ASSERT_MAIN_THREAD();
    const QList<EditorTab>& rows = builtins();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const EditorTab& t) { return t.tone == tone; });
    // An unknown tone, or a tab that is already shown, leaves everything as it is.
    if (row == rows.end()) return;
    const QList<EditorTab>& current = tabs();
    if (std::any_of(current.begin(), current.end(),
                    [&](const EditorTab& t) { return t.key == row->key; }))
        return;
    EditorTab tab = *row;
    // The override is read before the store restores the tone. The tab is appended at the end
    // rather than at its old place.
    tab.prompt = Store::override(tone);
    Store::restore(tone);
    setTabs(current + QList<EditorTab>{tab});
    persistTabs();
}

std::optional<QString> TextEditorModel::upsertCustomTab(const std::optional<QString>& editingKey,
                                                        const QString& name, const QString& prompt,
                                                        bool sameLanguage, bool dontChangeMeaning) {
    ORMIL_ASSERT_MAIN_THREAD();
    const QString trimmedPrompt = prompt.trimmed();
    // The method returns a message to show on failure and nullopt on success.
    if (trimmedPrompt.isEmpty()) return QStringLiteral("Впишите промпт для таба");
    QString title = name.trimmed();
    if (title.isEmpty()) {
        // An empty name is taken from the prompt: a 25-grapheme prompt gives its first 20
        // graphemes followed by an ellipsis.
        title = Graphemes::count(trimmedPrompt) <= 20
                    ? trimmedPrompt
                    : Graphemes::left(trimmedPrompt, 20) + QChar(0x2026);
    }
    const QString folded = title.toLower();
    for (const EditorTab& tab : tabs()) {
        if (editingKey && tab.key == *editingKey) continue;
        // Names are compared case-insensitively, skipping the tab being edited, so renaming a tab
        // to a new case of its own name is allowed.
        if (tab.title.toLower() == folded)
            return QStringLiteral("Таб «") + title +
                   QStringLiteral("» уже есть — выберите другое имя");
    }
    EditorTab tab;
    // The key follows the title, so a rename gives the edited tab a new key.
    tab.key = kCustomPrefix + title;
    tab.title = title;
    tab.prompt = trimmedPrompt;
    tab.isCustom = true;
    tab.sameLanguage = sameLanguage;
    tab.dontChangeMeaning = dontChangeMeaning;

    QList<EditorTab> list = tabs();
    const auto existing =
        editingKey ? std::find_if(list.begin(), list.end(),
                                  [&](const EditorTab& t) { return t.key == *editingKey; })
                   : list.end();
    if (existing != list.end()) {
        // The old key's cached result and active state are dropped, because the tab is now known
        // by its new key.
        m_resultsCache.remove(*editingKey);
        if (activeKey() == *editingKey) setActiveKey(std::nullopt);
        *existing = tab;
    } else {
        // An editing key that matches no tab adds a new tab instead.
        list << tab;
    }
    setTabs(list);
    persistTabs();
    setStatus(QStringLiteral("Таб «") + title + QStringLiteral("» сохранён"));
    return std::nullopt;
}

QList<QPair<QString, QString>> TextEditorModel::hiddenBuiltinTitles() const {
    const QStringList hidden = m_settings.stringArray(kHiddenKey).value_or(QStringList{});
    QList<QPair<QString, QString>> out;
    for (const EditorTab& row : builtins())
        if (hidden.contains(*row.tone)) out << qMakePair(*row.tone, row.title);
    return out;
}

// --- source and results

void TextEditorModel::handOverSource(const QString& text) {
    ORMIL_ASSERT_MAIN_THREAD();
    // The flag keeps onSourceChanged from resetting while the text is set; the reset is done once
    // below, after the tabs are reloaded.
    suppressReset = true;
    setSource(text.trimmed());
    suppressReset = false;
    loadTabs();
    resetResults();
}

void TextEditorModel::onSourceChanged() {
    if (suppressReset) return;
    // Any edit after a run discards the results; before a run it costs nothing.
    if (!m_resultsCache.isEmpty() || activeKey()) resetResults();
}

void TextEditorModel::resetResults() {
    ORMIL_ASSERT_MAIN_THREAD();
    // Bumping the generation makes send() drop any answer to a request started before this reset.
    ++m_generation;
    m_resultsCache.clear();
    setActiveKey(std::nullopt);
    setResult({});
    setHasResult(false);
}

void TextEditorModel::stashActiveResultEdits() {
    ORMIL_ASSERT_MAIN_THREAD();
    // The shown result, with any edits made to it, is cached under the active tab so that
    // returning to that tab shows it again.
    if (activeKey() && hasResult()) m_resultsCache.insert(*activeKey(), result());
}

void TextEditorModel::appendToSource(const QString& text) {
    ORMIL_ASSERT_MAIN_THREAD();
    if (!source().trimmed().isEmpty())
        setSource(trimSpacesAndTabs(source()) + QStringLiteral("\n\n") + text.trimmed());
    else
        setSource(text.trimmed());
}

void TextEditorModel::send(const PostProcessRequest& request,
                           std::function<void(const PostProcessOutcome&)> apply) {
    QPointer<TextEditorModel> self(this);
    const quint64 generation = m_generation;
    m_c.postProcess(request, [self, generation, apply = std::move(apply)](PostProcessOutcome o) {
        // The QPointer makes an answer arriving after the model is destroyed do nothing.
        if (!self) return;
        // An answer for a source that has since been replaced or edited
        // only ends its request.
        if (generation != self->m_generation) {
            self->setBusy(false);
            return;
        }
        apply(o);
    });
}

void TextEditorModel::activateTab(const QString& key) {
    ORMIL_ASSERT_MAIN_THREAD();
    const QList<EditorTab>& list = tabs();
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const EditorTab& t) { return t.key == key; });
    if (it == list.end()) return;
    // The tab is copied because the tab list may be replaced while the request is running.
    const EditorTab tab = *it;
    QString text = source().trimmed();
    if (text.isEmpty()) {
        setStatus(QStringLiteral("Слева пусто — вставьте текст для обработки"));
        return;
    }
    stashActiveResultEdits();
    setActiveKey(key);
    // A cached result is shown without a new request and without touching the busy flag.
    if (m_resultsCache.contains(key)) {
        setResult(m_resultsCache.value(key));
        setHasResult(true);
        return;
    }
    // Long sources are cut to maxRequestCharacters graphemes before sending.
    text = Graphemes::left(text, maxRequestCharacters);
    setBusy(true);
    setStatus({});

    PostProcessRequest request;
    request.text = text;
    // The profanity filter follows the setting, except on the cultured tab.
    request.culturedFilter = m_settings.boolean(SettingsKeys::replaceProfanity) && key != "cultured";
    request.language = kLanguage;
    if (tab.isCustom) {
        request.toneStyle = QStringLiteral("none");
        request.customPrompt = tab.prompt;
        request.sameLanguage = tab.sameLanguage;
        request.dontChangeMeaning = tab.dontChangeMeaning;
    } else {
        // Custom tabs send their own prompt under the "none" style; built-in tabs send their tone
        // with the store's override prompt.
        request.toneStyle = tab.tone.value_or(QStringLiteral("neutral"));
        request.customPrompt = Store::override(request.toneStyle);
    }
    send(request, [this, key](const PostProcessOutcome& o) {
        if (o.text) {
            // The answer is always cached, but it is shown only if its tab is still the active
            // one.
            m_resultsCache.insert(key, *o.text);
            if (activeKey() == key) {
                setResult(*o.text);
                setHasResult(true);
            }
        } else {
            setStatus(QStringLiteral("Ошибка: ") + o.error);
        }
        setBusy(false);
    });
}

void TextEditorModel::runCustomPrompt(const QString& instruction) {
    ORMIL_ASSERT_MAIN_THREAD();
    // A non-blank result is processed again, so instructions can be chained; otherwise the trimmed
    // source is used.
    QString input = hasResult() && !result().trimmed().isEmpty() ? result() : source().trimmed();
    if (input.isEmpty()) {
        setStatus(QStringLiteral("Нечего обрабатывать — слева пусто"));
        return;
    }
    input = Graphemes::left(input, maxRequestCharacters);
    setBusy(true);
    setStatus({});
    // Clearing the active tab keeps this result from being cached under a tab when edits are
    // stashed. The result itself is not cached.
    setActiveKey(std::nullopt);

    PostProcessRequest request;
    request.text = input;
    request.toneStyle = QStringLiteral("none");
    request.customPrompt = instruction;
    request.culturedFilter = m_settings.boolean(SettingsKeys::replaceProfanity);
    request.language = kLanguage;
    send(request, [this](const PostProcessOutcome& o) {
        if (o.text) {
            setResult(*o.text);
            setHasResult(true);
            setStatus(QStringLiteral("Готово по вашему указанию"));
        } else {
            setStatus(QStringLiteral("Ошибка: ") + o.error);
        }
        setBusy(false);
    });
}

void TextEditorModel::loadHistory() {
    ORMIL_ASSERT_MAIN_THREAD();
    QList<QVariantMap> kept;
    // Records are kept only when their "text" is a string with something other than spaces and
    // tabs; a text of only line breaks is still kept.
    for (const QVariantMap& record : m_c.fetchHistory(30, 0)) {
        const QVariant text = record.value("text");
        if (text.typeId() != QMetaType::QString) continue;
        if (trimSpacesAndTabs(text.toString()).isEmpty()) continue;
        kept << record;
    }
    setHistoryItems(kept);
}

void TextEditorModel::copyResult(Pasteboard& pasteboard) {
    ORMIL_ASSERT_MAIN_THREAD();
    pasteboard.clearContents();
    pasteboard.setString(result());
    setStatus(QStringLiteral("Скопировано"));
}

void TextEditorModel::applyResult(const std::function<void(const QString&)>& apply) const {
    // A result that is empty or only whitespace is not passed to apply.
    if (result().trimmed().isEmpty()) return;
    apply(result());
}
