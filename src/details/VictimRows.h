#pragma once
// The victim list both victim screens show: the booking module's qryVictims.
#include "booking/dtmTarvex.h"
#include "foundation/data/KvxMSQuery.h"

inline db::DataSet *victims() {
    return dtmTarvex->qryVictims;
}
inline bool haveVictim() {
    return victims()->isActive() && !victims()->isEmpty();
}
