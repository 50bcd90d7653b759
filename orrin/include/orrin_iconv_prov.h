#ifndef ORRIN_ICONV_PROV_H
#define ORRIN_ICONV_PROV_H

#include "orrin_iconv.h"
#include "orrin_noncopyable.h"

namespace orrin {

// Builds the registry the whole process converts through: the UCS-2/UCS-4
// converters, the converters among the Japanese sets and UCS-2, the
// Japanese and US-ASCII translators, a UCS-2 and then a UCS-4 translator for
// every Unicode scheme, and the copying converters between US-ASCII and the
// other sets. The System singleton builds one on first use and keeps only
// the registry.
class IconvProv : private noncopyable {
public:
    IconvProv();
    virtual ~IconvProv();

    // A new holder of the registry.
    smart_ptr<Iconv> getIconv() const { return iconv; }

private:
    smart_ptr<Iconv> iconv;
};

} // namespace orrin

#endif
