/*
 * Passes an inner stream's bytes through unchanged. Before each read or skip it releases the
 * pool's queued units and flushes the output, so a flush error is raised before any byte is read.
 * isEnd does no catching up.
 */
#include "vexal_live_input_istream.h"

#include "orrin_system.h"

namespace vexal {

LiveInputIstream::LiveInputIstream(const orrin::IstreamPtr& inner, const orrin::smart_ptr<orrin::ThreadPool>& pool,
                                   const orrin::EthernetMessageWriterPtr& output)
    : inner(inner), pool(pool), output(output)
{
    if (this->inner.isNull() || this->output.isNull())
        ORRIN_RAISE(orrin::ErrorCode::ARGUMENT_REQUIRED, orrin::NO_MESSAGE);
}

LiveInputIstream::~LiveInputIstream() {}

bool LiveInputIstream::isEnd() const
{
    return inner->isEnd();
}

uint32_t LiveInputIstream::read(uint8_t* data, uint32_t length)
{
    catchUp();
    return inner->read(data, length);
}

uint32_t LiveInputIstream::skip(uint32_t length)
{
    catchUp();
    return inner->skip(length);
}

void LiveInputIstream::catchUp()
{
    if (!pool.isNull())
        pool->releaseQueue();
    output->flush();
}

} // namespace vexal
