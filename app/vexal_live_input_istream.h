#ifndef VEXAL_POOL_RELEASING_ISTREAM_H
#define VEXAL_POOL_RELEASING_ISTREAM_H

#include "orrin_istream.h"
#include "orrin_thread_pool.h"

#include <cstdint>

namespace vexal {

// A script input in front of which the engine's deferred pool jobs are
// released: before every read or skip of the inner stream, which may block
// (a pipe, a terminal), the pool hands its queued units to idle threads, so
// no unit waits for the next line of a slow input. Otherwise the inner
// stream's bytes pass unchanged.
class PoolReleasingIstream : public orrin::Istream {
public:
    // An empty inner stream or pool raises orrin::ErrorCode::ARGUMENT_REQUIRED.
    PoolReleasingIstream(const orrin::IstreamPtr& inner, const orrin::smart_ptr<orrin::ThreadPool>& pool);
    ~PoolReleasingIstream() override;

    // The inner stream's.
    bool isEnd() const override;
    // ThreadPool::releaseQueue, then the inner stream's.
    uint32_t read(uint8_t* data, uint32_t length) override;
    using orrin::Istream::read;
    uint32_t skip(uint32_t length) override;

private:
    orrin::IstreamPtr inner;
    orrin::smart_ptr<orrin::ThreadPool> pool;
};

} // namespace vexal

#endif
