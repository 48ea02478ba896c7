#pragma once
// The CIC query service as the booking module holds it (field cicService): start-up signs it out
// of the CIC facade before the modules are freed.
class ICicService {
public:
    virtual ~ICicService() = default;
    // Signs out of the CIC facade and forgets the remembered login name.
    virtual void Logout() = 0;
};
