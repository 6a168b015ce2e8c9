/*
 * Tests the secure store in fallback mode, where it is not keychain backed and keeps values in a
 * file inside a given folder. In that mode only two keys, matched exactly, are accepted. Any other
 * key makes write, read and remove throw SecureStoreError without creating the file. A damaged
 * file reads as empty and is replaced by the next write, and on Unix the file and its folder are
 * owner-only. The fixture's folder does not exist beforehand, so the store's first write must
 * create it.
 */
#include "host/plugins/FallbackSecureFile.h"
#include "host/plugins/QtKeychainSecureStore.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// The two keys the fallback file accepts. The refused near_miss and other_case keys differ only by
// a trailing space or by letter case.
const QString kInstallationId = QStringLiteral("panelwise.installation_id");
const QString kWithdrawals = QStringLiteral("panelwise.unsaved_withdrawals");

class FallbackStore : public ::testing::Test {
  protected:
    QTemporaryDir root;
    // Not created by the fixture; the store must make it on the first write, and writeRaw makes it
    // itself.
    QString folder = root.filePath(QStringLiteral("data/local-store"));
    // false selects the fallback file over the keychain. folder is initialised first because it is
    // declared first.
    host::QtKeychainSecureStore store{false, folder};

    // The file name comes from FallbackSecureFile, so these tests follow whatever name it uses
    // inside the folder.
    QString filePath() const { return host::FallbackSecureFile(folder).filePath(); }

    // Writes bytes straight into the store's file, bypassing the store, to give it a damaged file
    // to read.
    void writeRaw(const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(FallbackStore, IsNotKeychainBacked) {
    EXPECT_FALSE(store.isKeychainBacked());
}

TEST_F(FallbackStore, KeepsTheValuesThatAreNotSecrets) {
    const QString id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const QString queue = QStringLiteral("[{\"kind\":\"recording\"}]");
    test::await(store.write(kInstallationId, id));
    test::await(store.write(kWithdrawals, queue));

    EXPECT_EQ(test::await(store.read(kInstallationId)), id);
    EXPECT_EQ(test::await(store.read(kWithdrawals)), queue);

    // Another store over the same folder (the next launch) sees them too.
    host::QtKeychainSecureStore nextLaunch(false, folder);
    EXPECT_EQ(test::await(nextLaunch.read(kInstallationId)), id);
}

TEST_F(FallbackStore, ReadsNothingBeforeAWriteAndAfterARemove) {
    EXPECT_EQ(test::await(store.read(kInstallationId)), std::nullopt);
    test::await(store.remove(kInstallationId)); // removing what is not there is harmless
    test::await(store.write(kInstallationId, QStringLiteral("x")));
    test::await(store.write(kWithdrawals, QStringLiteral("[]")));
    test::await(store.remove(kInstallationId));
    EXPECT_EQ(test::await(store.read(kInstallationId)), std::nullopt);
    EXPECT_EQ(test::await(store.read(kWithdrawals)), QStringLiteral("[]"));
}

#ifdef Q_OS_UNIX
// Masks off the file-type bits but keeps the permission, set-id and sticky bits, so 0600 and 0700
// compare exactly.
unsigned modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 07777;
}

TEST_F(FallbackStore, IsReadableByTheOwnerOnly) {
    test::await(store.write(kInstallationId, QStringLiteral("x")));
    // A first write creates the file owner read/write only, and its folder owner-only.
    EXPECT_EQ(modeOf(filePath()), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    // Rewriting keeps the file closed to others.
    test::await(store.write(kWithdrawals, QStringLiteral("[]")));
    EXPECT_EQ(modeOf(filePath()), 0600u);
}
#endif

struct RefusedKey {
    const char* name;
    QString key;
};

class FallbackRefusal : public FallbackStore, public ::testing::WithParamInterface<RefusedKey> {};

// Every call with a refused key must throw, and none may leave the store's file behind, not even
// an empty one.
TEST_P(FallbackRefusal, RefusesSecretsWithoutWritingThem) {
    const QString key = GetParam().key;
    EXPECT_THROW(test::await(store.write(key, QStringLiteral("refresh-token-value"))),
                 platform::SecureStoreError);
    EXPECT_THROW(test::await(store.read(key)), platform::SecureStoreError);
    EXPECT_THROW(test::await(store.remove(key)), platform::SecureStoreError);
    EXPECT_FALSE(QFile::exists(filePath()));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FallbackRefusal,
    ::testing::Values(RefusedKey{"session", QStringLiteral("panelwise.session")},
                      RefusedKey{"supabase_session", QStringLiteral("sb-127-auth-token")},
                      RefusedKey{"empty", QString()},
                      RefusedKey{"near_miss", QStringLiteral("panelwise.installation_id ")},
                      RefusedKey{"other_case", QStringLiteral("PANELWISE.INSTALLATION_ID")}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamagedFile {
    const char* name;
    QByteArray bytes;
};

class FallbackDamage : public FallbackStore, public ::testing::WithParamInterface<DamagedFile> {};

// A file that does not parse, or whose entry for the key is not a string, reads as missing instead
// of throwing. The next write then replaces it with a readable file.
TEST_P(FallbackDamage, ReadsAsEmptyAndIsReplacedByTheNextWrite) {
    writeRaw(GetParam().bytes);
    EXPECT_EQ(test::await(store.read(kInstallationId)), std::nullopt);
    test::await(store.write(kInstallationId, QStringLiteral("fresh")));
    EXPECT_EQ(test::await(store.read(kInstallationId)), QStringLiteral("fresh"));
}

// number_value shows that a non-string value counts as damage just as truncated JSON does. huge is
// 2 MiB of spaces, which must also read as missing.
INSTANTIATE_TEST_SUITE_P(
    Files, FallbackDamage,
    ::testing::Values(DamagedFile{"garbage", QByteArray("\x00\xff{not json", 11)},
                      DamagedFile{"truncated", QByteArray("{\"panelwise.installation_id\":\"ab")},
                      DamagedFile{"array", QByteArray("[\"panelwise.installation_id\"]")},
                      DamagedFile{"number_value", QByteArray("{\"panelwise.installation_id\":12}")},
                      DamagedFile{"empty", QByteArray()},
                      DamagedFile{"huge", QByteArray(2 * 1024 * 1024, ' ')}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain file sits where the store's parent folder should be, so creating the folder fails, and
// write must report that as SecureStoreError.
TEST(FallbackFolderProblem, WriteFailsWithSecureStoreError) {
    QTemporaryDir root;
    // A file where the folder should be.
    const QString blocked = root.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    host::QtKeychainSecureStore store(false, blocked + QStringLiteral("/store"));
    EXPECT_THROW(test::await(store.write(kInstallationId, QStringLiteral("x"))), platform::SecureStoreError);
}

TEST(KeychainStore, ReportsKeychainBackingAsDecided) {
    QTemporaryDir root;
    // Constructed with keychain backing, but the test makes no keychain call; it only checks the
    // flag and the fixed service name.
    const host::QtKeychainSecureStore store(true, root.path());
    EXPECT_TRUE(store.isKeychainBacked());
    EXPECT_EQ(host::QtKeychainSecureStore::serviceName(), QStringLiteral("Panelwise"));
}

// Only the last path part is checked; the data folder above it belongs to the user running the
// tests.
TEST(KeychainStore, DefaultFallbackFolderIsInTheUsersDataFolder) {
    EXPECT_TRUE(
        host::QtKeychainSecureStore::defaultFallbackFolder().endsWith(QStringLiteral("/local-store")));
}

} // namespace
