#include "vexal_pool_releasing_istream.h"

#include "orrin_system.h"

namespace vexal {

PoolReleasingIstream::PoolReleasingIstream(const orrin::IstreamPtr& inner,
                                           const orrin::smart_ptr<orrin::ThreadPool>& pool)
    : inner(inner), pool(pool)
{
    if (this->inner.isNull() || this->pool.isNull())
        ORRIN_RAISE(orrin::ErrorCode::ARGUMENT_REQUIRED, orrin::NO_MESSAGE);
}

PoolReleasingIstream::~PoolReleasingIstream() {}

bool PoolReleasingIstream::isEnd() const
{
    return inner->isEnd();
}

uint32_t PoolReleasingIstream::read(uint8_t* data, uint32_t length)
{
    pool->releaseQueue();
    return inner->read(data, length);
}

uint32_t PoolReleasingIstream::skip(uint32_t length)
{
    pool->releaseQueue();
    return inner->skip(length);
}

} // namespace vexal
