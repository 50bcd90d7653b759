/*
 * Exercises the logger's hook dispatch. A Logger holds a list of MsgHook objects, and isEnabled
 * asks whether any enabled hook's level and category masks select a level and code. dispatch hands
 * a LogRecord to each hook that selects it. Collecting stores every delivered record in parallel
 * vectors, so tests can check what arrived and in what order. The tests cover duplicate and null
 * additions, removal while earlier snapshots of the list live on, a hook that throws, a hook that
 * logs again from inside its own callback, and concurrent logging while the hook list changes.
 */
#include "orrin_logger.h"

#include "orrin_exception.h"
#include "orrin_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Test hook that appends each delivered record's level, its code and the text of its outer record
// to three vectors kept at equal length.
class Collecting : public orrin::MsgHook {
public:
    void onMessage(const orrin::LogRecord& r) override
    {
        levels.push_back(r.level);
        codes.push_back(r.code);
        // An empty string stands in when there is no outer record, so index i of all three vectors
        // always describes the same delivery.
        outerTexts.push_back(r.outer != nullptr ? r.outer->text : "");
    }
    std::vector<uint32_t> levels;
    std::vector<uint32_t> codes;
    std::vector<std::string> outerTexts;
};

// Builds a record with the given level and code and fixed remaining fields, for tests that only
// care about selection.
orrin::LogRecord record(uint32_t level, uint32_t code)
{
    return orrin::LogRecord{level, code, "file", 1, "function", "text", -1};
}

TEST(Logger, WithoutHooksNothingIsEnabled)
{
    orrin::Logger logger;
    EXPECT_FALSE(logger.isEnabled(7, orrin::ErrorCode::ILLEGAL_STATE));
    // Dispatching with no hooks must not fail and must leave the hook list empty.
    logger.dispatch(record(4, orrin::ErrorCode::ILLEGAL_STATE));
    EXPECT_TRUE(logger.getHooks().empty());
}

TEST(Logger, CategoryMasksSelectByCode)
{
    orrin::Logger logger;
    auto hook = orrin::smart_ptr<Collecting>::create();
    // Mask 0x40 has only bit 6 set, which per the line comments below is the category of
    // SYSCALL_FAILED, so only that code passes at level 4.
    hook->setLevelMasks(4, 0x40);
    logger.addHook(hook);
    EXPECT_TRUE(logger.isEnabled(4, orrin::ErrorCode::SYSCALL_FAILED));  // category 6
    EXPECT_FALSE(logger.isEnabled(4, orrin::ErrorCode::ILLEGAL_STATE)); // category 5
    EXPECT_FALSE(logger.isEnabled(2, orrin::ErrorCode::SYSCALL_FAILED));
    logger.dispatch(record(4, orrin::ErrorCode::SYSCALL_FAILED));
    logger.dispatch(record(4, orrin::ErrorCode::ILLEGAL_STATE));
    ASSERT_EQ(hook->codes.size(), 1u);
    EXPECT_EQ(hook->codes[0], orrin::ErrorCode::SYSCALL_FAILED);
    // Category 0 can never be selected.
    hook->setLevelMasks(4, 0x1);
    EXPECT_FALSE(logger.isEnabled(4, 0x0001));
    logger.disableLevels(4);
    EXPECT_FALSE(logger.isEnabled(4, orrin::ErrorCode::SYSCALL_FAILED));
    logger.enableLevels(4);
    EXPECT_FALSE(logger.isEnabled(4, orrin::ErrorCode::SYSCALL_FAILED)); // category mask was cleared by the 0x1 call
    // After the logger's own setLevelMasks the query passes again; disabling the only hook then
    // makes it fail.
    logger.setLevelMasks(4, 0x40);
    EXPECT_TRUE(logger.isEnabled(4, orrin::ErrorCode::SYSCALL_FAILED));
    hook->setEnabled(false);
    EXPECT_FALSE(logger.isEnabled(4, orrin::ErrorCode::SYSCALL_FAILED));
}

TEST(Logger, AddingTwiceKeepsOneAndRemoveTakesItOut)
{
    orrin::Logger logger;
    auto first = orrin::smart_ptr<Collecting>::create();
    auto second = orrin::smart_ptr<Collecting>::create();
    logger.addHook(first);
    logger.addHook(first);
    logger.addHook(second);
    // A null hook pointer is accepted without effect: the count below stays 2.
    logger.addHook(orrin::MsgHookPtr());
    // getHooks returns a copy, which is checked again after the removal below.
    orrin::MsgHookL hooks = logger.getHooks();
    ASSERT_EQ(hooks.size(), 2u);
    EXPECT_TRUE(hooks.at(0) == second); // most recent first
    logger.removeHook(first);
    EXPECT_EQ(logger.getHooks().size(), 1u);
    EXPECT_EQ(hooks.size(), 2u); // the earlier copy is unchanged
    logger.clearHooks();
    EXPECT_TRUE(logger.getHooks().empty());
}

TEST(Logger, AThrowingHookDoesNotStopTheNext)
{
    class Throwing : public orrin::MsgHook {
    public:
        void onMessage(const orrin::LogRecord&) override { throw std::runtime_error("hook"); }
    };
    orrin::Logger logger;
    auto collecting = orrin::smart_ptr<Collecting>::create();
    auto throwing = orrin::smart_ptr<Throwing>::create();
    collecting->setLevelMasks(1, 0x1FE);
    throwing->setLevelMasks(1, 0x1FE);
    logger.addHook(collecting);
    // Added last, the throwing hook sits first in the list and runs before the collecting hook.
    // The collecting hook's single record proves dispatch went on past the exception.
    logger.addHook(throwing);
    EXPECT_NO_THROW(logger.dispatch(record(1, orrin::ErrorCode::INIT_FAILED)));
    EXPECT_EQ(collecting->levels.size(), 1u);
}

TEST(Logger, AHookLoggingAtItsOwnLevelGetsANestedRecord)
{
    class Echoing : public Collecting {
    public:
        // Keeps a raw pointer to the logger so the callback can dispatch again while the outer
        // dispatch is still running.
        explicit Echoing(orrin::Logger* target) : logger(target) {}
        void onMessage(const orrin::LogRecord& r) override
        {
            Collecting::onMessage(r);
            if (r.level == 4)
                logger->dispatch(orrin::LogRecord{4, orrin::ErrorCode::INIT_FAILED, "inner", 2, "g", "again", -1});
            if (r.level == 4)
                logger->dispatch(orrin::LogRecord{2, orrin::ErrorCode::INIT_FAILED, "inner", 3, "g", "other level", -1});
        }
        orrin::Logger* logger;
    };
    orrin::Logger logger;
    auto hook = orrin::smart_ptr<Echoing>::create(&logger);
    hook->setLevelMasks(4 | 2 | 8, 0x1FE);
    logger.addHook(hook);
    orrin::LogRecord outer = record(4, orrin::ErrorCode::ILLEGAL_STATE);
    logger.dispatch(outer);
    // The outer record, the nested stand-in of the same-level log, then the
    // other-level record delivered in full.
    ASSERT_EQ(hook->levels.size(), 3u);
    EXPECT_EQ(hook->levels[0], 4u);
    EXPECT_EQ(hook->levels[1], 8u);
    EXPECT_EQ(hook->codes[1], orrin::ErrorCode::INIT_FAILED);
    EXPECT_EQ(hook->outerTexts[1], "again");
    EXPECT_EQ(hook->levels[2], 2u);
}

TEST(Logger, ConcurrentLoggingWhileHooksComeAndGo)
{
    // Threads log through the process logger while another adds and removes
    // hooks: walks see snapshots, never a list being changed.
    orrin::Logger logger;
    auto steady = orrin::smart_ptr<Collecting>::create();
    steady->setLevelMasks(4, 0x1FE);
    logger.addHook(steady);
    std::atomic<bool> stop{false};
    // The changer keeps adding and removing a second hook, and each dispatch must still reach
    // steady exactly once.
    std::thread changer([&]() {
        while (!stop) {
            auto passing = orrin::smart_ptr<Collecting>::create();
            passing->setLevelMasks(4, 0x1FE);
            logger.addHook(passing);
            logger.getHooks();
            logger.removeHook(passing);
        }
    });
    std::vector<std::thread> loggers;
    for (int t = 0; t < 8; ++t) {
        loggers.emplace_back([&logger]() {
            for (int i = 0; i < 2000; ++i) {
                // isEnabled and dispatch are separate calls, so the list may change between them.
                // steady stays in the list throughout, so its count stays exact.
                if (logger.isEnabled(4, orrin::ErrorCode::SYSCALL_FAILED))
                    logger.dispatch(orrin::LogRecord{4, orrin::ErrorCode::SYSCALL_FAILED, "f", i, "g", "t", -1});
            }
        });
    }
    for (auto& thread : loggers)
        thread.join();
    stop = true;
    changer.join();
    // 8 threads times 2000 records each: steady must have seen all 16000.
    EXPECT_EQ(steady->levels.size(), 8u * 2000u);
}

TEST(Logger, ConcurrentFirstUseCreatesOneProcessLogger)
{
    // Each thread stores what its racing first call to System::getLogger returned; every slot must
    // hold the same non-null pointer.
    std::vector<orrin::Logger*> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&seen, t]() { seen[t] = orrin::System::getLogger(); });
    for (auto& thread : threads)
        thread.join();
    for (orrin::Logger* logger : seen)
        EXPECT_EQ(logger, seen[0]);
    EXPECT_NE(seen[0], nullptr);
}

} // namespace
