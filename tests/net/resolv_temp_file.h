/*
 * Gives a test a uniquely named /tmp file holding chosen bytes; the path stays fixed while rewrite
 * swaps the content in place, and the destructor unlinks it.
 */
#ifndef TESTS_NET_RESOLV_TEMP_FILE_H
#define TESTS_NET_RESOLV_TEMP_FILE_H

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace resolv_test {

// A file under /tmp with the given content, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& content)
    {
        char name[] = "/tmp/orrin_resolv_file_XXXXXX";
        const int fd = ::mkstemp(name);
        path = name;
        if (fd >= 0) {
            const ssize_t n = ::write(fd, content.data(), content.size());
            (void)n;
            ::close(fd);
        }
    }
    ~TempFile() { ::unlink(path.c_str()); }
    // Truncates and rewrites the same path, so code that already holds the path sees the new
    // content without a new name.
    void rewrite(const std::string& content) const
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
    }
    std::string path;
};

} // namespace resolv_test

#endif
