#ifndef ORRIN_LOCKING_SYSLOG_CLIENT_H
#define ORRIN_LOCKING_SYSLOG_CLIENT_H

#include "orrin_primitive_mutex.h"
#include "orrin_syslog_client.h"

namespace orrin {

// Serialises the sends of one client shared by several threads: each line
// goes out whole under the mutex. Lines are built outside the lock, on this
// wrapper's own host name. A send that raises releases the mutex.
class LockingSyslogClient : public SyslogClient {
public:
    // A null client raises ErrorCode::ARGUMENT_REQUIRED "Syslog client is required.".
    explicit LockingSyslogClient(SyslogClientPtr client);
    ~LockingSyslogClient() override = default;

    void send(const cstring& line) override;

    const SyslogClientPtr& getClient() const { return client; }

private:
    PrimitiveMutex mutex;
    SyslogClientPtr client;
};

} // namespace orrin

#endif
