#ifndef ORRIN_LINKED_ISTREAM_H
#define ORRIN_LINKED_ISTREAM_H

#include "orrin_istream.h"
#include "orrin_list.h"

namespace orrin {

// Several streams read one after another. A stream is dropped once it
// reports its end or a read of it comes back empty; one read takes from a
// live stream only once, so a short read stays short. Streams may be added at any time, also after the end.
class LinkedIstream : public Istream {
public:
    LinkedIstream();

    // True when no stream is left.
    bool isEnd() const override;
    // Null data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t read(uint8_t* data, uint32_t length) override;
    using Istream::read;
    uint32_t skip(uint32_t length) override;
    // Appends at the back; a null stream raises ErrorCode::ARGUMENT_REQUIRED.
    virtual void addIstream(IstreamPtr stream);

private:
    uint32_t transfer(uint8_t* data, uint32_t length);

    List<IstreamPtr> streams;
};

} // namespace orrin

#endif
