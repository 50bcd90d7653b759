/*
 * Tests the process-wide System singleton. Once it is obtained, writes to a closed pipe fail with
 * EPIPE rather than raising SIGPIPE. It serves as a recursive lock that its lazy accessors also
 * take. Its flags start cleared, and the plain and secure randomizers are each created once and
 * shared, even when many threads ask at once. The zone-offset test starts this same binary as a
 * child with TZ in its environment, where a disabled probe test prints the offsets System
 * computes, and compares them with what /usr/bin/date reports for the same zone and times.
 */
#include "orrin_system.h"

#include "orrin_child_process.h"
#include "orrin_child_process_istream.h"
#include "orrin_logger.h"
#include "orrin_randomizer.h"
#include "orrin_scoped_lock.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(System, WritingToAClosedPipeFailsWithEpipeInsteadOfEndingTheProcess)
{
    // The instance is obtained first, so that its SIGPIPE setup is in place before the disposition
    // is read.
    orrin::System::getInstance();
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
    int fds[2];
    // O_CLOEXEC keeps both ends out of child processes that other tests start.
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    // With no reader left, the write below would raise SIGPIPE if the signal were not ignored.
    close(fds[0]);
    errno = 0;
    EXPECT_EQ(write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(fds[1]);
}

TEST(System, TheSingletonIsTheProcessWideRecursiveLock)
{
    orrin::System* system = orrin::System::getInstance();
    EXPECT_EQ(system, orrin::System::getInstance());
    std::atomic<bool> otherGotIn{false};
    std::thread other;
    {
        // The lock is held for the whole block; the other thread must not get in before the block
        // ends.
        orrin::ScopedLock outer(*system);
        // The lazy accessors take the same lock again on this thread.
        EXPECT_NE(orrin::System::getLogger(), nullptr);
        other = std::thread([&]() {
            orrin::ScopedLock guard(*orrin::System::getInstance());
            otherGotIn = true;
        });
        // The pause gives a broken lock the chance to let the thread in; a
        // correct one never fails here.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(otherGotIn.load());
    }
    // Joined only after the lock is released, since the other thread cannot finish while it is
    // held.
    other.join();
    EXPECT_TRUE(otherGotIn.load());
}

TEST(System, FlagsStartClear)
{
    EXPECT_EQ(orrin::System::getFlags(), 0u);
    orrin::System::setFlags(orrin::System::FLAG_KEEP_POOL_BUFFERS);
    EXPECT_EQ(orrin::System::getFlags(), orrin::System::FLAG_KEEP_POOL_BUFFERS);
    // Flags belong to the whole process, so they are cleared again for tests that run later.
    orrin::System::setFlags(0);
}

TEST(System, RandomizersAreCreatedOnceAndShared)
{
    orrin::RandomizerPtr first = orrin::System::getRandomizer();
    EXPECT_EQ(first.get(), orrin::System::getRandomizer().get());
    orrin::RandomizerPtr secure = orrin::System::getSecureRandomizer();
    EXPECT_EQ(secure.get(), orrin::System::getSecureRandomizer().get());
    // The plain and the secure randomizer are distinct objects.
    EXPECT_NE(first.get(), secure.get());
}

TEST(SystemConcurrent, ThreadsAskingAtOnceGetOneRandomizer)
{
    // Each thread writes only its own slot, and the joins below make those writes visible before
    // they are read.
    std::vector<orrin::Randomizer*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([i, &seen]() {
            orrin::RandomizerPtr randomizer = orrin::System::getRandomizer();
            uint8_t bytes[64];
            for (int round = 0; round < 100; ++round)
                randomizer->generate(bytes, sizeof bytes);
            seen[i] = randomizer.get();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (orrin::Randomizer* randomizer : seen)
        EXPECT_EQ(randomizer, seen[0]);
}

// Not a test of its own (hence disabled): ZoneOffsetAgreesWithDate runs it
// in a child of this very program with TZ set from the start, and it prints
// the offsets the parent checks.
TEST(SystemZoneOffsetProbe, DISABLED_PrintOffsets)
{
    const char* times = getenv("ORRIN_ZONE_PROBE_TIMES");
    ASSERT_NE(times, nullptr) << "run by ZoneOffsetAgreesWithDate only";
    // This offset is compared with a date +%z call that the parent makes right after the probe
    // ends.
    std::printf("zone-offset now %d\n", orrin::System::getZoneOffset());
    long long t[2];
    // Two instants in seconds since the epoch, given by the parent.
    ASSERT_EQ(std::sscanf(times, "%lld %lld", &t[0], &t[1]), 2);
    for (long long at : t)
        std::printf("zone-offset at %lld %d\n", at, orrin::System::computeZoneOffset(static_cast<time_t>(at)));
}

std::string runToText(const std::string& cmdline, const orrin::StringParams& env)
{
    orrin::ChildProcessPtr process = orrin::ChildProcessPtr::create();
    process->setEnvironment(env);
    // Only stdout is piped; everything the child writes there becomes the returned text.
    process->start(cmdline.c_str(), orrin::ChildProcess::PIPE_STDOUT);
    orrin::ChildProcessIstream stream(process, 1);
    stream.addPipe(process->getStdoutPipe(), 1, orrin::smart_ptr<orrin::Ostream>());
    orrin::Bytes out = stream.readAll();
    return std::string(reinterpret_cast<const char*>(out.data()), out.length());
}

// "+0200" as seconds.
int parseNumericZone(const std::string& text)
{
    // "+0530" gives 1 * (5 * 3600 + 30 * 60) = 19800, and "-0500" gives -18000.
    int sign = text[0] == '-' ? -1 : 1;
    int hours = std::stoi(text.substr(1, 2));
    int minutes = std::stoi(text.substr(3, 2));
    return sign * (hours * 3600 + minutes * 60);
}

TEST(System, ZoneOffsetAgreesWithDate)
{
    if (access("/usr/bin/date", X_OK) != 0)
        MISSING_PREREQUISITE() << "no /usr/bin/date";
    char self[PATH_MAX];
    // readlink writes no terminating NUL, so one byte is kept free and the NUL is added below.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    // Mid-July and mid-January 2024: summer time in one hemisphere, winter
    // in the other.
    const long long july = 1721044800, january = 1705320000;
    const char* zones[] = {"Europe/Berlin", "Australia/Sydney", "America/New_York", "UTC"};
    for (const char* zone : zones) {
        // Zones without data on this machine are reported as a missing prerequisite instead of
        // failing.
        if (access((std::string("/usr/share/zoneinfo/") + zone).c_str(), R_OK) != 0)
            MISSING_PREREQUISITE() << "no time-zone data for " << zone;
        orrin::StringParams env;
        env.put("TZ", zone);
        env.put("ORRIN_ZONE_PROBE_TIMES", (std::to_string(july) + " " + std::to_string(january)).c_str());
        // Runs only the disabled probe, in a child of this binary, so System computes its offsets
        // with TZ set from the start of the process.
        std::string probe = runToText(std::string(self) + " --gtest_also_run_disabled_tests"
                                                   " --gtest_filter=SystemZoneOffsetProbe.DISABLED_PrintOffsets",
                                       env);

        // The probe started moments ago: its offset is the one in force now.
        int expectedNow = parseNumericZone(runToText("/usr/bin/date +%z", env));
        // Matching the whole line with its newline keeps, for example, 3600 from matching inside
        // 36000.
        EXPECT_NE(probe.find("zone-offset now " + std::to_string(expectedNow) + "\n"), std::string::npos)
            << zone << ": " << probe;
        for (long long at : {july, january}) {
            // date -d @seconds reports the offset in force at that instant under the given TZ.
            int expected = parseNumericZone(runToText("/usr/bin/date -d @" + std::to_string(at) + " +%z", env));
            std::string line = "zone-offset at " + std::to_string(at) + " " + std::to_string(expected) + "\n";
            EXPECT_NE(probe.find(line), std::string::npos) << zone << " wants " << line << "got " << probe;
        }
    }
}

} // namespace
