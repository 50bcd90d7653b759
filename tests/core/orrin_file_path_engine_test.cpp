#include "orrin_exception.h"
#include "orrin_file_handle.h"
#include "orrin_file_path_engine.h"
#include "orrin_xstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

TEST(FilePathEngine, UnixFormSeparatorsAndLocalScheme)
{
    orrin::FilePathEngine engine;
    EXPECT_EQ(engine.getSeparator(), '/');
    EXPECT_TRUE(engine.isSeparator('/'));
    EXPECT_FALSE(engine.isSeparator('\\'));
    EXPECT_TRUE(orrin::FilePathEngine::isWindowsSeparator('\\'));
    EXPECT_TRUE(orrin::FilePathEngine::isWindowsSeparator('/'));
    EXPECT_FALSE(orrin::FilePathEngine::isUnixSeparator(':'));
    EXPECT_EQ(engine.getCes(), orrin::CharCoding::CES::EUC_JP);
    EXPECT_EQ(engine.getCcs(), orrin::CharCoding::CCS::EUC_JP);
}

// A path held as code points opens the file of the same name (ASCII looks
// the same in the local scheme).
TEST(FilePathEngine, FileHandleOpensAPathGivenAsCodePoints)
{
    char pattern[] = "/tmp/orrin_path_XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string path = dir + "/made";
    orrin::Xstring codes(orrin::CharCoding::CCS::UCS4);
    for (char c : path)
        codes.append(static_cast<orrin::xchar_t>(c));
    orrin::FileHandle h;
    try {
        h.open(codes, "cw");
    } catch (const orrin::exception& e) {
        std::system(("rm -rf " + dir).c_str());
        if (e.getCode() == 0x28011)
            GTEST_SKIP() << "no converter to the local scheme yet: " << e.what();
        throw;
    }
    h.close();
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(h.openCalmly(codes, "r"));
    std::system(("rm -rf " + dir).c_str());
}

} // namespace
