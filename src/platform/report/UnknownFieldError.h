#pragma once
// A layout names a field that its pipeline's data does not have: a site's tables and views may
// lack a column the printout reads. Generation stops with this error; the program tells it to the
// officer as it is, wherever it is caught, and never takes it for a crash.
#include "platform/db/Connection.h"

namespace report {

class UnknownFieldError : public db::Error {
public:
    using db::Error::Error;
};

} // namespace report
