/*
 * Exercises the reporting path that turns an error code into a thrown orrin::exception subclass
 * and into log records for the process logger's hooks. ORRIN_REPORT, the ORRIN_RAISE macros and
 * System::report take flag bits. With 9 the call throws, while 2, 4 and 8 send a record at levels
 * 1, 2 and 4 to each hook whose level and category masks accept it. The class thrown follows bits
 * 17 to 19 of the code, and the message is cut at 511 bytes in the exception but 4096 in the log
 * record. The ReportLogging fixture adds a RecordingHook before each test and clears all hooks
 * after it, because the logger is shared by the whole process.
 */
#include "orrin_exception.h"
#include "orrin_logger.h"
#include "orrin_msg_hook.h"
#include "orrin_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// One expected pairing of a reported code with the mangled type name of the exception it must
// raise.
struct ClassCase {
    uint32_t code;
    const char* className;
};

// Reports the code with flags 9, which throws, and returns the dynamic type name of what was
// caught; "nothing" comes back only when no exception was raised, so that case shows up readably
// in the failure output.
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
    // Worked: 0x20000 >> 17 is 1 and picks the application-error class; 0x40000 and 0x5FFFF both
    // give 2, the cancel class; 0x60000 gives 3; 0xE0000 and 0xFFFFF give 7, the unrecoverable
    // class; and 0x4004 gives 0, which has no class and falls to logic_exception.
    const ClassCase cases[] = {
        {0x20000, typeid(orrin::recoverable_application_error_exception).name()},
        {orrin::ErrorCode::INIT_FAILED, typeid(orrin::recoverable_application_error_exception).name()},
        {0x40000, typeid(orrin::recoverable_application_cancel_exception).name()},
        {0x5FFFF, typeid(orrin::recoverable_application_cancel_exception).name()},
        {0x60000, typeid(orrin::recoverable_application_exception).name()},
        {orrin::ErrorCode::SYSCALL_FAILED, typeid(orrin::recoverable_system_exception).name()},
        {orrin::ErrorCode::ILLEGAL_STATE, typeid(orrin::logic_exception).name()},
        {orrin::ErrorCode::OUT_OF_MEMORY, typeid(orrin::noresource_exception).name()},
        {0xE0000, typeid(orrin::unrecoverable_exception).name()},
        {0xFFFFF, typeid(orrin::unrecoverable_exception).name()},
        {0x4004, typeid(orrin::logic_exception).name()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thrownClass(c.code), c.className) << std::hex << c.code;
}

TEST(Exception, CancelIsCaughtAsRecoverable)
{
    // Both broader catch types see the cancel, so the cancel class is reachable through
    // recoverable_application_exception and recoverable_exception.
    EXPECT_THROW(ORRIN_REPORT(9, 0x40001, "cancel"), orrin::recoverable_application_exception);
    EXPECT_THROW(ORRIN_REPORT(9, 0x40001, "cancel"), orrin::recoverable_exception);
}

TEST(Exception, UnknownClassReplacesTheMessageButKeepsTheCode)
{
    // A code whose bits 17 to 19 are zero raises logic_exception with the fixed text "unknown
    // exception code" in place of the caller's message, while getCode still returns the code as
    // given.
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
    // 600 bytes go in and the first 511 come out; a null message becomes an empty string instead
    // of failing.
    std::string text(600, 'a');
    orrin::logic_exception e(text.c_str(), orrin::ErrorCode::ILLEGAL_STATE);
    EXPECT_EQ(std::string(e.what()), text.substr(0, 511));
    orrin::logic_exception empty(nullptr, 1);
    EXPECT_STREQ(empty.what(), "");
}

TEST(Exception, NullPointerMessageAndCode)
{
    try {
        ORRIN_REPORT(9, orrin::ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
        FAIL();
    } catch (const orrin::logic_exception& e) {
        EXPECT_STREQ(e.what(), "Null pointer exception.");
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ILLEGAL_STATE);
    }
}

TEST(Exception, LogOnlyFlagsDoNothingWithoutHooks)
{
    // Flags 2 and 8 only log, so with no hook installed nothing takes the record and the call
    // returns 0 without throwing; getEnabledLogger likewise returns null when no hook wants level
    // 1 for the code.
    EXPECT_EQ(ORRIN_REPORT(2, orrin::ErrorCode::ILLEGAL_STATE, "x"), 0);
    EXPECT_EQ(ORRIN_REPORT(8, orrin::ErrorCode::ILLEGAL_STATE, "x"), 0);
    EXPECT_EQ(orrin::System::getEnabledLogger(nullptr, 1, orrin::ErrorCode::ILLEGAL_STATE), nullptr);
}

// Copy of one LogRecord as a hook received it, kept after the record itself is gone.
struct Seen {
    uint32_t level;
    uint32_t code;
    std::string file;
    int32_t line;
    std::string function;
    std::string text;
    int32_t textLength;
    bool terminated; // a zero byte follows the text, measured or not
};

class RecordingHook : public orrin::MsgHook {
public:
    // A negative textLength marks NUL-terminated text whose length is measured with strlen;
    // otherwise exactly textLength bytes are taken, and the byte just past them is checked for a
    // terminating zero.
    void onMessage(const orrin::LogRecord& r) override
    {
        size_t length = r.textLength < 0 ? strlen(r.text) : static_cast<size_t>(r.textLength);
        seen.push_back(
            {r.level, r.code, r.file, r.line, r.function, std::string(r.text, length), r.textLength, r.text[length] == 0});
    }
    std::vector<Seen> seen;
};

// Installs a hook on the process logger for the length of a test.
class ReportLogging : public ::testing::Test {
protected:
    void SetUp() override
    {
        hook = orrin::smart_ptr<RecordingHook>::create();
        orrin::System::getLogger()->addHook(hook);
    }
    // clearHooks removes every hook, including extra ones a test added, so the logger is left with
    // none for the tests that use no fixture.
    void TearDown() override { orrin::System::getLogger()->clearHooks(); }

    orrin::smart_ptr<RecordingHook> hook;
};

TEST_F(ReportLogging, FlagBitsReachTheHookAtTheirLevelsAndCodes)
{
    // Categories 1..8 for levels 1, 2 and 4: orrin::ErrorCode::ILLEGAL_STATE is category 5, 0xE406 category 7.
    hook->setLevelMasks(7, 0x1FE);
    struct Case {
        uint32_t flags;
        int result;
        std::vector<std::pair<uint32_t, uint32_t>> levelsAndCodes;
    };
    const Case cases[] = {
        {2, 1, {{1, orrin::ErrorCode::ILLEGAL_STATE}}},
        {4, 1, {{2, 0xE406}}},
        {8, 1, {{4, orrin::ErrorCode::ILLEGAL_STATE}}},
        {12, 1, {{2, 0xE406}, {4, orrin::ErrorCode::ILLEGAL_STATE}}},
        {14, 1, {{1, orrin::ErrorCode::ILLEGAL_STATE}, {2, 0xE406}, {4, orrin::ErrorCode::ILLEGAL_STATE}}},
    };
    for (const Case& c : cases) {
        hook->seen.clear();
        // The first code goes with levels 1 and 4 and the second, 0xE406, with level 2; records
        // arrive in the order 1, 2, 4, each keeps the file, line and function given, and
        // unformatted text arrives with textLength -1.
        EXPECT_EQ(orrin::System::report(nullptr, c.flags, orrin::ErrorCode::ILLEGAL_STATE, 0xE406, "here.cpp", 42, "void f()", "said"),
                  c.result);
        ASSERT_EQ(hook->seen.size(), c.levelsAndCodes.size()) << c.flags;
        for (size_t i = 0; i < hook->seen.size(); ++i) {
            EXPECT_EQ(hook->seen[i].level, c.levelsAndCodes[i].first) << c.flags;
            EXPECT_EQ(hook->seen[i].code, c.levelsAndCodes[i].second) << c.flags;
            EXPECT_EQ(hook->seen[i].text, "said");
            EXPECT_EQ(hook->seen[i].textLength, -1);
            EXPECT_EQ(hook->seen[i].file, "here.cpp");
            EXPECT_EQ(hook->seen[i].line, 42);
            EXPECT_EQ(hook->seen[i].function, "void f()");
        }
    }
}

TEST_F(ReportLogging, ThrowingReportLogsFirstAndFormatsOnce)
{
    hook->setLevelMasks(4, 0x1FE);
    // The record reaches the hook before the exception leaves the macro, and formatted text
    // carries its measured length, 7, in place of -1.
    EXPECT_THROW(ORRIN_RAISEF(orrin::ErrorCode::SYSCALL_FAILED, "n=%d s=%s", 7, "x"), orrin::recoverable_system_exception);
    ASSERT_EQ(hook->seen.size(), 1u);
    EXPECT_EQ(hook->seen[0].level, 4u);
    EXPECT_EQ(hook->seen[0].text, "n=7 s=x");
    EXPECT_EQ(hook->seen[0].textLength, 7);
    EXPECT_TRUE(hook->seen[0].terminated);
}

TEST_F(ReportLogging, LevelsAndCategoriesTheHookRefusesAreNotLogged)
{
    hook->setLevelMasks(4, 1u << 5); // level 4, category 5 only
    // Flags 12 ask for levels 2 and 4; level 2 is refused by the level mask, so only the level-4
    // record for category 5 is logged, null file, function and text arrive as empty strings, and
    // the return of 1 says something was logged.
    EXPECT_EQ(orrin::System::report(nullptr, 12, orrin::ErrorCode::ILLEGAL_STATE, 0xE406, nullptr, 0, nullptr, nullptr), 1);
    ASSERT_EQ(hook->seen.size(), 1u);
    EXPECT_EQ(hook->seen[0].level, 4u);
    EXPECT_EQ(hook->seen[0].text, "");
    EXPECT_EQ(hook->seen[0].file, "");
    EXPECT_EQ(hook->seen[0].function, "");
    hook->seen.clear();
    // SYSCALL_FAILED is outside category 5, so the only record asked for is refused and the call
    // returns 0.
    EXPECT_EQ(orrin::System::report(nullptr, 8, orrin::ErrorCode::SYSCALL_FAILED, 0xE406, "f", 1, "g", "m"), 0);
    EXPECT_TRUE(hook->seen.empty());
    // getEnabledLogger answers the same question without reporting: null when no hook accepts the
    // level and code, otherwise the process logger.
    EXPECT_EQ(orrin::System::getEnabledLogger(nullptr, 4, orrin::ErrorCode::SYSCALL_FAILED), nullptr);
    EXPECT_EQ(orrin::System::getEnabledLogger(nullptr, 4, orrin::ErrorCode::ILLEGAL_STATE), orrin::System::getLogger());
}

TEST_F(ReportLogging, LongFormattedMessageLogs4096BytesAndThrows511)
{
    hook->setLevelMasks(4, 0x1FE);
    std::string longText(5000, 'q');
    longText[0] = 'A';
    try {
        // The 5000-byte argument becomes a 4096-byte record, still followed by a zero, while the
        // thrown message keeps only 511; the leading 'A' checks that both cuts keep the start of
        // the text.
        ORRIN_RAISEF(orrin::ErrorCode::ILLEGAL_STATE, "%s", longText.c_str());
        FAIL();
    } catch (const orrin::logic_exception& e) {
        EXPECT_EQ(std::string(e.what()), longText.substr(0, 511));
    }
    ASSERT_EQ(hook->seen.size(), 1u);
    EXPECT_EQ(hook->seen[0].textLength, 4096);
    EXPECT_EQ(hook->seen[0].text, longText.substr(0, 4096));
    EXPECT_TRUE(hook->seen[0].terminated);
}

TEST_F(ReportLogging, AHookThatThrowsDoesNotReachTheReporter)
{
    class ThrowingHook : public orrin::MsgHook {
    public:
        void onMessage(const orrin::LogRecord&) override { ORRIN_RAISE(orrin::ErrorCode::ILLEGAL_STATE, "hook failed"); }
    };
    auto thrower = orrin::smart_ptr<ThrowingHook>::create();
    thrower->setLevelMasks(2, 0x1FE);
    orrin::System::getLogger()->addHook(thrower); // in front of the recording hook
    hook->setLevelMasks(2, 0x1FE);
    // The hook's exception stays inside the logger: the report returns 1, nothing reaches the
    // caller and the recording hook still gets its record.
    EXPECT_EQ(ORRIN_REPORT(4, orrin::ErrorCode::ILLEGAL_STATE, "warn"), 1);
    ASSERT_EQ(hook->seen.size(), 1u);
    EXPECT_EQ(hook->seen[0].text, "warn");
}

TEST(Exception, SyscallFormsNameTheCallAndTheSystemText)
{
    std::string systemText = strerror(EBADF);
    const std::string callForm = "select() call failed with " + systemText + "(9)";
    try {
        // Without a format the message is the call name, "call failed with", the system text and
        // the errno in parentheses, and the class comes from the code as in any report.
        orrin::System::reportSyscallErrorf(nullptr, 9, EBADF, "select()", orrin::ErrorCode::SYSCALL_FAILED, 0xE406, "f", 1, "g", nullptr);
        FAIL();
    } catch (const orrin::recoverable_system_exception& e) {
        EXPECT_EQ(std::string(e.what()), callForm);
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::SYSCALL_FAILED);
    }
    try {
        // With a format, the formatted text comes first, then ". " and the call form.
        orrin::System::reportSyscallErrorf(nullptr, 9, EBADF, "select()", orrin::ErrorCode::SYSCALL_FAILED, 0xE406, "f", 1, "g",
                                           "fd %d of %s", 5, "poll set");
        FAIL();
    } catch (const orrin::recoverable_system_exception& e) {
        EXPECT_EQ(std::string(e.what()), "fd 5 of poll set. " + callForm);
    }
    try {
        // The ". " separator is added even after a message ending in a period, so the expected
        // text has two periods.
        ORRIN_RAISE_SYSCALL(EBADF, "select()", orrin::ErrorCode::SYSCALL_FAILED, "Failed at select().");
        FAIL();
    } catch (const orrin::recoverable_system_exception& e) {
        EXPECT_EQ(std::string(e.what()), "Failed at select().. " + callForm);
    }
}

TEST(Exception, FormattedRethrowKeepsTheClassOfTheCaughtCode)
{
    try {
        try {
            ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "bad byte");
        } catch (const orrin::exception& inner) {
            // Rethrowing with the caught code keeps the class chosen by that code's bits, so the
            // outer handler still catches recoverable_application_error_exception.
            ORRIN_RAISEF(static_cast<uint32_t>(inner.getCode()), "line %u: %s", 12u, inner.what());
        }
        FAIL();
    } catch (const orrin::recoverable_application_error_exception& e) {
        EXPECT_STREQ(e.what(), "line 12: bad byte");
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::MALFORMED_DATA);
    }
}

} // namespace
