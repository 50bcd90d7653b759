/*
 * Wraps an Ostream with a Filter, so that bytes posted here are converted by the filter and
 * written to the output. The DEFERRED_INIT flag postpones filter->init until the first post or an
 * explicit init; while the flag is set, flush and close leave the filter and the output alone.
 * close finishes the filter and drops the output, after which checkOpen makes every call except
 * close raise ALREADY_CLOSED.
 */
#include "orrin_filter_ostream.h"

#include "orrin_system.h"

namespace orrin {

FilterOstream::FilterOstream(OstreamPtr outputStream, FilterPtr filterObject, uint32_t flagWord)
    : flags(flagWord), filter(std::move(filterObject)), output(std::move(outputStream)), finished(false)
{
    if (!output || !filter) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    if ((flags & DEFERRED_INIT) == 0) {
        filter->init();
    }
}

FilterOstream::~FilterOstream()
{
    // An output that is still present and initialised means close was never called. The filter is
    // finished here, and any error is reported instead of thrown.
    if (!output || (flags & DEFERRED_INIT) != 0) {
        return;
    }
    System::report(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0x4401, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                   "FilterOstream still active.");
    try {
        filter->finish(*output);
    } catch (...) {
        System::report(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0xC405, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                       "Incompleted output process.");
    }
}

void FilterOstream::checkOpen() const
{
    if (!output) {
        ORRIN_RAISE(ErrorCode::ALREADY_CLOSED, "Output device already closed.");
    }
}

uint32_t FilterOstream::post(const uint8_t* data, uint32_t length)
{
    checkOpen();
    // Deferred initialisation happens on the first post, even an empty one, because the flag is
    // cleared right away.
    if ((flags & DEFERRED_INIT) != 0) {
        filter->init();
        flags &= ~DEFERRED_INIT;
        finished = false;
    }
    // An empty post returns before the null check, so (nullptr, 0) is accepted.
    if (length == 0) {
        return 0;
    }
    if (data == nullptr) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    if (finished) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Filter has already been finished.");
    }
    const uint8_t* rest = data;
    uint32_t left = length;
    // update may take only part of the data each time; the loop runs until all of it is consumed,
    // so post returns the full length.
    while (left != 0) {
        uint32_t used = 0;
        filter->update(*output, rest, left, &used);
        rest += used;
        left -= used;
    }
    return length;
}

void FilterOstream::flush()
{
    checkOpen();
    if ((flags & DEFERRED_INIT) == 0) {
        output->flush();
    }
}

void FilterOstream::init()
{
    checkOpen();
    filter->init();
    flags &= ~DEFERRED_INIT;
    // Clearing finished here is what lets data be posted again after finish.
    finished = false;
}

void FilterOstream::finish()
{
    checkOpen();
    filter->finish(*output);
    finished = true;
}

void FilterOstream::close()
{
    if (!output) {
        return;
    }
    if ((flags & DEFERRED_INIT) == 0) {
        filter->finish(*output);
        finished = true;
    }
    output = OstreamPtr();
}

} // namespace orrin
