/*
 * Checks that OrderlyMap iterates in insertion order while lookups go through an index. It also
 * checks that copies, including the orderly_map payload, look up their own entries after changes.
 */
#include "orrin_orderly_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the keys in iteration order.
std::vector<std::string> keysOf(const orrin::OrderlyMap<std::string, int>& map)
{
    std::vector<std::string> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

TEST(OrderlyMap, IterationFollowsInsertionOrderAndLookupUsesTheIndex)
{
    orrin::OrderlyMap<std::string, int> map;
    map.put("zeta", 1);
    map.put("alpha", 2);
    map.put("mid", 3);
    map.put("zeta", 4); // keeps its place
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    ASSERT_NE(map.get("zeta"), nullptr);
    EXPECT_EQ(*map.get("zeta"), 4);
    // erase returns how many entries it removed: 1 the first time, then 0 once the key is gone.
    EXPECT_EQ(map.erase("alpha"), 1u);
    EXPECT_EQ(map.erase("alpha"), 0u);
    // operator[] on a new key appends it at the end.
    map["new"] = 5;
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"zeta", "mid", "new"}));
}

TEST(OrderlyMap, ACopyLooksUpItsOwnEntries)
{
    orrin::OrderlyMap<std::string, int> map;
    map.put("a", 1);
    map.put("b", 2);
    orrin::OrderlyMap<std::string, int> copy = map;
    copy.put("a", 10);
    copy.erase("b");
    copy.put("c", 3);
    // Changes to the copy leave the source's values and order untouched.
    EXPECT_EQ(*map.get("a"), 1);
    EXPECT_EQ(*map.get("b"), 2);
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*copy.get("a"), 10);
    EXPECT_EQ(keysOf(copy), (std::vector<std::string>{"a", "c"}));

    // A second-generation copy of the payload rebuilds its index too.
    orrin::orderly_map<std::string, int> payload = copy.getPayload();
    payload.erase("a");
    EXPECT_EQ(payload.size(), 1u);
    EXPECT_EQ(copy.size(), 2u);
    // After erasing in the payload, find must not still locate the removed key.
    EXPECT_TRUE(payload.find("a") == payload.end());
}

} // namespace
