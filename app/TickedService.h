#pragma once
// A long-lived manager that whichever full-screen layer runs ticks every frame (the ad managers, which
// live a layer above the services and are handed to them by the application).
class TickedService {
public:
    virtual ~TickedService() = default;
    virtual void tick(float dt) = 0;
};
