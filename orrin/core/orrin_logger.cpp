/*
 * Fans log records out to a set of message hooks. The hook list is guarded by hooksLock and read
 * through snapshot, so the level-setting loops, isEnabled and dispatch work on the list as it was
 * when read. hookCount tracks the list size, which lets isEnabled and dispatch return early
 * without taking the lock. dispatch marks the levels it is delivering in a per-thread value under
 * threadKey, so a hook that logs again at such a level on the same thread produces a nested record
 * instead of recursing. Delivery of top-level records is serialised by dispatchLock.
 */
#include "orrin_logger.h"

#include "orrin_platform.h"
#include "orrin_scoped_lock.h"

#include <cstdint>
#include <exception>

namespace orrin {

namespace {

// The per-thread value is the mask of levels the thread is dispatching.
uint32_t maskOf(const void* value)
{
    // Levels fit in 32 bits, so the round trip through a pointer-sized thread value keeps the mask
    // unchanged.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
}

const void* valueOf(uint32_t mask)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(mask));
}

} // namespace

Logger::ThreadKey::ThreadKey() : key(Platform::createThreadKey())
{
}

Logger::ThreadKey::~ThreadKey()
{
    Platform::deleteThreadKey(key);
}

Logger::Logger() : hookCount(0)
{
}

Logger::~Logger() = default;

// The lock is held only while the list is read, so callers call hooks after it has been released.
MsgHookL Logger::snapshot()
{
    ScopedLock guard(hooksLock);
    return hooks;
}

void Logger::enableLevels(uint32_t levels)
{
    const MsgHookL current = snapshot();
    for (const MsgHookPtr& hook : current)
        hook->enableLevels(levels);
}

void Logger::setLevelMasks(uint32_t levels, uint32_t categories)
{
    const MsgHookL current = snapshot();
    for (const MsgHookPtr& hook : current)
        hook->setLevelMasks(levels, categories);
}

void Logger::disableLevels(uint32_t levels)
{
    const MsgHookL current = snapshot();
    for (const MsgHookPtr& hook : current)
        hook->disableLevels(levels);
}

bool Logger::isEnabled(uint32_t levels, uint32_t code)
{
    // The atomic count lets a logger with no hooks answer without locking.
    if (Platform::atomicLoad(&hookCount) == 0)
        return false;
    const MsgHookL current = snapshot();
    for (const MsgHookPtr& hook : current) {
        if (hook->isEnabled(levels, code))
            return true;
    }
    return false;
}

void Logger::offer(const MsgHookL& list, const LogRecord& record)
{
    for (const MsgHookPtr& hook : list) {
        try {
            hook->accept(record);
        } catch (...) {
            // A failing hook must not keep the record from the others, nor
            // turn a log call into a failure of the caller.
        }
    }
}

void Logger::dispatch(const LogRecord& record)
{
    if (Platform::atomicLoad(&hookCount) == 0)
        return;
    const MsgHookL current = snapshot();
    uint32_t dispatching = maskOf(Platform::getThreadValue(threadKey.key));
    // Same-thread re-entry at a level already in flight: the record is wrapped as LEVEL_NESTED
    // pointing at the original and offered without dispatchLock, which this thread already holds.
    if ((dispatching & record.level) != 0) {
        LogRecord nested{LogRecord::LEVEL_NESTED, record.code, nullptr, 0, nullptr, nullptr, 0, &record};
        offer(current, nested);
        return;
    }
    try {
        // The level bits are added before delivery and restored afterwards, so a nested call sees
        // them and any outer levels stay set.
        Platform::setThreadValue(threadKey.key, valueOf(dispatching | record.level));
        {
            ScopedLock guard(dispatchLock);
            offer(current, record);
        }
        Platform::setThreadValue(threadKey.key, valueOf(dispatching));
    } catch (...) {
        // The per-thread mask could not be stored: nested logging would no
        // longer be recognised, and no exception may leave a log call.
        std::terminate();
    }
}

void Logger::addHook(const MsgHookPtr& hook)
{
    if (hook.isNull())
        return;
    ScopedLock guard(hooksLock);
    // The same hook is never added twice; new hooks go to the front.
    for (const MsgHookPtr& present : hooks.getPayload()) {
        if (present == hook)
            return;
    }
    hooks.push_front(hook);
    Platform::atomicIncrement(&hookCount);
}

void Logger::removeHook(const MsgHookPtr& hook)
{
    if (hook.isNull())
        return;
    ScopedLock guard(hooksLock);
    size_t before = hooks.size();
    hooks.remove(hook);
    // hookCount drops by as many entries as remove took out, which keeps it equal to the list
    // size.
    for (size_t removed = before - hooks.size(); removed > 0; --removed)
        Platform::atomicDecrement(&hookCount);
}

MsgHookL Logger::getHooks()
{
    return snapshot();
}

void Logger::clearHooks()
{
    ScopedLock guard(hooksLock);
    hooks = MsgHookL();
    // The count is reset in the same locked section that empties the list.
    Platform::atomicExchange(&hookCount, 0);
}

} // namespace orrin
