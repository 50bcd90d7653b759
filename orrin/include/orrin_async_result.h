#ifndef ORRIN_ASYNC_RESULT_H
#define ORRIN_ASYNC_RESULT_H

namespace orrin {

// The three-valued outcome of asynchronous resolvers and connectors: null
// while pending, else a pointer to one of two constants that live for the
// whole process. Callers test for null first.
struct AsyncResult {
    static constexpr bool SUCCEEDED = true;
    static constexpr bool FAILED = false;

    static const bool* succeeded() noexcept { return &SUCCEEDED; }
    static const bool* failed() noexcept { return &FAILED; }
    static const bool* of(bool success) noexcept { return success ? &SUCCEEDED : &FAILED; }
};

} // namespace orrin

#endif
