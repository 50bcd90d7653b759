#ifndef ORRIN_STREAM_CIPHER_FILTER_H
#define ORRIN_STREAM_CIPHER_FILTER_H

#include "orrin_filter.h"
#include "orrin_noncopyable.h"
#include "orrin_stream_cipher.h"

#include <cstdint>

namespace orrin {

// A stream cipher as a stream filter: bytes are transformed straight from
// the caller's input into its output and nothing is kept between calls, so
// finish has nothing to deliver. There is no finished state: an update after
// finish continues the keystream, and init restarts it. Two filters over one
// cipher advance one keystream. The encryptor and decryptor differ only in
// the direction they call.
class StreamCipherFilter : public Filter, private noncopyable {
public:
    // An empty cipher raises ErrorCode::ARGUMENT_REQUIRED.
    explicit StreamCipherFilter(StreamCipherPtr cipher);
    ~StreamCipherFilter() override;

    // Runs the cipher's init; no cipher raises ErrorCode::NOT_FOUND "Stream
    // operation is required.".
    void init() override;
    // Transforms min(inLen, outLen) bytes and sets both counts to it. Null
    // areas or counts raise ErrorCode::ARGUMENT_REQUIRED; no cipher raises
    // ErrorCode::ILLEGAL_STATE "Null pointer exception.".
    void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                uint32_t* inUsed) override;
    // Transforms up to 4096 bytes through a pooled buffer into the stream and
    // sets the count consumed; callers loop with the rest.
    void update(Ostream& out, const uint8_t* in, uint32_t inLen, uint32_t* inUsed) override;
    // Reads up to min(outLen, 4096) bytes from the stream and transforms
    // them into `out`.
    void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in) override;
    // Nothing is left: writes nothing and returns true.
    bool finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed) override;
    void finish(Ostream& out) override;

    // Shares the cipher; an empty pointer raises ErrorCode::ARGUMENT_REQUIRED.
    virtual void setOperation(StreamCipherPtr cipher);

protected:
    // The cipher's encrypt or decrypt.
    virtual uint32_t transform(StreamCipher& cipher, uint8_t* out, const uint8_t* in, uint32_t length) = 0;

private:
    StreamCipher& requireCipher() const;

    StreamCipherPtr cipher;
};

} // namespace orrin

#endif
