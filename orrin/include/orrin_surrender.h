#ifndef ORRIN_SURRENDER_H
#define ORRIN_SURRENDER_H

#include <cstdint>

namespace orrin {

// Cancellation flag that long computations poll between attempts. States:
// 0 running, 1 surrendered (cancelled), 2 finished (a worker completed the
// job, so its siblings may stop). Each operation returns the previous state.
class Surrender {
public:
    virtual ~Surrender() = default;
    // finished -> running.
    virtual int32_t reopen() = 0;
    // running -> finished.
    virtual int32_t finish() = 0;
    // True when surrendered or finished.
    virtual bool isSurrendered() = 0;
    // any -> running.
    virtual int32_t reset() = 0;
    // any -> surrendered.
    virtual int32_t surrender() = 0;
};

} // namespace orrin

#endif
