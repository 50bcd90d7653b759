#ifndef ORRIN_MANUAL_SURRENDER_H
#define ORRIN_MANUAL_SURRENDER_H

#include "orrin_surrender.h"

namespace orrin {

// Surrender over one state word changed only by atomic operations, so any
// thread may flip it while workers poll it.
class ManualSurrender : public Surrender {
public:
    ManualSurrender() : state(0) {}
    int32_t reopen() override;
    int32_t finish() override;
    bool isSurrendered() override;
    int32_t reset() override;
    int32_t surrender() override;

private:
    int32_t state;
};

} // namespace orrin

#endif
