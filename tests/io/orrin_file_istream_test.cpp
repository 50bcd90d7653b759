#include "orrin_exception.h"
#include "orrin_file_istream.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using test_support::TempDir;

TEST(FileIstream, EndIsStickyAndEmptyRequestsDoNotEnd)
{
    TempDir dir;
    const std::string path = dir.file("f");
    std::ofstream(path) << "abc";
    orrin::FileIstream in(orrin::String(path.c_str()));
    uint8_t buf[8];
    EXPECT_EQ(in.read(buf, 0), 0u);
    EXPECT_EQ(in.skip(0), 0u);
    EXPECT_FALSE(in.isEnd());
    EXPECT_EQ(in.skip(1), 1u);
    EXPECT_EQ(in.read(buf, 8), 2u);
    EXPECT_FALSE(in.isEnd());
    EXPECT_EQ(in.read(buf, 8), 0u);
    EXPECT_TRUE(in.isEnd());
    std::ofstream(path, std::ios::app) << "more";
    EXPECT_EQ(in.read(buf, 8), 0u);
    EXPECT_EQ(in.skip(8), 0u);
}

TEST(FileIstream, MissingFileRaisesFromTheConstructor)
{
    try {
        orrin::FileIstream in(orrin::String("/nonexistent/orrin/file"));
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::FILE_OPEN_FAILED);
        EXPECT_STREQ(e.what(), "Failed to open the file: /nonexistent/orrin/file: No such file or directory.");
    }
}

// Whether reads may wait for a writer is known from the start: a regular
// file never does, a pipe may.
TEST(FileIstream, OnlyAStreamDeviceMayWaitForItsWriter)
{
    TempDir dir;
    const std::string path = dir.file("f");
    std::ofstream(path) << "abc";
    EXPECT_FALSE(orrin::FileIstream(orrin::String(path.c_str())).isStreamDevice());
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    EXPECT_TRUE(orrin::FileIstream(orrin::String(("/dev/fd/" + std::to_string(fds[0])).c_str())).isStreamDevice());
    close(fds[0]);
    close(fds[1]);
}

TEST(FileIstream, SkipPassesOverOneBufferAtATime)
{
    TempDir dir;
    const std::string path = dir.file("f");
    std::ofstream(path) << std::string(10000, 'q') << "Z";
    orrin::FileIstream in(orrin::String(path.c_str()));
    EXPECT_EQ(in.skip(10000), 4096u);
    EXPECT_EQ(in.skipFully(10000 - 4096), 10000u - 4096u);
    EXPECT_EQ(in.readUint8(), 'Z');
}

} // namespace

namespace {

// A pipe hands out what its writer has sent, without waiting for the rest
// of the length asked for; bytes a skip took in through the C library's
// buffer come first. The writer stays open throughout, so a read that
// waited for the whole length would never return: the watchdog closes the
// writer after ten seconds and the test fails.
TEST(FileIstream, APipeHandsOutWhatHasArrived)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    orrin::FileIstream in(orrin::String(("/dev/fd/" + std::to_string(fds[0])).c_str()));
    close(fds[0]);
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::atomic<bool> closedByWatchdog{false};
    std::thread watchdog([&] {
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            closedByWatchdog = true;
            close(fds[1]);
        }
    });
    ASSERT_EQ(10, write(fds[1], "0123456789", 10));
    EXPECT_EQ(2u, in.skip(2));
    uint8_t buffer[4096];
    uint32_t n = in.read(buffer, sizeof buffer);
    EXPECT_EQ("23456789", std::string(reinterpret_cast<char*>(buffer), n));
    ASSERT_EQ(3, write(fds[1], "abc", 3));
    n = in.read(buffer, sizeof buffer);
    EXPECT_EQ("abc", std::string(reinterpret_cast<char*>(buffer), n));
    finished.set_value();
    watchdog.join();
    ASSERT_FALSE(closedByWatchdog) << "a read waited for the whole length";
    close(fds[1]);
    EXPECT_EQ(0u, in.read(buffer, sizeof buffer));
    EXPECT_TRUE(in.isEnd());
}

} // namespace
