#ifndef ORRIN_TRANSCODE_READER_H
#define ORRIN_TRANSCODE_READER_H

#include "orrin_char_reader.h"
#include "orrin_smart_ptr.h"

namespace orrin {

// A character reader that decodes a byte input stream; the concrete class
// holds the stream and keeps it alive.
class TranscodeReader : public CharReader {};

typedef smart_ptr<TranscodeReader> TranscodeReaderPtr;

} // namespace orrin

#endif
