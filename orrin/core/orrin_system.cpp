#include "orrin_system.h"

#include "orrin_iconv_prov.h"
#include "orrin_logger.h"
#include "orrin_scoped_lock.h"
#include "orrin_secure_randomizer.h"
#include "orrin_std_randomizer.h"

#include <csignal>
#include <new>

namespace orrin {

namespace {

alignas(System) unsigned char instanceStorage[sizeof(System)];

// Set while this thread creates the process logger, so that a failure inside
// that creation is reported without asking for the logger again.
thread_local bool creatingLogger = false;

} // namespace

System::System() : zoneOffset(0), loggerAddress(nullptr), randomizerAddress(nullptr), flags(0)
{
    // Writes to closed pipes and sockets must fail with EPIPE instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);
    tzset();
    time_t now = time(nullptr);
    if (now != static_cast<time_t>(-1))
        zoneOffset = computeZoneOffset(now);
}

System::~System() = default;

System* System::getInstance()
{
    // Built in static storage on first use and never destroyed: reports from
    // static destructors and from threads still running at exit need it.
    static System* const instance = new (instanceStorage) System();
    return instance;
}

Logger* System::getLogger()
{
    System* system = getInstance();
    Logger* created = __atomic_load_n(&system->loggerAddress, __ATOMIC_ACQUIRE);
    if (created != nullptr)
        return created;
    ScopedLock guard(*system);
    if (system->logger.isNull() && !creatingLogger) {
        creatingLogger = true;
        try {
            system->logger = smart_ptr<Logger>::create();
        } catch (...) {
            creatingLogger = false;
            throw;
        }
        creatingLogger = false;
        __atomic_store_n(&system->loggerAddress, system->logger.get(), __ATOMIC_RELEASE);
    }
    return system->logger.get();
}

Logger* System::getLoggerCalmly()
{
    try {
        return getLogger();
    } catch (...) {
        return nullptr;
    }
}

smart_ptr<Randomizer> System::getRandomizer()
{
    System* system = getInstance();
    // Created once and never replaced: once it is there, the threads that
    // draw for every unit they run need not meet at the process lock.
    if (__atomic_load_n(&system->randomizerAddress, __ATOMIC_ACQUIRE) != nullptr)
        return system->randomizer;
    ScopedLock guard(*system);
    if (system->randomizer.isNull()) {
        system->randomizer = smart_ptr<StdRandomizer>::create();
        __atomic_store_n(&system->randomizerAddress, system->randomizer.get(), __ATOMIC_RELEASE);
    }
    return system->randomizer;
}

smart_ptr<Randomizer> System::getSecureRandomizer()
{
    System* system = getInstance();
    ScopedLock guard(*system);
    if (system->secureRandomizer.isNull())
        system->secureRandomizer = smart_ptr<SecureRandomizer>::create();
    return system->secureRandomizer;
}

smart_ptr<Iconv> System::getIconv()
{
    System* system = getInstance();
    ScopedLock guard(*system);
    if (system->iconv.isNull())
        system->iconv = IconvProv().getIconv();
    return system->iconv;
}

int32_t System::getZoneOffset()
{
    return getInstance()->zoneOffset;
}

int32_t System::computeZoneOffset(time_t t)
{
    // tm_gmtoff already holds the offset in force at t, daylight saving time
    // included; converting a UTC broken-down time back with mktime would
    // read it as standard time and lose the daylight-saving hour.
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    return static_cast<int32_t>(local.tm_gmtoff);
}

uint32_t System::getFlags()
{
    return __atomic_load_n(&getInstance()->flags, __ATOMIC_ACQUIRE);
}

void System::setFlags(uint32_t value)
{
    __atomic_store_n(&getInstance()->flags, value, __ATOMIC_RELEASE);
}

// Constructing the singleton while the library's static initialisers run
// puts the process-wide settings (SIGPIPE ignored) in place before main.
[[maybe_unused]] static System* const c_instance = System::getInstance();

} // namespace orrin
