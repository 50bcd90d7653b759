#include "orrin_file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(FileSystem, CurrentDirectoryAgreesWithPwd)
{
    FILE* pipe = popen("pwd -P", "r");
    if (pipe == nullptr)
        GTEST_SKIP() << "no shell";
    char line[4200] = {};
    bool got = fgets(line, sizeof(line), pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(got);
    std::string expected(line);
    if (!expected.empty() && expected.back() == '\n')
        expected.pop_back();
    orrin::String cwd = orrin::FileSystem::getCurrentDirectory();
    EXPECT_EQ(std::string(cwd.c_str(), cwd.length()), expected);
}

} // namespace
