#ifndef VEXAL_TESTS_SUPPORT_TEMP_DIR_H
#define VEXAL_TESTS_SUPPORT_TEMP_DIR_H

#include <cstdlib>
#include <string>

namespace test_support {

// A fresh directory under /tmp, removed with everything in it when the
// object goes.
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
        if (!path.empty())
            std::system(("rm -rf " + path).c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const char* name) const { return path + "/" + name; }

    std::string path;
};

} // namespace test_support

#endif
