#include "orrin_exception.h"
#include "orrin_file_handle.h"
#include "orrin_fixed_buffer_text_file_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace orrin;

namespace {

class TempFile {
public:
    explicit TempFile(const std::string& content)
    {
        char name[] = "/tmp/orrin_reader_XXXXXX";
        const int fd = ::mkstemp(name);
        path = name;
        if (fd >= 0) {
            const ssize_t n = ::write(fd, content.data(), content.size());
            (void)n;
            ::close(fd);
        }
    }
    ~TempFile() { ::unlink(path.c_str()); }
    std::string path;
};

// Every line with its terminator length, then the final result.
std::vector<std::pair<std::string, int>> readAll(const std::string& content, uint32_t size)
{
    TempFile file(content);
    FileHandle handle;
    EXPECT_TRUE(handle.openCalmly(file.path.c_str(), "r"));
    std::vector<uint8_t> buffer(size);
    FixedBufferTextFileReader reader(handle, buffer.data(), size);
    std::vector<std::pair<std::string, int>> lines;
    for (;;) {
        cstring line;
        const int rc = reader.readLine(&line);
        lines.emplace_back(std::string(line.data == nullptr ? "" : line.data, line.length), rc);
        if (rc <= 0)
            return lines;
    }
}

typedef std::vector<std::pair<std::string, int>> Lines;

} // namespace

TEST(FixedBufferTextFileReader, LineEndsAndLastLineWithoutTerminator)
{
    struct Case {
        std::string content;
        uint32_t size;
        Lines expected;
    } cases[] = {
        {"a\r\nb", 512, {{"a", 2}, {"b", 1}, {"", 0}}},
        {"one\ntwo\rthree\r\n\nfour\n", 512, {{"one", 1}, {"two", 1}, {"three", 2}, {"", 1}, {"four", 1}, {"", 0}}},
        {"", 512, {{"", 0}}},
        // The CR is the last byte of a full buffer; its LF comes with the
        // next read and must not make an empty line.
        {"abcdefgh\r\nxy\n", 9, {{"abcdefgh", 1}, {"xy", 1}, {"", 0}}},
        // Lines of size - 1 bytes fit; longer ones vanish with their
        // terminator, also when that is a CR LF split across reads.
        {"12345678\n123456789\nok\n", 9, {{"12345678", 1}, {"ok", 1}, {"", 0}}},
        {"1234567890123456789\r\nok", 8, {{"ok", 1}, {"", 0}}},
        {"123456789012345678\r\nok", 10, {{"ok", 1}, {"", 0}}},
        {"toolongtoolongtoolong", 8, {{"", 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, readAll(c.content, c.size)) << c.content;
}

TEST(FixedBufferTextFileReader, RefusesTooSmallBuffer)
{
    FileHandle handle;
    uint8_t buffer[4];
    for (uint32_t size : {0u, 1u}) {
        try {
            FixedBufferTextFileReader reader(handle, buffer, size);
            ADD_FAILURE() << "size " << size << " accepted";
        } catch (const orrin::exception& e) {
            EXPECT_EQ(orrin::ErrorCode::INVALID_ARGUMENT, e.getCode());
        }
    }
    EXPECT_THROW(FixedBufferTextFileReader(handle, nullptr, 16), orrin::exception);
}

TEST(FixedBufferTextFileReader, ReadErrorIsFinal)
{
    // A directory opens but cannot be read.
    FileHandle handle;
    ASSERT_TRUE(handle.openCalmly("/tmp", "r"));
    uint8_t buffer[32];
    FixedBufferTextFileReader reader(handle, buffer, sizeof(buffer));
    cstring line;
    EXPECT_EQ(-1, reader.readLine(&line));
    EXPECT_EQ(0u, line.length);
    EXPECT_EQ(-1, reader.readLine(&line));
}
