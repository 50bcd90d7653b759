/*
 * Wraps a StreamCipher as a Filter. Each update passes bytes one for one through the subclass's
 * transform (encrypt or decrypt), so the output produced equals the input consumed. init must run
 * before updating, so that the cipher's state is ready. finish emits nothing, because a stream
 * cipher holds no partial block.
 */
#include "orrin_stream_cipher_filter.h"

#include "orrin_istream.h"
#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_ostream.h"
#include "orrin_system.h"

namespace orrin {

StreamCipherFilter::StreamCipherFilter(StreamCipherPtr newCipher)
{
    setOperation(newCipher);
}

StreamCipherFilter::~StreamCipherFilter() = default;

void StreamCipherFilter::setOperation(StreamCipherPtr newCipher)
{
    if (newCipher.isNull()) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    cipher = newCipher;
}

StreamCipher& StreamCipherFilter::requireCipher() const
{
    if (cipher.isNull()) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    }
    return *cipher;
}

void StreamCipherFilter::init()
{
    if (cipher.isNull()) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Stream operation is required.");
    }
    cipher->init();
}

void StreamCipherFilter::update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                                uint32_t* inUsed)
{
    checkArea(out, outLen);
    checkCount(outUsed);
    checkArea(in, inLen);
    checkCount(inUsed);
    *outUsed = 0;
    *inUsed = 0;
    // With no room for output, nothing is consumed.
    if (outLen == 0) {
        return;
    }
    StreamCipher& stream = requireCipher();
    // Only as many bytes as both buffers allow: inLen 100 and outLen 40 transform 40, and 40 is
    // reported used on both sides.
    const uint32_t length = inLen < outLen ? inLen : outLen;
    transform(stream, out, in, length);
    *outUsed = length;
    *inUsed = length;
}

void StreamCipherFilter::update(Ostream& out, const uint8_t* in, uint32_t inLen, uint32_t* inUsed)
{
    checkArea(in, inLen);
    checkCount(inUsed);
    *inUsed = 0;
    StreamCipher& stream = requireCipher();
    LargeFixedBufferPool::ScopedBuffer lease;
    // At most one pooled buffer is handled per call; the caller feeds the rest by looping on
    // inUsed.
    const uint32_t length = inLen < lease.size ? inLen : lease.size;
    transform(stream, lease.data, in, length);
    *inUsed = length;
    out.write(lease.data, length);
}

void StreamCipherFilter::update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in)
{
    checkCount(outUsed);
    *outUsed = 0;
    if (outLen == 0) {
        return;
    }
    checkArea(out, outLen);
    StreamCipher& stream = requireCipher();
    LargeFixedBufferPool::ScopedBuffer lease;
    const uint32_t wanted = outLen < lease.size ? outLen : lease.size;
    // Only the count readAll returns is transformed and reported.
    const uint32_t length = in.readAll(lease.data, wanted);
    transform(stream, out, lease.data, length);
    *outUsed = length;
}

bool StreamCipherFilter::finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed)
{
    checkArea(out, outLen);
    checkCount(outUsed);
    *outUsed = 0;
    // Always complete at once, since nothing is pending.
    return true;
}

void StreamCipherFilter::finish(Ostream&)
{
}

} // namespace orrin
