#ifndef ORRIN_SWITCHING_OSTREAM_H
#define ORRIN_SWITCHING_OSTREAM_H

#include "orrin_ostream.h"

namespace orrin {

// Fills a fixed area first and sends what does not fit to a second stream;
// *switched turns true when a post fills the area to its last byte. close
// and flush do nothing: the second stream is the caller's.
class SwitchingOstream : public Ostream {
public:
    // A null second raises ErrorCode::ARGUMENT_REQUIRED "Second output stream is required.";
    // switched may be null.
    SwitchingOstream(const bytes& area, Ostream* second, bool* switched);

    uint32_t post(const uint8_t* data, uint32_t length) override;
    void close() override;
    void flush() override;

    // The unused rest of the area.
    bytes getRemaining() const;

private:
    uint8_t* next;
    uint32_t free;
    Ostream* second;
    bool* switched;
};

} // namespace orrin

#endif
