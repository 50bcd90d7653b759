#include "orrin_exception.h"
#include "orrin_file_handle.h"
#include "orrin_file_path_engine.h"
#include "orrin_xstring.h"
#include "prerequisite.h"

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
    // The local scheme follows the locale rather than being fixed.
    EXPECT_EQ(engine.getCes(), orrin::CharCoding::getLocalCes());
    EXPECT_EQ(engine.getCcs(), orrin::CharCoding::getLocalCcs());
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
    h.open(codes, "cw");
    h.close();
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(h.openCalmly(codes, "r"));
    std::system(("rm -rf " + dir).c_str());
}

// On a UTF-8 system a path outside ASCII names the file whose name is its
// UTF-8 form, not its EUC-JP form.
TEST(FilePathEngine, NonAsciiPathTakesTheLocalScheme)
{
    if (orrin::CharCoding::getLocalCes() != orrin::CharCoding::CES::UTF_8N)
        MISSING_PREREQUISITE() << "the local code set is not UTF-8";
    char pattern[] = "/tmp/orrin_path_XXXXXX";
    std::string dir = mkdtemp(pattern);
    orrin::Xstring codes(orrin::CharCoding::CCS::UCS4);
    for (char c : dir + "/")
        codes.append(static_cast<orrin::xchar_t>(c));
    codes.append(static_cast<orrin::xchar_t>(0xE9));
    codes.append(static_cast<orrin::xchar_t>(0x3042));
    orrin::FileHandle h;
    h.open(codes, "cw");
    h.close();
    struct stat st;
    EXPECT_EQ(stat((dir + "/\xC3\xA9\xE3\x81\x82").c_str(), &st), 0);
    std::system(("rm -rf " + dir).c_str());
}

} // namespace
