#ifndef ORRIN_RANDOM_ACCESS_OSTREAM_H
#define ORRIN_RANDOM_ACCESS_OSTREAM_H

#include "orrin_ostream.h"
#include "orrin_random_access_stream.h"

namespace orrin {

// An output stream that can be positioned.
class RandomAccessOstream : public virtual Ostream, public virtual RandomAccessStream {
};

} // namespace orrin

#endif
