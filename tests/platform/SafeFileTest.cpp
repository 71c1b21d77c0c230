/*
 * Tests SafeFile::replace and SafeFile::removeLeftovers against real files under the test root.
 * replace must swap in the whole new content at the asked mode, write through a link to its
 * target, fail with an error naming the path, and keep the old file whole on a full disk.
 * removeLeftovers must delete only plain files with the exact temporary-name shape, found beside
 * the content a link points to, and return how many it removed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/SafeFile.h"
#include "support/PrivateMounts.h"
#include "support/TestSupport.h"

namespace {

// Keeps the special bits as well as the permission bits; a failed stat gives 0, which matches none
// of the modes tested.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Hidden and system entries are listed too, so a dot-named temporary left by replace would show up
// here.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

TEST(SafeFile, ReplacesTheWholeFileAtItsModeAndLeavesNothingBeside) {
    const QString folder = testsupport::root() + "/files";
    QDir().mkpath(folder);
    const QString path = folder + "/entry";
    for (const mode_t mode : {mode_t(0600), mode_t(0644), mode_t(0700)}) {
        SCOPED_TRACE(mode);
        // The old content is longer than "new", so any tail bytes left behind would make the read
        // below fail.
        testsupport::writeFile(path, "old content, longer than the new");
        QString error;
        ASSERT_TRUE(SafeFile::replace(path, "new", mode, &error)) << error.toStdString();
        EXPECT_EQ(testsupport::readFile(path), "new");
        EXPECT_EQ(modeOf(path), mode);
        // Only "entry" in the folder shows that no temporary file was left beside it.
        EXPECT_EQ(filesIn(folder), QStringList{"entry"});
    }
    // A link the user keeps in the folder stays a link to the new content.
    const QString target = folder + "/real";
    testsupport::writeFile(target, "old");
    ASSERT_TRUE(QFile::link(target, folder + "/link"));
    ASSERT_TRUE(SafeFile::replace(folder + "/link", "through the link"));
    EXPECT_TRUE(QFileInfo(folder + "/link").isSymLink());
    EXPECT_EQ(testsupport::readFile(target), "through the link");

    QString error;
    // The parent folder does not exist, so replace must fail, and its error must name the path.
    EXPECT_FALSE(SafeFile::replace(folder + "/missing/entry", "x", 0600, &error));
    EXPECT_TRUE(error.contains("missing/entry")) << error.toStdString();
}

// What a write killed before its rename leaves: ".NAME.ormil-write-" and
// the six letters or digits of the temporary name, beside the file's content
// (the end of a link). Only those go, and only plain files: other names (a
// user's own ".settings.json.backup"), folders and links stay.
TEST(SafeFile, RemovesTheLeftoversOfAKilledWriteAndNothingElse) {
    const QString folder = testsupport::root() + "/files";
    const QString elsewhere = testsupport::root() + "/real";
    QDir().mkpath(folder);
    QDir().mkpath(elsewhere);
    testsupport::writeFile(elsewhere + "/settings.json", "{}");
    // The folder holds only a link, so leftovers are looked for in "real", beside the link's
    // target.
    ASSERT_TRUE(QFile::link(elsewhere + "/settings.json", folder + "/settings.json"));
    const struct {
        const char* name;
        bool removed;
    } names[] = {
        {".settings.json.ormil-write-Ab12Cd", true},
        {".settings.json.ormil-write-zzzzzz", true},
        {".settings.json.ormil-write-Ab12C", false},
        {".settings.json.ormil-write-Ab12Cd7", false},
        {".settings.json.ormil-write-Ab-2Cd", false},
        {"settings.json.ormil-write-Ab12Cd", false},
        {".settings.jsonormil-write-Ab12Cd", false},
        {".other.json.ormil-write-Ab12Cd", false},
        {".settings.json.backup", false},
        {".settings.json.Ab12Cd", false},
        {".settings.json.bad", false},
    };
    for (const auto& n : names) {
        // Each name exists in both folders: the copies in "folder" must survive because they are
        // not beside the content.
        testsupport::writeFile(elsewhere + "/" + n.name, "a copy");
        testsupport::writeFile(folder + "/" + n.name, "not beside the content");
    }
    QDir().mkpath(elsewhere + "/.settings.json.ormil-write-Dir123");
    // This link has a leftover-shaped name but is not a plain file, so it must stay.
    ASSERT_TRUE(QFile::link(folder + "/.settings.json.ormil-write-Ab12Cd",
                            elsewhere + "/.settings.json.ormil-write-Lnk123"));

    // Only two names match: Ab12C has five characters, Ab12Cd7 has seven, and Ab-2Cd contains a
    // dash.
    EXPECT_EQ(SafeFile::removeLeftovers(folder + "/settings.json"), 2);
    for (const auto& n : names) {
        EXPECT_EQ(QFileInfo::exists(elsewhere + "/" + n.name), !n.removed) << n.name;
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + n.name)) << n.name;
    }
    EXPECT_TRUE(QFileInfo(elsewhere + "/.settings.json.ormil-write-Dir123").isDir());
    EXPECT_TRUE(QFileInfo(elsewhere + "/.settings.json.ormil-write-Lnk123").isSymLink());
    EXPECT_EQ(testsupport::readFile(elsewhere + "/settings.json"), "{}");
    // An empty path removes nothing and returns 0.
    EXPECT_EQ(SafeFile::removeLeftovers(QString()), 0);
}

TEST(SafeFile, OnAFullDiskTheOldFileStaysWhole) {
    // Outside a private mount namespace the test returns at once and passes, because it has to
    // mount a tmpfs.
    if (!testsupport::inPrivateMountNamespace()) return;
    const QString folder = testsupport::root() + "/small";
    ASSERT_TRUE(testsupport::mountTmpfs(folder, 64 * 1024));
    const QString path = folder + "/settings.json";
    const QByteArray old(3000, 'o');
    ASSERT_TRUE(SafeFile::replace(path, old));
    const QString filler = testsupport::fillDisk(folder);
    // Too big for what is left, or for the one block a new file needs.
    for (const QByteArray& data : {QByteArray(20000, 'n'), QByteArray("{}")}) {
        QString error;
        EXPECT_FALSE(SafeFile::replace(path, data, 0600, &error));
        EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
        EXPECT_EQ(testsupport::readFile(path), old);
        // A failed write must also leave no temporary file behind.
        EXPECT_EQ(filesIn(folder), (QStringList{"filler", "settings.json"}));
    }
    QFile::remove(filler);
    // Once the filler is gone, the same replace succeeds.
    EXPECT_TRUE(SafeFile::replace(path, "{}"));
    EXPECT_EQ(testsupport::readFile(path), "{}");
}
