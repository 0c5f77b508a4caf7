#pragma once
// Chooses the host's banner network and the pop-up ad types from the mediation settings file, which it
// downloads from the download host at start and on every return to the foreground and keeps in the
// caches directory. Ticked by whichever full-screen layer runs.
#include "app/AdRotation.h"
#include "app/TickedService.h"
#include <memory>
#include <string>
#include <vector>

namespace eng {
struct HttpResponse;
class PlistValue;
} // namespace eng
class AdContext;

class AdMediationManager : public AdRotation, public TickedService {
public:
    enum State {
        kStateIdle = 0,
        kStateInitSettingDownload = 1,
        kStateWaitSettingDownload = 2,
        kStateLoadSetting = 3,
        kStateSelectAd = 4,
    };
    static constexpr float kRetryWait = 5.0f;
    static constexpr const char* kDefaultNetwork = "performEventAdMob";

    // context may be null: the manager then downloads nothing and names no network.
    explicit AdMediationManager(AdContext* context);
    ~AdMediationManager() override;
    AdMediationManager(const AdMediationManager&) = delete;
    AdMediationManager& operator=(const AdMediationManager&) = delete;

    // Starts the first download on the next tick.
    void Init();
    void tick(float dt) override;
    void onHttpRequestCompleted(const eng::HttpResponse& response);

    void RotateAd() override;
    void RotateAdRandom(bool show) override;
    void ResetRollover() override;
    bool IsEnableRotateAd() const { return networks.size() > 1; }
    // -1 while there are no pop-up types; else a type weighted by its rate.
    int GetRandomPopupAdType() override;
    void RotateAdPopup() override;
    bool IsEnablePopupAdRandom() const;

    int GetState() const { return state; }
    int GetTitleAdType() const { return titleAdType; }
    int GetPopupChance() const { return popupChance; }
    bool IsRotateRandom() const { return rotateRandom; }
    int GetCurrent() const { return current; }
    float GetRetryWait() const { return retryWait; }
    const std::vector<std::string>& GetNetworks() const { return networks; }
    const std::vector<int>& GetPopupTypes() const { return popupTypes; }
    // The settings file's name in the caches directory ("AdMediationFileName").
    std::string SettingFileName() const;

private:
    void tickStateInitSettingDownload();
    void tickStateLoadSetting();
    void tickStateSelectAd(float dt);
    void ApplyNetworks(const eng::PlistValue& root);
    void ApplyPopupTypes(const eng::PlistValue& popupAd);
    // Applies the ad switches the settings store keeps; true when one changed.
    bool ApplySettingSwitches(const eng::PlistValue& file);

    AdContext* context = nullptr;
    std::vector<std::string> networks;
    std::vector<int> randomCandidates;
    std::vector<int> popupTypes;
    int state = kStateIdle;
    int current = 0;
    int popupIndex = 0;
    int popupChance = 0;
    int titleAdType = 0;
    float retryWait = 0;
    bool rotateRandom = false;
    bool popupPending = false;
    std::string requestTag;
    // Completions hold a weak reference: one that arrives after the manager is gone does nothing.
    std::shared_ptr<int> life = std::make_shared<int>(0);
    int requestSerial = 0;
};
