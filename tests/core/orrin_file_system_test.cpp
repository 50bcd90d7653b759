/*
 * Checks that FileSystem::getCurrentDirectory matches the first line of "pwd -P", the working
 * directory with symbolic links resolved, and stops when no pwd command exists.
 */
#include "orrin_file_system.h"

#include "outside_tool.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FileSystem, CurrentDirectoryAgreesWithPwd)
{
    if (!outside_tool::haveCommand("pwd"))
        MISSING_PREREQUISITE() << "no shell";
    std::vector<std::string> lines = outside_tool::splitLines(outside_tool::run("pwd -P", std::string()));
    ASSERT_FALSE(lines.empty());
    const std::string& expected = lines[0];
    orrin::String cwd = orrin::FileSystem::getCurrentDirectory();
    EXPECT_EQ(std::string(cwd.c_str(), cwd.length()), expected);
}

} // namespace
