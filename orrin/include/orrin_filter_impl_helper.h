#ifndef ORRIN_FILTER_IMPL_HELPER_H
#define ORRIN_FILTER_IMPL_HELPER_H

#include "orrin_filter.h"
#include "orrin_noncopyable.h"

#include <cstdint>

namespace orrin {

// Base of filters that only know how to transform one buffer into another
// (the block ciphers): the subclass supplies innerUpdate and innerFinish,
// and this class builds the stream forms over a 4096-byte work buffer that
// stages input read from an Istream.
//
// States: ready (updates allowed); finishing, after a finish that returned
// false, when updates raise ErrorCode::NOT_FOUND "This filter has already been
// updated."; finished, when the buffer update reports nothing and finish
// gives nothing. init() returns to ready from any state.
class FilterImplHelper : public Filter, private noncopyable {
public:
    static constexpr uint32_t WORK_SIZE = 4096;

    // Allocates the work buffer; raises ErrorCode::OUT_OF_MEMORY when memory is exhausted.
    FilterImplHelper();
    // Wipes and frees the work buffer (it may hold plaintext).
    ~FilterImplHelper() override;

    // reset(). Subclasses reset their own state first and then call this
    // (or reset).
    void init() override;
    // Output length 0 consumes nothing; staged input is used before the
    // caller's, which is then left untouched (inUsed 0).
    void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                uint32_t* inUsed) override;
    // At most 4096 bytes of output per call; callers loop. A finished
    // filter given input raises ErrorCode::ILLEGAL_STATE "Filter has already been finished."
    // rather than report no progress forever.
    void update(Ostream& out, const uint8_t* in, uint32_t inLen, uint32_t* inUsed) override;
    // Reads at most min(outLen, 4096) bytes when nothing is staged.
    void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in) override;
    bool finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed) override;
    void finish(Ostream& out) override;

protected:
    // State bits, set by the subclass's innerFinish.
    static constexpr uint32_t STATE_FINISHING = 1;
    static constexpr uint32_t STATE_FINISHED = 2;

    // Transforms a prefix of the input into output, setting both counts, as
    // the buffer update of the contract does (also called with no input).
    virtual void innerUpdate(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                             uint32_t* inUsed) = 0;
    // Sets STATE_FINISHING on entry, gives the remaining output, and sets
    // STATE_FINISHED and returns true with the last byte; false when the area
    // is full first; true at once when already finished.
    virtual bool innerFinish(uint8_t* out, uint32_t outLen, uint32_t* outUsed) = 0;

    // Clears the state bits and drops staged input.
    void reset() noexcept;

    uint32_t state;

private:
    void checkUpdatable() const;

    uint8_t* work;
    uint32_t workCapacity;
    uint8_t* pendingStart;
    uint8_t* pendingEnd;
};

} // namespace orrin

#endif
