/*
 * Checks how EnvironmentVariables reads environ. Each entry splits at its first '=', an entry
 * without '=' gets an empty value, a repeated name keeps its later value, and results come out in
 * name order. ScopedEnviron swaps the process-wide environ pointer and puts the saved one back
 * when the scope ends.
 */
#include "orrin_environment_variables.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Puts a hand-made environment in place for the length of a scope.
class ScopedEnviron {
public:
    // The list handed in must stay alive and end with nullptr for as long as it is in place.
    explicit ScopedEnviron(char** entries) : saved(environ) { environ = entries; }
    ~ScopedEnviron() { environ = saved; }

private:
    char** saved;
};

TEST(EnvironmentVariables, EntriesSplitAtTheFirstEquals)
{
    // Writable char buffers are used because environ holds char*, not const char*.
    char entries[][32] = {"PLAIN=value", "EQ=a=b=c", "NOEQUALS", "",
                          "=nameless",   "EMPTY=",   "DUP=first", "DUP=second"};
    char* list[] = {entries[0], entries[1], entries[2], entries[3], entries[4],
                    entries[5], entries[6], entries[7], nullptr};
    orrin::StringParams got;
    {
        ScopedEnviron scope(list);
        got = orrin::EnvironmentVariables().getVariables();
    }
    struct Expected {
        const char* name;
        const char* value;
    } expected[] = {{"", "nameless"}, {"DUP", "second"},  {"EMPTY", ""},
                    {"EQ", "a=b=c"},  {"NOEQUALS", ""}, {"PLAIN", "value"}};
    // Eight entries yield six results: DUP keeps "second". The empty entry and "=nameless" both
    // have an empty name, and the one result left for that name holds "nameless", sorted first.
    ASSERT_EQ(got.size(), sizeof expected / sizeof expected[0]);
    auto it = got.begin();
    for (const Expected& e : expected) {
        EXPECT_EQ(it->first, e.name);
        EXPECT_EQ(it->second, e.value) << e.name;
        ++it;
    }
}

TEST(EnvironmentVariables, EmptyEnvironment)
{
    char* list[] = {nullptr};
    ScopedEnviron scope(list);
    EXPECT_TRUE(orrin::EnvironmentVariables().getVariables().empty());
}

} // namespace
