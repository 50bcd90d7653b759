/*
 * Serializes send calls to a wrapped syslog client behind one mutex, so several threads can share
 * it; construction requires a non-null client.
 */
#include "orrin_locking_syslog_client.h"

#include "orrin_scoped_lock.h"
#include "orrin_system.h"

namespace orrin {

LockingSyslogClient::LockingSyslogClient(SyslogClientPtr wrapped) : client(wrapped)
{
    if (client.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Syslog client is required.");
}

void LockingSyslogClient::send(const cstring& line)
{
    ScopedLock guard(mutex);
    client->send(line);
}

} // namespace orrin
