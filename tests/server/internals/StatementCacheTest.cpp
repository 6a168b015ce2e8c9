// Statements are prepared once and kept by the database: a kept statement must answer exactly
// what a freshly prepared one would, whatever ran before it.
#include "TempFolder.h"

#include "db/Database.h"
#include "db/SqlError.h"
#include "db/Transaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class StatementCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
        for (std::int64_t id = 1; id <= 3; ++id)
            db.execute("INSERT INTO notes (id, body) VALUES (?, ?)", {id, "note " + std::to_string(id)});
    }

    std::vector<SqlRow> byId(std::int64_t id) {
        return db.query("SELECT body FROM notes WHERE id = ?", {id});
    }

    TempFolder folder;
    std::string path = (folder.path() / "panelwise.db").string();
    Database db{path};
};

TEST_F(StatementCacheTest, AKeptStatementTakesEachCallsOwnParameters) {
    for (std::int64_t id : {1, 3, 2, 1}) {
        const auto rows = byId(id);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(textOf(rows[0][0]), "note " + std::to_string(id));
    }
    // Fewer parameters than the last call: the earlier binding must not linger.
    EXPECT_EQ(db.query("SELECT ?1 IS NULL", {}).at(0).at(0), SqlValue(std::int64_t{1}));
    EXPECT_EQ(db.query("SELECT ?1 IS NULL", {std::int64_t{5}}).at(0).at(0), SqlValue(std::int64_t{0}));
    EXPECT_EQ(db.query("SELECT ?1 IS NULL", {}).at(0).at(0), SqlValue(std::int64_t{1}));
}

TEST_F(StatementCacheTest, AStatementThatFailedRunsAgain) {
    const std::string insert = "INSERT INTO notes (id, body) VALUES (?, ?)";
    EXPECT_THROW(db.execute(insert, {std::int64_t{1}, std::string("again")}), SqlError);
    EXPECT_EQ(db.execute(insert, {std::int64_t{4}, std::string("note 4")}), 1);
    EXPECT_EQ(textOf(byId(4).at(0).at(0)), "note 4");
}

TEST_F(StatementCacheTest, MoreTextsThanTheCacheHoldsAllAnswer) {
    for (std::size_t round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < Database::kCachedStatements * 2; ++i)
            ASSERT_EQ(db.query("SELECT " + std::to_string(i) + " + COUNT(*) FROM notes").at(0).at(0),
                      SqlValue(static_cast<std::int64_t>(i + 3)));
    EXPECT_EQ(byId(2).size(), 1u);
}

TEST_F(StatementCacheTest, AKeptStatementSeesALaterSchema) {
    EXPECT_EQ(db.query("SELECT * FROM notes WHERE id = 1").at(0).size(), 2u);
    db.exec("ALTER TABLE notes ADD COLUMN tag TEXT DEFAULT 'new'");
    const auto rows = db.query("SELECT * FROM notes WHERE id = 1");
    ASSERT_EQ(rows.at(0).size(), 3u);
    EXPECT_EQ(textOf(rows[0][2]), "new");
}

TEST_F(StatementCacheTest, AKeptStatementHoldsNoReadTransaction) {
    // A statement left open would pin its snapshot: another connection's checkpoint could then
    // not finish, and the write-ahead log would grow without end.
    for (std::int64_t id : {1, 2})
        byId(id);
    db.execute("INSERT INTO notes (id, body) VALUES (9, 'note 9')");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // A connection checkpoints the log only once it has read the database.
    ASSERT_EQ(sqlite3_exec(other, "SELECT COUNT(*) FROM notes", nullptr, nullptr, nullptr), SQLITE_OK);
    int logFrames = -1;
    int checkpointed = -1;
    const int rc =
        sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &checkpointed);
    sqlite3_close(other);
    EXPECT_EQ(rc, SQLITE_OK) << "a reader still holds the log";
    EXPECT_EQ(logFrames, 0);
}

} // namespace
