#ifndef VEXAL_LIVE_INPUT_ISTREAM_H
#define VEXAL_LIVE_INPUT_ISTREAM_H

#include "orrin_ethernet_message_writer.h"
#include "orrin_istream.h"
#include "orrin_thread_pool.h"

#include <cstdint>

namespace vexal {

// A script input that arrives as its writer sends it (a pipe, a terminal).
// Before every read or skip of the inner stream, which may wait for that
// writer, the run catches up with what it has read: the pool, when there is
// one, hands its queued units to idle threads, so no unit waits for the
// next line of a slow input; and the frames written so far are flushed to
// the outputs, so that whoever reads the capture meanwhile has every frame
// of the units already run. Otherwise the inner stream's bytes pass
// unchanged.
class LiveInputIstream : public orrin::Istream {
public:
    // An empty inner stream or output raises
    // orrin::ErrorCode::ARGUMENT_REQUIRED; the pool may be empty.
    LiveInputIstream(const orrin::IstreamPtr& inner, const orrin::smart_ptr<orrin::ThreadPool>& pool,
                     const orrin::EthernetMessageWriterPtr& output);
    ~LiveInputIstream() override;

    // The inner stream's.
    bool isEnd() const override;
    // ThreadPool::releaseQueue, then the output's flush (whose failure
    // raises here), then the inner stream's.
    uint32_t read(uint8_t* data, uint32_t length) override;
    using orrin::Istream::read;
    uint32_t skip(uint32_t length) override;

private:
    void catchUp();

    orrin::IstreamPtr inner;
    orrin::smart_ptr<orrin::ThreadPool> pool;
    orrin::EthernetMessageWriterPtr output;
};

} // namespace vexal

#endif
