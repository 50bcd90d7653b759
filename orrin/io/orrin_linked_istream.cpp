#include "orrin_linked_istream.h"

#include "orrin_system.h"

namespace orrin {

LinkedIstream::LinkedIstream() {}

bool LinkedIstream::isEnd() const
{
    return streams.empty();
}

uint32_t LinkedIstream::transfer(uint8_t* data, uint32_t length)
{
    uint32_t total = 0;
    while (!streams.empty()) {
        IstreamPtr front = static_cast<const List<IstreamPtr>&>(streams).front();
        uint32_t rest = length - total;
        uint32_t n = data != nullptr ? front->read(data + total, rest) : front->skip(rest);
        total += n;
        // An empty read is the end of a stream even when it does not say so
        // (yet); stopping there would end everything behind it too.
        if (n != 0 && !front->isEnd())
            return total;
        streams.pop_front();
        if (n == rest)
            return total;
    }
    return total;
}

uint32_t LinkedIstream::read(uint8_t* data, uint32_t length)
{
    if (length == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return transfer(data, length);
}

uint32_t LinkedIstream::skip(uint32_t length)
{
    if (length == 0)
        return 0;
    return transfer(nullptr, length);
}

void LinkedIstream::addIstream(IstreamPtr stream)
{
    if (stream.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    streams.push_back(stream);
}

} // namespace orrin
