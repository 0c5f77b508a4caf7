#pragma once
// What the services ask of the ad mediation: which pop-up ad to show and when the banner's network
// changes. The mediation manager, a layer above, implements it; the application hands it over.
class AdRotation {
public:
    virtual ~AdRotation() = default;
    // -1 while there are no pop-up types.
    virtual int GetRandomPopupAdType() = 0;
    virtual void RotateAd() = 0;
    virtual void RotateAdRandom(bool show) = 0;
    virtual void ResetRollover() = 0;
    virtual void RotateAdPopup() = 0;
};
