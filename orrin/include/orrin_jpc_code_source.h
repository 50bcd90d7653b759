#ifndef ORRIN_JPC_CODE_SOURCE_H
#define ORRIN_JPC_CODE_SOURCE_H

#include <cstdint>

#include "orrin_istream.h"

namespace orrin {

// Cuts Shift_JIS (MS932) or EUC-JP codes from a byte stream, one stream read
// per byte, for the Japanese transcoding readers. A lead byte joins the next
// byte only when that byte can continue it; otherwise the lead is a code by
// itself and the next byte is kept for the following code, so a bad lead
// never swallows an ASCII delimiter. A lead at the end of the stream is a
// code by itself.
class JpcCodeSource {
public:
    enum RULE { SHIFT_JIS, EUC_JP };

    // The stream must not be empty; the reader checks that.
    JpcCodeSource(IstreamPtr stream, RULE rule) : stream(std::move(stream)), rule(rule) {}

    // The next code, -1 at the end of the stream.
    int32_t next();

private:
    // The next byte, -1 at the end.
    int32_t nextByte();

    IstreamPtr stream;
    RULE rule;
    // A byte read ahead that did not continue a lead byte; -1 when none.
    int32_t kept = -1;
};

} // namespace orrin

#endif
