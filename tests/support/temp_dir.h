#ifndef VEXAL_TESTS_SUPPORT_TEMP_DIR_H
#define VEXAL_TESTS_SUPPORT_TEMP_DIR_H

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <filesystem>

namespace test_support {

// A fresh directory of this test's own under /tmp (never a fixed name that
// another test or another user could hold), removed with everything in it
// when the object goes. path is empty when none could be made: check it.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/orrin_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made == nullptr ? std::string() : std::string(made);
    }
    ~TempDir()
    {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const char* name) const { return path + "/" + name; }
    std::string file(const std::string& name) const { return path + "/" + name; }

    // Writes the bytes into the named file of the directory; false when the
    // file could not be written whole (a full disk, no directory).
    bool write(const std::string& name, const std::string& content) const
    {
        if (path.empty())
            return false;
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        return static_cast<bool>(out);
    }

    std::string path;
};

} // namespace test_support

#endif
