/*
 * Walks a ManualSurrender flag through its transitions. Every call returns the state it left: 0
 * for running, 1 for surrendered, 2 for finished, as the inline comments imply. Both surrendered
 * and finished report isSurrendered.
 */
#include "orrin_manual_surrender.h"

#include <gtest/gtest.h>

namespace {

TEST(ManualSurrender, TransitionsReturnThePreviousState)
{
    orrin::ManualSurrender flag;
    EXPECT_FALSE(flag.isSurrendered());
    EXPECT_EQ(flag.reopen(), 0); // running stays running
    EXPECT_FALSE(flag.isSurrendered());
    EXPECT_EQ(flag.surrender(), 0);
    EXPECT_TRUE(flag.isSurrendered());
    EXPECT_EQ(flag.finish(), 1); // a surrendered flag stays surrendered
    EXPECT_EQ(flag.reset(), 1);
    EXPECT_EQ(flag.finish(), 0);
    EXPECT_TRUE(flag.isSurrendered());
    EXPECT_EQ(flag.surrender(), 2); // finished turns into surrendered
    EXPECT_EQ(flag.reset(), 1);
    EXPECT_EQ(flag.finish(), 0);
    EXPECT_EQ(flag.reopen(), 2);
    EXPECT_FALSE(flag.isSurrendered());
}

} // namespace
