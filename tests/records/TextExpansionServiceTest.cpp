// The snippet list and its file: the JSON the account also speaks, the
// editing operations, and what happens to a file that cannot be read whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "records/RecordsTestSupport.h"
#include "records/TextExpansionService.h"

namespace {

// A well-formed item that is paired with each bad object, so a test can check that only the bad
// one is dropped. Its trigger "addr" is the one that should survive.
const char* kGoodItem = R"({"id":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0","trigger":"addr",
  "expanded_text":"1 Main St","match_both_layouts":false,"is_enabled":true})";

QString filePath(const QString& dirName) {
    // The service's file lies one folder below the fresh directory, under Ormil. A test that
    // writes no file here starts the service with nothing on disk.
    return recordstest::freshDir(dirName) + "/Ormil/text_expansions.json";
}

void writeFile(const QString& path, const QByteArray& data) {
    // The parent folders are created first, because filePath does not create the Ormil folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    testsupport::writeFile(path, data);
}

QJsonArray fileArray(const QString& path) {
    // A file that is not a JSON array parses to an empty QJsonArray here. Size checks on it then
    // fail cleanly.
    return QJsonDocument::fromJson(testsupport::readFile(path)).array();
}

}  // namespace

TEST(TextExpansionFile, RoundTripWritesSortedKeysUpperCaseIdsAndOmitsAbsentOptionals) {
    const QString path = filePath("roundtrip");
    TextExpansionService service(path);
    // A missing file is only logged and gives an empty list. It is not treated as a load failure.
    EXPECT_TRUE(testsupport::debugLogText().contains("[TextExpansion] No file at " + path +
                                                     ", starting with empty list"));
    service.addItem("sig", "Best regards,\nAnn", std::nullopt);
    // The third argument is the Windows text. Passing std::nullopt, as for "sig", keeps the
    // expanded_text_windows key out of the file.
    service.addItem("addr", "1 Main St", QString("1 Main St, Windows"));
    QList<TextExpansionItem> items = service.items();
    // items() hands back a copy. The edits take effect only when setItems receives it.
    items[0].description = "note";
    items[0].isEnabled = false;
    service.setItems(items);
    service.saveToFile();
    // The file is inspected only after finishFileWrites returns.
    service.finishFileWrites();

    const QByteArray raw = testsupport::readFile(path);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Only the owner read and write bits may be set on the saved file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QJsonArray array = QJsonDocument::fromJson(raw).array();
    ASSERT_EQ(array.size(), 2);
    const QJsonObject first = array[0].toObject();
    // The first item has a description but no Windows text, so exactly these six keys appear.
    // QJsonObject::keys is always sorted, so the byte-offset checks below are what test the order
    // in the file itself.
    EXPECT_EQ(first.keys(), QStringList({"description", "expanded_text", "id", "is_enabled",
                                         "match_both_layouts", "trigger"}));
    const QString id = first["id"].toString();
    EXPECT_EQ(id, id.toUpper());
    // 36 characters means 32 hex digits and four hyphens, with no braces.
    EXPECT_EQ(id.size(), 36);
    EXPECT_TRUE(array[1].toObject().contains("expanded_text_windows"));
    EXPECT_FALSE(array[1].toObject().contains("description"));
    // Keys appear in the file in sorted order.
    EXPECT_LT(raw.indexOf("\"description\""), raw.indexOf("\"expanded_text\""));
    EXPECT_LT(raw.indexOf("\"is_enabled\""), raw.indexOf("\"match_both_layouts\""));

    TextExpansionService reloaded(path);
    // The whole items are compared, so optional fields must come back with the same presence as
    // they were written.
    EXPECT_EQ(reloaded.items(), service.items());
    EXPECT_TRUE(testsupport::debugLogText().contains("[TextExpansion] Loaded 2 items from file"));
}

// writeIndentedList must give exactly the bytes that Qt's indented serialiser gives for
// listToJson. This is checked for an empty list, a single item, and a list with a repeated item.
TEST(TextExpansionFile, TheListIsWrittenItemByItemAsTheIndentedDocument) {
    TextExpansionItem plain;
    plain.id = QUuid("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}");
    plain.trigger = "sig";
    // Quotes, a backslash, a tab, a newline and non-ASCII letters exercise string escaping.
    plain.expandedText = "Best regards,\nAnn \"A\" \\ Привет\t!";
    TextExpansionItem full = plain;
    full.trigger = "addr";
    full.expandedTextWindows = "1 Main St\r\n";
    // The CRLF Windows text and the empty but present description cover optional keys that are set
    // to empty or unusual values.
    full.description = "";
    full.matchBothLayouts = false;
    const QList<QList<TextExpansionItem>> lists{{}, {plain}, {plain, full, plain}};
    for (const QList<TextExpansionItem>& list : lists) {
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        ASSERT_TRUE(TextExpansionItem::writeIndentedList(written, list));
        EXPECT_EQ(
            written.data(),
            QJsonDocument(TextExpansionItem::listToJson(list)).toJson(QJsonDocument::Indented))
            << list.size();
    }
}

TEST(TextExpansionFile, OptionalKeysMayBeNullOrAbsent) {
    const QString path = filePath("optionals");
    // A null value for an optional key is read as absent. An id in lower case is accepted.
    writeFile(path, R"([{"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","trigger":"a",
        "expanded_text":"b","expanded_text_windows":null,"match_both_layouts":true,
        "is_enabled":false}])");
    TextExpansionService service(path);
    ASSERT_EQ(service.items().size(), 1);
    const TextExpansionItem& item = service.items()[0];
    // idString gives the id upper-case and without braces, whatever case the file used.
    EXPECT_EQ(item.idString(), "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    EXPECT_FALSE(item.expandedTextWindows.has_value());
    EXPECT_FALSE(item.description.has_value());
    EXPECT_TRUE(item.matchBothLayouts);
    EXPECT_FALSE(item.isEnabled);
}

// A bad object costs only itself; the file as it was is kept aside before
// the first write replaces it.
TEST(TextExpansionFile, MalformedItemsAreSkippedAndTheFileKeptAside) {
    // Each case breaks one rule: a missing required key, an id that is not a bare hyphenated UUID,
    // a wrong JSON type, or an element that is not an object.
    const struct {
        const char* name;
        const char* object;
    } bad[] = {
        {"no is_enabled", R"({"id":"11111111-2222-3333-4444-555555555555","trigger":"x",
            "expanded_text":"y","match_both_layouts":true})"},
        {"malformed id", R"({"id":"nope","trigger":"x","expanded_text":"y",
            "match_both_layouts":true,"is_enabled":true})"},
        {"braced id", R"({"id":"{11111111-2222-3333-4444-555555555555}","trigger":"x",
            "expanded_text":"y","match_both_layouts":true,"is_enabled":true})"},
        {"number for a Boolean", R"({"id":"11111111-2222-3333-4444-555555555555",
            "trigger":"x","expanded_text":"y","match_both_layouts":1,"is_enabled":true})"},
        {"null trigger", R"({"id":"11111111-2222-3333-4444-555555555555","trigger":null,
            "expanded_text":"y","match_both_layouts":true,"is_enabled":true})"},
        {"number description", R"({"id":"11111111-2222-3333-4444-555555555555","trigger":"x",
            "expanded_text":"y","description":5,"match_both_layouts":true,"is_enabled":true})"},
        {"not an object", R"("text")"},
    };
    for (const auto& c : bad) {
        const QString path = filePath("bad-item");
        const QByteArray original = QByteArray("[") + c.object + "," + kGoodItem + "]";
        writeFile(path, original);
        // Loading drops the bad element and keeps the good one after it.
        TextExpansionService service(path);
        ASSERT_EQ(service.items().size(), 1) << c.name;
        EXPECT_EQ(service.items()[0].trigger, "addr") << c.name;
        // Loading alone writes nothing, so the copy aside is made by the first save.
        EXPECT_FALSE(QFile::exists(path + ".bad")) << "nothing written yet: " << c.name;
        service.addItem("new", "text", std::nullopt);
        service.finishFileWrites();
        // The .bad copy holds the original bytes, bad object included. The rewritten file holds
        // only the good item and the new one.
        EXPECT_EQ(testsupport::readFile(path + ".bad"), original) << c.name;
        EXPECT_EQ(fileArray(path).size(), 2) << c.name;
    }
    // The index is the element's position in the array, which is 0 because every bad object is
    // placed first. This message comes from the first case.
    EXPECT_TRUE(testsupport::debugLogText().contains("[TextExpansion] Skipped a malformed item 0: "
                                                     "\"is_enabled\" is not a Boolean"));
}

TEST(TextExpansionFile, AFileThatIsNoListIsKeptAsideBeforeTheFirstWrite) {
    // Text that is not JSON, and a valid object that is not an array, each fail the whole load.
    for (const QByteArray& contents : {QByteArray("{not json"), QByteArray(R"({"id":"x"})")}) {
        const QString path = filePath("bad-file");
        writeFile(path, contents);
        TextExpansionService service(path);
        EXPECT_TRUE(service.items().isEmpty());
        EXPECT_TRUE(testsupport::debugLogText().contains("[TextExpansion] Failed to load: "));
        service.addItem("a", "b", std::nullopt);
        service.finishFileWrites();
        EXPECT_EQ(testsupport::readFile(path + ".bad"), contents);
        // Only the first write copies: the .bad file keeps the user's data.
        service.addItem("c", "d", std::nullopt);
        service.finishFileWrites();
        EXPECT_EQ(testsupport::readFile(path + ".bad"), contents);
        // The rewritten file holds only the two added items. Nothing from the unreadable contents
        // is carried over.
        EXPECT_EQ(fileArray(path).size(), 2);
    }
}

TEST(TextExpansionFile, EditingOperations) {
    const QString path = filePath("edits");
    TextExpansionService service(path);
    service.addItem("a", "A", std::nullopt);
    service.addItem("b", "B", std::nullopt);
    service.addItem("c", "C", std::nullopt);
    const TextExpansionItem added = service.items()[1];
    // addItem defaults to matching both layouts, being enabled, and having no description.
    EXPECT_TRUE(added.matchBothLayouts);
    EXPECT_TRUE(added.isEnabled);
    EXPECT_FALSE(added.description.has_value());
    // The count in the log is the list size after the addition.
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[TextExpansion] Added item trigger=\"c\" (3 total)"));

    // update keeps description, layouts and the enabled flag
    QList<TextExpansionItem> items = service.items();
    items[1].description = "kept";
    items[1].matchBothLayouts = false;
    items[1].isEnabled = false;
    service.setItems(items);
    // updateItem finds the item by id and replaces only its trigger and both texts. The fields set
    // through setItems just before are kept.
    service.updateItem(added.id, "bb", "BB", QString("W"));
    const TextExpansionItem updated = service.items()[1];
    EXPECT_EQ(updated.trigger, "bb");
    EXPECT_EQ(updated.expandedText, "BB");
    EXPECT_EQ(updated.expandedTextWindows, QString("W"));
    EXPECT_EQ(updated.description, QString("kept"));
    EXPECT_FALSE(updated.matchBothLayouts);
    EXPECT_FALSE(updated.isEnabled);
    service.finishFileWrites();
    // A fresh service on the same path reads back the update exactly.
    EXPECT_EQ(TextExpansionService(path).items(), service.items());

    // an unknown id: update neither saves nor logs; delete does both
    QFile::remove(path);
    const QUuid unknown = QUuid::createUuid();
    service.updateItem(unknown, "x", "y", std::nullopt);
    service.finishFileWrites();
    // An update for an id that is not in the list writes no file.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(testsupport::debugLogText().contains("Updated item id=" +
                                                      TextExpansionItem::idString(unknown)));
    service.deleteItem(unknown);
    service.finishFileWrites();
    // deleteItem saves even when no id matched, and all three items stay.
    EXPECT_EQ(fileArray(path).size(), 3);
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[TextExpansion] Deleted item id=" + TextExpansionItem::idString(unknown) +
        " (3 remaining)"));

    // Deleting by id keeps the remaining items in their order.
    service.deleteItem(added.id);
    QStringList triggers;
    for (const auto& i : service.items()) triggers << i.trigger;
    EXPECT_EQ(triggers, QStringList({"a", "c"}));

    QList<TextExpansionItem> replacement{service.items()[1]};
    // replaceAll stores the given list as it stands, and the reload below shows that it was saved.
    service.replaceAll(replacement);
    service.finishFileWrites();
    EXPECT_EQ(TextExpansionService(path).items(), replacement);
    EXPECT_TRUE(testsupport::debugLogText().contains(
        "[TextExpansion] Replaced all items (1 total)"));
}

TEST(TextExpansionFile, ASaveThatFailsKeepsTheListInMemory) {
    const QString dir = recordstest::freshDir("unwritable");
    // The file's folder is a plain file: nothing can be written below it.
    testsupport::writeFile(dir + "/Ormil", "x");
    // The service is built on a path whose parent is the plain file written above.
    TextExpansionService service(dir + "/Ormil/text_expansions.json");
    service.addItem("a", "b", std::nullopt);
    service.finishFileWrites();
    // The failed save only logs. The item added before it is still in memory.
    EXPECT_EQ(service.items().size(), 1);
    EXPECT_TRUE(testsupport::debugLogText().contains("[TextExpansion] Failed to save: "));
}
