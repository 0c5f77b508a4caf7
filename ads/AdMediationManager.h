#pragma once
// Chooses and rotates the host's ad networks from the downloaded mediation settings. For now it only
// offers the operations the screens call; the selection itself lands with the ad mediation work.
class AdMediationManager {
public:
    AdMediationManager() = default;
    virtual ~AdMediationManager() = default;

    void Init() {}
    void tick(float) {}
    void RotateAd() {}
    void RotateAdRandom(bool) {}
    void RotateAdPopup() {}
    void ResetRollover() {}
    // -1 while there are no pop-up types.
    int GetRandomPopupAdType() { return -1; }
};
