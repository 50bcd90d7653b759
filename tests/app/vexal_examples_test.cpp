// Every bundled example script runs as it stands and writes well-formed
// frames.
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

using namespace vexaltest;

namespace {

TEST(VexalExamples, EveryExampleRunsCleanly)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    const std::string examples = std::string(VEXAL_SOURCE_DIR) + "/examples";
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".json")
            continue;
        ++count;
        ScratchDir dir;
        RunResult run = runVexal(dir, {"--in.file", entry.path().string(), "--out.file", dir.file("o.pcap")});
        EXPECT_EQ(0, run.status) << entry.path() << ": " << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("ERROR")) << entry.path();
        EXPECT_FALSE(tsharkFields(dir, dir.file("o.pcap"), {"frame.number"}).empty()) << entry.path();
        EXPECT_TRUE(tsharkProblems(dir, dir.file("o.pcap")).empty()) << entry.path();
    }
    EXPECT_GE(count, 1u);
}

} // namespace
