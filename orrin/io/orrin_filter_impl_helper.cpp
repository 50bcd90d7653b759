/*
 * Drives filters whose conversion is done by innerUpdate and innerFinish. Input that has to wait
 * between calls sits in the work buffer between pendingStart and pendingEnd. Every update converts
 * that pending region before it takes new input, and finish drains it before calling innerFinish.
 * The Ostream overloads convert into a leased pooled buffer and write the result out, while the
 * array overloads write straight into the caller's memory. The STATE_FINISHING and STATE_FINISHED
 * bits in state stop further updates.
 */
#include "orrin_filter_impl_helper.h"

#include "orrin_istream.h"
#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_memory_util.h"
#include "orrin_ostream.h"
#include "orrin_system.h"

#include <cstdlib>
#include <cstring>

namespace orrin {

FilterImplHelper::FilterImplHelper()
    : state(0), work(static_cast<uint8_t*>(MemoryUtil::xmalloc(WORK_SIZE))), workCapacity(WORK_SIZE),
      pendingStart(work), pendingEnd(work)
{
}

FilterImplHelper::~FilterImplHelper()
{
    // The Istream overload reads input into work, so the buffer is wiped before it is freed.
    explicit_bzero(work, workCapacity);
    std::free(work);
}

void FilterImplHelper::init()
{
    reset();
}

void FilterImplHelper::reset() noexcept
{
    // Only the pending region is emptied; the bytes in work are left as they are.
    state = 0;
    pendingStart = work;
    pendingEnd = work;
}

void FilterImplHelper::checkUpdatable() const
{
    if ((state & STATE_FINISHING) != 0) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "This filter has already been updated.");
    }
}

void FilterImplHelper::update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                              uint32_t* inUsed)
{
    checkArea(out, outLen);
    checkArea(in, inLen);
    checkCount(outUsed);
    checkCount(inUsed);
    *outUsed = 0;
    *inUsed = 0;
    // A finished filter accepts the call but produces and consumes nothing, and both counts stay
    // 0.
    if ((state & STATE_FINISHED) != 0) {
        return;
    }
    checkUpdatable();
    // With no room for output nothing is produced, so the input is not consumed either.
    if (outLen == 0) {
        return;
    }
    // While pending bytes remain, only they are converted and *inUsed stays 0, so the caller must
    // offer the same input again.
    if (pendingStart != pendingEnd) {
        uint32_t used = 0;
        innerUpdate(out, outLen, outUsed, pendingStart, uint32_t(pendingEnd - pendingStart), &used);
        pendingStart += used;
    } else if (inLen != 0) {
        innerUpdate(out, outLen, outUsed, in, inLen, inUsed);
    }
}

void FilterImplHelper::update(Ostream& out, const uint8_t* in, uint32_t inLen, uint32_t* inUsed)
{
    checkArea(in, inLen);
    checkCount(inUsed);
    *inUsed = 0;
    if ((state & STATE_FINISHED) != 0) {
        // After finishing, an empty call is allowed, but any real input is an error.
        if (inLen != 0) {
            ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Filter has already been finished.");
        }
        return;
    }
    checkUpdatable();
    // Each call converts at most one pooled buffer's worth, and whatever was produced is written
    // out before returning.
    LargeFixedBufferPool::ScopedBuffer lease;
    uint32_t produced = 0;
    if (pendingStart != pendingEnd) {
        uint32_t used = 0;
        innerUpdate(lease.data, lease.size, &produced, pendingStart, uint32_t(pendingEnd - pendingStart), &used);
        pendingStart += used;
    } else if (inLen == 0) {
        return;
    } else {
        innerUpdate(lease.data, lease.size, &produced, in, inLen, inUsed);
    }
    out.write(lease.data, produced);
}

void FilterImplHelper::update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in)
{
    checkArea(out, outLen);
    checkCount(outUsed);
    *outUsed = 0;
    if ((state & STATE_FINISHED) != 0 || outLen == 0) {
        return;
    }
    checkUpdatable();
    if (pendingStart == pendingEnd) {
        pendingStart = work;
        // The stream is read only when nothing is pending, and then at most min(outLen,
        // workCapacity) bytes.
        pendingEnd = work + in.readAll(work, outLen < workCapacity ? outLen : workCapacity);
    }
    uint32_t total = 0;
    do {
        uint32_t produced = 0;
        uint32_t used = 0;
        innerUpdate(out + total, outLen - total, &produced, pendingStart, uint32_t(pendingEnd - pendingStart), &used);
        pendingStart += used;
        total += produced;
        // A step that neither produced nor consumed ends the loop instead of repeating it.
        if (produced == 0 && used == 0) {
            break;
        }
    } while (total < outLen && pendingStart != pendingEnd);
    *outUsed = total;
}

bool FilterImplHelper::finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed)
{
    checkArea(out, outLen);
    checkCount(outUsed);
    *outUsed = 0;
    uint32_t total = 0;
    // Pending bytes must all be converted before innerFinish may emit the filter's own tail.
    while (pendingStart != pendingEnd) {
        uint32_t produced = 0;
        uint32_t used = 0;
        innerUpdate(out + total, outLen - total, &produced, pendingStart, uint32_t(pendingEnd - pendingStart), &used);
        pendingStart += used;
        total += produced;
        *outUsed = total;
        // false tells the caller to call again with fresh room; the bytes still pending stay for
        // that call.
        if (pendingStart != pendingEnd && (total == outLen || (produced == 0 && used == 0))) {
            return false;
        }
    }
    uint32_t produced = 0;
    // A null out is passed on unchanged so that no offset is added to a null pointer.
    bool done = innerFinish(out == nullptr ? nullptr : out + total, outLen - total, &produced);
    *outUsed = total + produced;
    return done;
}

void FilterImplHelper::finish(Ostream& out)
{
    LargeFixedBufferPool::ScopedBuffer lease;
    // finish is repeated with the same leased buffer, and each chunk is written out, until it
    // reports done.
    for (;;) {
        uint32_t produced = 0;
        bool done = finish(lease.data, lease.size, &produced);
        out.write(lease.data, produced);
        if (done) {
            return;
        }
        // A round that is not done and produced nothing would repeat forever, so it raises
        // instead.
        if (produced == 0) {
            ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Filter made no progress while finishing.");
        }
    }
}

} // namespace orrin
