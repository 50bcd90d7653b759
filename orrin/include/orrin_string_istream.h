#ifndef ORRIN_STRING_ISTREAM_H
#define ORRIN_STRING_ISTREAM_H

#include "orrin_prefetchable_istream.h"
#include "orrin_random_access_istream.h"

namespace orrin {

// Reads its own unshared copy of a String. Seeking clamps the position to
// [0, length].
class StringIstream : public PrefetchableIstream, public RandomAccessIstream {
public:
    explicit StringIstream(const String& text);

    bool isEnd() const override;
    uint32_t read(uint8_t* data, uint32_t length) override;
    using Istream::read;
    uint32_t skip(uint32_t length) override;
    // All remaining bytes, whatever length is.
    cbytes peek(uint32_t length) override;
    // Whence 0, 1, 2; another value raises ErrorCode::INVALID_ARGUMENT.
    virtual uint64_t seek(int64_t offset, int whence) override;
    // Replaces the copy and restarts at its first byte.
    virtual void replace(const String& text);

private:
    String text;
    const char* current;
    uint32_t remaining;
};

} // namespace orrin

#endif
