#include "orrin_exception.h"
#include "orrin_system.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace {

struct ClassCase {
    uint32_t code;
    const char* className;
};

std::string thrownClass(uint32_t code)
{
    try {
        ORRIN_REPORT(9, code, "x");
    } catch (const orrin::exception& e) {
        return typeid(e).name();
    }
    return "nothing";
}

TEST(Exception, ClassIsChosenByBits17To19)
{
    const ClassCase cases[] = {
        {0x20000, typeid(orrin::recoverable_application_error_exception).name()},
        {0x2801F, typeid(orrin::recoverable_application_error_exception).name()},
        {0x40000, typeid(orrin::recoverable_application_cancel_exception).name()},
        {0x5FFFF, typeid(orrin::recoverable_application_cancel_exception).name()},
        {0x60000, typeid(orrin::recoverable_application_exception).name()},
        {0x8C035, typeid(orrin::recoverable_system_exception).name()},
        {0xAA025, typeid(orrin::logic_exception).name()},
        {0xCE045, typeid(orrin::noresource_exception).name()},
        {0xE0000, typeid(orrin::unrecoverable_exception).name()},
        {0xFFFFF, typeid(orrin::unrecoverable_exception).name()},
        {0x4004, typeid(orrin::logic_exception).name()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thrownClass(c.code), c.className) << std::hex << c.code;
}

TEST(Exception, CancelIsCaughtAsRecoverable)
{
    EXPECT_THROW(ORRIN_REPORT(9, 0x40001, "cancel"), orrin::recoverable_application_exception);
    EXPECT_THROW(ORRIN_REPORT(9, 0x40001, "cancel"), orrin::recoverable_exception);
}

TEST(Exception, UnknownClassReplacesTheMessageButKeepsTheCode)
{
    try {
        ORRIN_REPORT(9, 0x4004, "mine");
        FAIL();
    } catch (const orrin::logic_exception& e) {
        EXPECT_STREQ(e.what(), "unknown exception code");
        EXPECT_EQ(e.getCode(), 0x4004);
    }
}

TEST(Exception, MessageIsCutAt511Bytes)
{
    std::string text(600, 'a');
    orrin::logic_exception e(text.c_str(), 0xAA025);
    EXPECT_EQ(std::string(e.what()), text.substr(0, 511));
    orrin::logic_exception empty(nullptr, 1);
    EXPECT_STREQ(empty.what(), "");
}

TEST(Exception, NullPointerMessageAndCode)
{
    try {
        ORRIN_REPORT(9, 0xAA025, "Null pointer exception.");
        FAIL();
    } catch (const orrin::logic_exception& e) {
        EXPECT_STREQ(e.what(), "Null pointer exception.");
        EXPECT_EQ(e.getCode(), 0xAA025);
    }
}

TEST(Exception, LogOnlyFlagsDoNothingWithoutHooks)
{
    EXPECT_EQ(ORRIN_REPORT(2, 0xAA025, "x"), 0);
    EXPECT_EQ(ORRIN_REPORT(8, 0xAA025, "x"), 0);
    EXPECT_EQ(orrin::System::getEnabledLogger(nullptr, 1, 0xAA025), nullptr);
}

} // namespace
