#ifndef ORRIN_FILTER_OSTREAM_H
#define ORRIN_FILTER_OSTREAM_H

#include "orrin_filter.h"
#include "orrin_ostream.h"

#include <cstdint>

namespace orrin {

// An output stream that passes everything written to it through a filter
// into an inner stream (the capture written through a compressor, for one).
// The filter's kept-back output comes out only at finish() or close().
//
// States: inactive (made with DEFERRED_INIT, filter not yet initialised),
// active, closed. Every operation but close() on a closed stream raises
// ErrorCode::ALREADY_CLOSED "Output device already closed.". Errors of the filter or the inner
// stream pass through unchanged; a failed close() leaves the stream active
// so that a later close() or the destructor tries the finish again.
class FilterOstream : public Ostream {
public:
    // Flag: initialise the filter only at the first post (or init()), so a
    // stream closed without a write leaves the inner stream untouched.
    static constexpr uint32_t DEFERRED_INIT = 1;

    // An empty output or filter raises ErrorCode::ARGUMENT_REQUIRED. Without DEFERRED_INIT the
    // filter's init runs at once. The flags are kept as given.
    FilterOstream(OstreamPtr output, FilterPtr filter, uint32_t flags);

    // Initialises the filter first when still inactive; then hands all the
    // data to the filter's update to a stream and returns the length. After
    // finish() the filter must be restarted with init(): writing before that
    // raises ErrorCode::ILLEGAL_STATE "Filter has already been finished.", since a finished
    // filter consumes nothing and the write could never complete.
    uint32_t post(const uint8_t* data, uint32_t length) override;
    // Active: the filter's finish into the inner stream, then the inner
    // stream is let go (not closed: its last holder closes it). Closed:
    // nothing.
    void close() override;
    // Flushes the inner stream (nothing while inactive). Output the filter
    // keeps back is not forced out.
    void flush() override;
    // Starts a new computation of the filter, e.g. after finish().
    virtual void init();
    // The filter's finish into the inner stream; the stream stays active.
    virtual void finish();

    // Logs and swallows failures when destroyed while active (after trying
    // the filter's finish once more); never throws.
    ~FilterOstream() override;

private:
    void checkOpen() const;

    uint32_t flags;
    FilterPtr filter;
    OstreamPtr output;
    // finish() ran and no init() since: the filter takes no more input.
    bool finished;
};

} // namespace orrin

#endif
