#ifndef ORRIN_LOGGER_H
#define ORRIN_LOGGER_H

#include "orrin_critical_section.h"
#include "orrin_list.h"
#include "orrin_log_record.h"
#include "orrin_msg_hook.h"
#include "orrin_primitive_mutex.h"
#include "orrin_smart_ptr.h"

#include <cstdint>
#include <pthread.h>

namespace orrin {

using MsgHookPtr = smart_ptr<MsgHook>;
using MsgHookL = List<MsgHookPtr>;

// Receives the log records of the reporting path and hands each to the
// registered hooks (most recently added first). With no hook, isEnabled
// answers false at once and nothing is logged.
//
// The hook list is guarded by its own mutex: changes are made under it, and
// every walk works on a snapshot (a shared copy) taken under it, so hooks may
// be added and removed while other threads log. Hook calls are serialised;
// a hook that logs from inside onMessage at a level its thread is already
// dispatching receives a nested record (level 8) instead of recursing.
class Logger {
public:
    // Raises noresource_exception ErrorCode::THREAD_KEY_CREATE_FAILED when no thread key can be made.
    Logger();
    virtual ~Logger();

    // Every hook's level mask gains levels.
    virtual void enableLevels(uint32_t levels);
    // Every hook's setLevelMasks.
    virtual void setLevelMasks(uint32_t levels, uint32_t categories);
    // Every hook's level mask loses levels.
    virtual void disableLevels(uint32_t levels);
    // True when some hook would accept records of these levels and code.
    virtual bool isEnabled(uint32_t levels, uint32_t code);
    // Offers the record to every hook; exceptions thrown by hooks are dropped.
    virtual void dispatch(const LogRecord& record);
    // Adds the hook at the front; null and hooks already present are ignored.
    virtual void addHook(const MsgHookPtr& hook);
    // Removes every entry holding that hook.
    virtual void removeHook(const MsgHookPtr& hook);
    // A copy sharing the current list.
    virtual MsgHookL getHooks();
    virtual void clearHooks();

private:
    // Owns the thread key, so that a failure while the later members are
    // built still deletes it.
    struct ThreadKey {
        ThreadKey();
        ~ThreadKey();
        pthread_key_t key;
    };

    MsgHookL snapshot();
    void offer(const MsgHookL& hooks, const LogRecord& record);

    ThreadKey threadKey;
    PrimitiveMutex hooksLock;
    // Recursive: a hook that logs at a level its thread is not yet
    // dispatching passes through dispatch again on the same thread.
    CriticalSection dispatchLock;
    MsgHookL hooks;
    // Number of hooks, read without the lock so that the common case of no
    // hook costs one atomic load.
    int32_t hookCount;
};

} // namespace orrin

#endif
