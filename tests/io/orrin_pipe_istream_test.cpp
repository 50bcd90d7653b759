#include "orrin_pipe_istream.h"
#include "orrin_pipe_ostream.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using orrin::PipeHandle;

// Tests reading from the read end of a pipe: readable reports waiting bytes, a read returns what
// is there, and the end is seen only after the writer closes and a read returns zero. skip passes
// over at most one buffer per call while skipFully repeats until its count is met, and a writer
// thread keeps its own copy of the write end.
TEST(PipeIstream, ReadsToTheEndAndStaysEnded)
{
    auto ends = PipeHandle::createPipe();
    orrin::PipeIstream in(ends.first);
    EXPECT_FALSE(in.readable());
    // Once bytes wait in the pipe, readable turns true.
    ends.second.write(reinterpret_cast<const uint8_t*>("abc"), 3);
    EXPECT_TRUE(in.readable());
    uint8_t buf[8];
    EXPECT_EQ(in.read(buf, 0), 0u);
    // A zero-length read does not mark the end.
    EXPECT_FALSE(in.isEnd());
    EXPECT_EQ(in.read(buf, 8), 3u);
    ends.second.close();
    // After the writer closed, a zero read marks the end, and later skips also return 0.
    EXPECT_EQ(in.read(buf, 8), 0u);
    EXPECT_TRUE(in.isEnd());
    EXPECT_EQ(in.skip(8), 0u);
    // The handle stays connected after the end was read.
    EXPECT_TRUE(in.getPipeHandle().isConnected());
}

TEST(PipeIstream, SkipPassesOverOneBufferPerCall)
{
    auto ends = PipeHandle::createPipe();
    std::thread writer([w = ends.second]() mutable {
        std::string data(10000, 's');
        data += "E";
        w.write(reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size()));
        w.close();
    });
    // Drop this share without closing: the writer thread's copy owns the end.
    ends.second = PipeHandle();
    orrin::PipeIstream in(ends.first);
    uint32_t first = in.skip(10000);
    EXPECT_GT(first, 0u);
    // One skip passes over at most 4096 bytes here.
    EXPECT_LE(first, 4096u);
    EXPECT_EQ(in.skipFully(10000 - first), 10000 - first);
    // Once all 10000 's' bytes have been skipped, the marker 'E' comes next.
    EXPECT_EQ(in.readUint8(), 'E');
    writer.join();
    uint8_t b;
    EXPECT_EQ(in.read(&b, 1), 0u);
    EXPECT_TRUE(in.isEnd());
}

} // namespace
