#ifndef ORRIN_TRANSCODE_WRITER_H
#define ORRIN_TRANSCODE_WRITER_H

#include "orrin_char_writer.h"
#include "orrin_smart_ptr.h"

namespace orrin {

// A character writer that encodes into a byte output stream; the concrete
// class holds the stream and keeps it alive.
class TranscodeWriter : public CharWriter {};

typedef smart_ptr<TranscodeWriter> TranscodeWriterPtr;

} // namespace orrin

#endif
