/*
 * Tests writing to the write end of a pipe. close disconnects the handle, a write after the reader
 * closed raises orrin::exception and closes the output side, and destroying a stream after its
 * peer went throws nothing. A forked cat echoes 300000 bytes back unchanged while a writer thread
 * and the main thread run both directions at once.
 */
#include "orrin_exception.h"
#include "orrin_pipe_istream.h"
#include "orrin_pipe_ostream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using orrin::PipeHandle;

TEST(PipeOstream, WritesFlushesAndClosesThePipe)
{
    auto ends = PipeHandle::createPipe();
    orrin::PipeOstream out(ends.second);
    out.writef("%s=%d", "n", 5);
    out.flush();
    out.close();
    // Closing the stream also shows as disconnected through the test's own handle ends.second.
    EXPECT_FALSE(ends.second.isConnected());
    orrin::PipeIstream in(ends.first);
    orrin::Bytes all = in.readAll();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.data()), all.length()), "n=5");
}

// SIGPIPE is ignored, so writing to a pipe whose reader has gone raises an
// error instead of ending the process or looping.
TEST(PipeOstream, WritingAfterTheReaderWentRaises)
{
    auto ends = PipeHandle::createPipe();
    ends.first.close();
    orrin::PipeOstream out(ends.second);
    EXPECT_THROW(out.write("nobody listens"), orrin::exception);
    // After the failed write, the output side is closed.
    EXPECT_FALSE(ends.second.isOutputOpen());
}

TEST(PipeOstream, DestroyingAfterThePeerWentIsQuiet)
{
    auto ends = PipeHandle::createPipe();
    EXPECT_NO_THROW({
        orrin::PipeOstream out(ends.second);
        ends.first.close();
        out.post(reinterpret_cast<const uint8_t*>("x"), 1);
    });
}

// Bytes sent through a child `cat` come back unchanged while both
// directions run at once.
TEST(PipeOstream, RoundTripThroughAChildCat)
{
    auto toChild = PipeHandle::createPipe();
    auto fromChild = PipeHandle::createPipe();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child puts the pipe ends on its stdin and stdout and runs cat; _exit(127) is reached
        // only when execl fails.
        dup2(toChild.first.getHandleParams()->getDescriptor(), 0);
        dup2(fromChild.second.getHandleParams()->getDescriptor(), 1);
        execl("/bin/cat", "cat", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes the child's ends, or readAll would never see the end, since a write end
    // would stay open in this process.
    toChild.first.close();
    fromChild.second.close();
    std::string data;
    for (int i = 0; i < 300000; ++i)
        data += static_cast<char>((i * 131) ^ (i >> 7));
    // A separate thread writes while the main thread reads, so a full pipe in one direction cannot
    // stall the other.
    std::thread writer([&] {
        orrin::PipeOstream out(toChild.second);
        out.write(data.data(), static_cast<uint32_t>(data.size()));
        out.close();
    });
    orrin::PipeIstream back(fromChild.first);
    orrin::Bytes echoed = back.readAll();
    writer.join();
    int status = 0;
    waitpid(child, &status, 0);
    // cat must have exited normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(echoed.data()), echoed.length()), data);
}

} // namespace
