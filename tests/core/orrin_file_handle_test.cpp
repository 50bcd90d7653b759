/*
 * Tests orrin::FileHandle, which opens a path with a mode string of letters, then reads, writes,
 * seeks, flushes and closes through a stream, throwing orrin::exception with a code and a message
 * naming the file on failure. openCalmly and readCalmly report failure by returning false instead
 * of throwing. Copies of a handle share one stream that stays open until the last holder closes
 * it. A failed final flush raises on an explicit close but not from SerialAccessFile's destructor,
 * and the /dev/full tests stop through MISSING_PREREQUISITE when that device cannot be written.
 */
#include "orrin_exception.h"
#include "orrin_file_handle.h"
#include "orrin_serial_access_file.h"

#include "temp_dir.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using test_support::TempDir;

// The temporary ofstream is destroyed at the end of the statement, so the content is on disk
// before put returns.
void put(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string get(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Runs f and returns the message of the orrin::exception it throws, storing the code if asked; the
// fixed "(nothing thrown)" makes a missing throw show up in the EXPECT_EQ that compares messages.
std::string thrownMessage(const std::function<void()>& f, int32_t* code = nullptr)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        if (code != nullptr)
            *code = e.getCode();
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(FileHandle, ModeLettersDecideAccessCreationAndTruncation)
{
    TempDir dir;
    const std::string path = dir.file("f");
    orrin::FileHandle h;
    int32_t code = 0;
    EXPECT_EQ(thrownMessage([&] { h.open(path.c_str(), "r"); }, &code),
              "Failed to open the file: " + path + ": No such file or directory.");
    EXPECT_EQ(code, orrin::ErrorCode::FILE_OPEN_FAILED);
    // The open failed, yet getPath still returns the path, so the path is stored before the open
    // is attempted.
    EXPECT_EQ(h.getPath(), orrin::String(path.c_str()));

    h.open(path.c_str(), "cw");
    h.write(reinterpret_cast<const uint8_t*>("hello"), 5);
    h.close();
    EXPECT_EQ(get(path), "hello");

    // "a" creates when missing and otherwise opens read-only, keeping the content.
    h.open(path.c_str(), "a");
    uint8_t buf[8];
    EXPECT_EQ(h.read(buf, 8), 5u);
    EXPECT_THROW(h.write(buf, 1), orrin::exception);
    h.release();
    EXPECT_EQ(get(path), "hello");

    // "x" refuses a file that already exists, and the message ends with the system's reason.
    EXPECT_EQ(thrownMessage([&] { h.open(path.c_str(), "x"); }), "Failed to open the file: " + path + ": File exists.");
    h.open(dir.file("new").c_str(), "xw");
    h.close();
    EXPECT_TRUE(exists(dir.file("new")));

    // "rw" keeps the content: seek(0, 2) moves to the end, at 5, the write appends, and seek
    // returns the new offset, 0 after going back to the start.
    h.open(path.c_str(), "rw");
    h.seek(0, 2);
    h.write(reinterpret_cast<const uint8_t*>("!"), 1);
    EXPECT_EQ(h.seek(0, 0), 0u);
    EXPECT_EQ(h.read(buf, 8), 6u);
    h.close();
    EXPECT_EQ(get(path), "hello!");
}

// "c" alone would create or truncate a file and then fail to make a stream
// over it: it is refused before anything is touched.
TEST(FileHandle, CreateWithoutReadOrWriteIsRejectedBeforeTouchingTheFile)
{
    TempDir dir;
    const std::string path = dir.file("keep");
    put(path, "precious");
    orrin::FileHandle h;
    int32_t code = 0;
    // The mode is checked before the file is opened, so the content stays and the calm form
    // creates no file.
    EXPECT_EQ(thrownMessage([&] { h.open(path.c_str(), "c"); }, &code), "Invalid open mode: c");
    EXPECT_EQ(code, orrin::ErrorCode::FILE_OPEN_FAILED);
    EXPECT_EQ(get(path), "precious");
    EXPECT_FALSE(h.openCalmly(dir.file("absent").c_str(), "cb"));
    EXPECT_FALSE(exists(dir.file("absent")));
    EXPECT_FALSE(h.isOpen());
}

TEST(FileHandle, OpenChecksAndCalmForms)
{
    TempDir dir;
    const std::string path = dir.file("f");
    put(path, "abcd");
    orrin::FileHandle h;
    EXPECT_EQ(thrownMessage([&] { h.open(nullptr, "r"); }), "File path is required.");
    EXPECT_EQ(thrownMessage([&] { h.open("", "r"); }), "File path is required.");
    EXPECT_EQ(thrownMessage([&] { h.open(path.c_str(), ""); }), "Open mode is required.");
    EXPECT_FALSE(h.openCalmly(nullptr, "r"));
    h.open(path.c_str(), "r");
    // An open handle refuses a second open in both forms and keeps its stream, as tell and seek
    // then show.
    EXPECT_EQ(thrownMessage([&] { h.open(path.c_str(), "r"); }), "Open file is exists.");
    EXPECT_FALSE(h.openCalmly(path.c_str(), "r"));
    EXPECT_EQ(h.tell(), 0u);
    EXPECT_EQ(h.seek(0, 2), 4u);
    h.close();
    EXPECT_TRUE(h.openCalmly(path.c_str(), "r"));

    uint32_t count = 99;
    uint8_t buf[8];
    // At end of file readCalmly still succeeds with a count of 0 and read returns 0; only a null
    // buffer or a closed handle makes readCalmly return false.
    EXPECT_TRUE(h.readCalmly(buf, 8, &count));
    EXPECT_EQ(count, 4u);
    EXPECT_TRUE(h.readCalmly(buf, 8, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(h.read(buf, 8), 0u);
    EXPECT_FALSE(h.readCalmly(nullptr, 8, &count));
    EXPECT_THROW(h.read(nullptr, 1), orrin::exception);
    h.close();
    EXPECT_FALSE(h.readCalmly(buf, 8, &count));
}

TEST(FileHandle, OperationsWithoutAStreamNameTheFileAndTheirCode)
{
    orrin::FileHandle h;
    uint8_t b = 0;
    const struct {
        std::function<void()> call;
        int32_t code;
    } cases[] = {
        {[&] { h.read(&b, 1); }, orrin::ErrorCode::FILE_READ_FAILED}, {[&] { h.write(&b, 1); }, orrin::ErrorCode::WRITE_FAILED}, {[&] { h.flush(); }, orrin::ErrorCode::WRITE_FAILED},
        {[&] { h.tell(); }, orrin::ErrorCode::FILE_FLUSH_FAILED},      {[&] { h.seek(0, 0); }, orrin::ErrorCode::FILE_SEEK_FAILED},
    };
    for (const auto& c : cases) {
        int32_t code = 0;
        EXPECT_EQ(thrownMessage(c.call, &code), "File is not opened or already closed: ");
        EXPECT_EQ(code, c.code);
    }
}

TEST(FileHandle, CopiesShareTheStreamUntilTheLastCloses)
{
    TempDir dir;
    const std::string path = dir.file("shared");
    orrin::FileHandle a;
    a.open(path.c_str(), "cw");
    // The copy shares a's stream, so b's write lands after "one," and the file is complete only
    // when b, the last holder, closes.
    orrin::FileHandle b(a);
    a.write(reinterpret_cast<const uint8_t*>("one,"), 4);
    a.close();
    EXPECT_FALSE(a.isOpen());
    EXPECT_TRUE(b.isOpen());
    b.write(reinterpret_cast<const uint8_t*>("two"), 3);
    b.close();
    EXPECT_EQ(get(path), "one,two");
    a.open(path.c_str(), "r");
    EXPECT_TRUE(a.isOpen());
}

// The descriptor whose /proc link names path, or -1.
int descriptorOf(const std::string& path)
{
    // Scans descriptors 0 to 4095; readlink adds no zero, so the target is taken by its length n,
    // and a match needs path in the exact form the kernel reports, without symbolic links or
    // relative parts.
    for (int fd = 0; fd < 4096; ++fd) {
        char link[64];
        char target[4096];
        snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, target, sizeof(target) - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == path)
            return fd;
    }
    return -1;
}

TEST(FileHandle, DescriptorsAreCloseOnExec)
{
    TempDir dir;
    const std::string path = dir.file("f");
    // "cw" comes first so the file exists for the later modes that do not create it.
    for (const char* mode : {"cw", "r", "rw", "a"}) {
        orrin::FileHandle h;
        h.open(path.c_str(), mode);
        int fd = descriptorOf(path);
        ASSERT_GE(fd, 0) << mode;
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << mode;
        h.close();
    }
}

// The last flush happens at close; a device that refuses data must make an
// explicit close fail, while a destructor stays quiet.
TEST(FileHandle, FailedFinalFlushRaisesOnExplicitClose)
{
    if (access("/dev/full", W_OK) != 0)
        MISSING_PREREQUISITE() << "/dev/full missing";
    orrin::FileHandle h;
    h.open("/dev/full", "w");
    // Four bytes stay in the stream's buffer, so the device's refusal appears only when close
    // flushes.
    h.write(reinterpret_cast<const uint8_t*>("data"), 4);
    int32_t code = 0;
    EXPECT_EQ(thrownMessage([&] { h.close(); }, &code),
              "Failed to close the file: /dev/full: No space left on device.");
    EXPECT_EQ(code, orrin::ErrorCode::WRITE_FAILED);
    // The handle ends closed even though close threw.
    EXPECT_FALSE(h.isOpen());

    // Destroyed at the end of the test with the same unflushed data; the test passes only if no
    // exception leaves the destructor.
    orrin::SerialAccessFile quiet("/dev/full", "w");
    quiet.write(reinterpret_cast<const uint8_t*>("data"), 4);
}

// More than the stream buffers reaches the device during the write, whose
// failure names the system's reason.
TEST(FileHandle, FailedWriteGivesTheSystemsReason)
{
    if (access("/dev/full", W_OK) != 0)
        MISSING_PREREQUISITE() << "/dev/full missing";
    orrin::FileHandle h;
    h.open("/dev/full", "w");
    // One mebibyte is more than the stream buffers, so the write itself reaches the device and
    // fails there.
    const std::vector<uint8_t> data(1 << 20, 'x');
    int32_t code = 0;
    EXPECT_EQ(thrownMessage([&] { h.write(data.data(), static_cast<uint32_t>(data.size())); }, &code),
              "Failed to write to the file: /dev/full: No space left on device.");
    EXPECT_EQ(code, orrin::ErrorCode::WRITE_FAILED);
    h.release();
}

} // namespace
