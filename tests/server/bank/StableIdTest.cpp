#include "bank/StableId.h"

#include <gtest/gtest.h>

#include <regex>

namespace panelwise::bank {
namespace {

TEST(StableIdTest, IsAUuidWithVersionAndVariant) {
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (const char* code : {"ST3-CLN-01", "", "a", "SC-VIS-12"}) {
        EXPECT_TRUE(std::regex_match(stableId("question", code), uuid)) << stableId("question", code);
    }
}

TEST(StableIdTest, DependsOnKindAndNameOnly) {
    EXPECT_EQ(stableId("question", "ST3-CLN-01"), stableId("question", "ST3-CLN-01"));
    EXPECT_NE(stableId("question", "ST3-CLN-01"), stableId("question", "ST3-CLN-02"));
    EXPECT_NE(stableId("question", "st3"), stableId("category", "st3"));
}

TEST(StableIdTest, NeverChangesForTheSameName) {
    // Stored ids of candidates' history depend on this value staying the same across releases.
    EXPECT_EQ(stableId("question", "ST3-CLN-01"), "144aeb2a-d0f2-82af-9469-473c1665dacc");
}

} // namespace
} // namespace panelwise::bank
