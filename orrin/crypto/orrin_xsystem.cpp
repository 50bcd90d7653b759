#include "orrin_xsystem.h"

#include "orrin_scoped_lock.h"
#include "orrin_std_csp.h"
#include "orrin_system.h"
#include "orrin_thread_synchronizer.h"

#include <cstdint>

namespace orrin {

namespace {

// The pool's threads are the key generation's workers; a key is generated
// once per process, so an idle worker leaves at once instead of lingering
// (the pool counts its time-out in whole seconds).
constexpr uint32_t POOL_IDLE_TIMEOUT_SECONDS = 0;

smart_ptr<CryptoServiceSelector> makeSelector()
{
    smart_ptr<CryptoServiceSelector> made = smart_ptr<CryptoServiceSelector>::create();
    made->push_back(smart_ptr<CryptoServiceProvider>(smart_ptr<StdCsp>::create()));
    return made;
}

} // namespace

Xsystem Xsystem::xsystem;

// Asking for the selector here builds it during static initialisation even
// when nothing else does before main.
Xsystem::Xsystem()
{
    getCryptoServiceSelector();
}

Xsystem::~Xsystem()
{
    pool = smart_ptr<ThreadPool>();
}

smart_ptr<CryptoServiceSelector> Xsystem::getCryptoServiceSelector()
{
    // Built by its first caller, so a static object of another file that
    // asks for it during static initialisation finds it made whatever the
    // order of files; read-only afterwards.
    static const smart_ptr<CryptoServiceSelector> selector = makeSelector();
    return selector;
}

smart_ptr<ThreadPool> Xsystem::getThreadPool()
{
    ScopedLock guard(*System::getInstance());
    if (xsystem.pool.isNull()) {
        smart_ptr<ThreadPool> created =
            smart_ptr<ThreadPool>::create(smart_ptr<ThreadSynchronizer>::create(), 0, UINT32_MAX);
        created->setIdleTimeout(POOL_IDLE_TIMEOUT_SECONDS);
        xsystem.pool = created;
    }
    return xsystem.pool;
}

} // namespace orrin
