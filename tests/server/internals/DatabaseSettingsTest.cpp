// The settings every connection of the server opens with: they decide what an acknowledged write
// survives.
#include "TempFolder.h"

#include "db/Database.h"

#include <gtest/gtest.h>

TEST(DatabaseSettingsTest, EveryConnectionIsDurableAndChecksItsKeys) {
    TempFolder folder;
    const std::string path = (folder.path() / "panelwise.db").string();
    struct Case {
        const char* pragma;
        SqlValue expected;
    };
    // synchronous 2 is FULL: a commit is on the disk before the write is acknowledged, so it
    // survives a power loss and not only a crash of the process.
    const Case cases[] = {
        {"journal_mode", std::string("wal")},
        {"synchronous", std::int64_t{2}},
        {"foreign_keys", std::int64_t{1}},
    };
    // The first connection creates the file; the second opens it as a restarted server would.
    for (int opening = 0; opening < 2; ++opening) {
        Database db(path);
        for (const Case& c : cases)
            EXPECT_EQ(db.query(std::string("PRAGMA ") + c.pragma).front().front(), c.expected)
                << c.pragma << " on opening " << opening;
    }
}
