#ifndef ORRIN_RANDOM_ACCESS_ISTREAM_H
#define ORRIN_RANDOM_ACCESS_ISTREAM_H

#include "orrin_istream.h"
#include "orrin_random_access_stream.h"

namespace orrin {

// An input stream that can be positioned. Istream is a virtual base so that
// a stream that is also prefetchable holds one Istream.
class RandomAccessIstream : public virtual Istream, public virtual RandomAccessStream {
};

} // namespace orrin

#endif
