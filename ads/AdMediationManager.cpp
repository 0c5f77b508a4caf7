/*
 * Steps through fetching the mediation settings file, applying it and telling the host which
 * banner network to show. A tick runs at most one state, and only the download's completion ends
 * the wait. A failed or skipped download still leads on to the copy already in the caches
 * directory. The rotate calls just move an index or set a flag; a later tick passes the result to
 * the host through AdContext. Init has to come first, as it supplies the network used until a
 * settings file names others.
 */
#include "ads/AdMediationManager.h"

#include "ads/AdContext.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/HttpClient.h"
#include "engine/io/PropertyList.h"
#include "protocol/DownloadNames.h"
#include "save/CSettings.h"
#include "save/CacheFiles.h"

#include <algorithm>

AdMediationManager::AdMediationManager(AdContext* context_) : context(context_) {}
AdMediationManager::~AdMediationManager() = default;

void AdMediationManager::Init() {
    networks.push_back(kDefaultNetwork);
    state = kStateInitSettingDownload;
}

void AdMediationManager::tick(float dt) {
    switch (state) {
    case kStateInitSettingDownload:
        tickStateInitSettingDownload();
        break;
    case kStateLoadSetting:
        tickStateLoadSetting();
        break;
    case kStateSelectAd:
        tickStateSelectAd(dt);
        break;
    default:
        break;
    }
    // RotateAdPopup only sets the flag, and the host is called from here. The index is checked at
    // this point because ApplyPopupTypes may have put a shorter list in place since; with no types
    // the request is dropped.
    if (popupPending) {
        popupPending = false;
        if (context && popupIndex >= 0 && popupIndex < static_cast<int>(popupTypes.size()))
            context->ShowPopupAdView(popupTypes[static_cast<size_t>(popupIndex)]);
    }
}

std::string AdMediationManager::SettingFileName() const {
    return context ? context->String("AdMediationFileName") : std::string();
}

void AdMediationManager::tickStateInitSettingDownload() {
    if (!context || !context->IsInternetConnection()) {
        state = kStateLoadSetting;
        return;
    }
    const std::string name = SettingFileName();
    if (!ads::IsSafeFileName(name)) {
        // The name becomes a file in the caches directory: a strange one is not fetched.
        eng::Log("Ad settings: refused file name");
        state = kStateLoadSetting;
        return;
    }
    requestTag = name;
    // The callback keeps the serial of its own request. If ResetRollover leads to request 2 while
    // request 1 is still open, the answer to 1 finds serial 2 and is ignored.
    const int serial = ++requestSerial;
    std::weak_ptr<int> alive = life;
    // Must be set before the request goes out, because onHttpRequestCompleted ignores an answer
    // that arrives in any other state.
    state = kStateWaitSettingDownload;
    eng::HttpClient::instance().get(context->DownloadHost() + "/fernwild/ad_info/" + name, name,
                                    [this, alive, serial](const eng::HttpResponse& response) {
                                        if (alive.expired() || serial != requestSerial) return;
                                        onHttpRequestCompleted(response);
                                    });
}

void AdMediationManager::onHttpRequestCompleted(const eng::HttpResponse& response) {
    // Between ResetRollover and the next tick the serial of the old request still matches, so it
    // is this state test that turns its answer away.
    if (state != kStateWaitSettingDownload) return;
    if (response.succeeded && context && ads::IsSafeFileName(response.tag)) {
        const std::string caches = context->CachesPath();
        if (!caches.empty())
            cache::WriteFileInto(caches, response.tag, response.body.data(), response.body.size());
    }
    // A failure goes the same way: the file stored earlier, if there is one, stays as it was and
    // is loaded.
    state = kStateLoadSetting;
}

void AdMediationManager::tickStateLoadSetting() {
    // Set first, so that each early return below still goes on to select a network with the values
    // held so far.
    state = kStateSelectAd;
    if (!context) return;
    const std::string name = SettingFileName();
    if (!ads::IsSafeFileName(name)) return;
    const std::string caches = context->CachesPath();
    if (caches.empty()) return;
    std::optional<eng::PlistValue> file = eng::PropertyList::dictionaryFromFile(caches + "/" + name);
    if (!file) return;

    if (const eng::PlistValue* root = file->find("root"); root && root->isArray()) ApplyNetworks(*root);
    // The keys are optional, and a missing one leaves the earlier value in force.
    if (const eng::PlistValue* v = file->find("titleAdType")) {
        titleAdType = v->asInt();
        if (titleAdType == 1 && !context->IsEnableIconAds()) titleAdType = 0;
    }
    if (const eng::PlistValue* v = file->find("enableRotateAdRandom")) rotateRandom = v->asBool();
    if (const eng::PlistValue* v = file->find("resumePopupAdRate")) popupChance = v->asInt();
    const bool changed = ApplySettingSwitches(*file);
    if (const eng::PlistValue* v = file->find("popupAd"); v && v->isArray()) ApplyPopupTypes(*v);
    if (changed)
        if (CSettings* settings = context->Settings()) settings->Save();
}

void AdMediationManager::ApplyNetworks(const eng::PlistValue& root) {
    // An empty array keeps the networks held so far. A filled one replaces them even if no entry
    // passes the tests below, and then there is no network to select.
    if (root.size() == 0) return;
    networks.clear();
    struct Entry {
        int64_t index;
        std::string func;
    };
    std::vector<Entry> entries;
    for (const eng::PlistValue& item : root.items()) {
        if (!item.isDictionary()) continue;
        const eng::PlistValue* enable = item.find("enable");
        // No enable key counts as enabled. A disabled entry is skipped before the index test, so
        // it does not block a later entry with the same index.
        if (enable && !enable->asBool()) continue;
        const eng::PlistValue* func = item.find("func");
        const eng::PlistValue* index = item.find("index");
        if (!func || !index) continue;
        // For equal indices the first entry read wins.
        const bool taken = std::any_of(entries.begin(), entries.end(),
                                       [&](const Entry& e) { return e.index == index->asInteger(); });
        if (taken) continue;
        entries.push_back({index->asInteger(), func->asString()});
    }
    // Entries A with index 3, B with 1 and C with 1 end up as B, A.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.index < b.index; });
    for (Entry& e : entries) networks.push_back(std::move(e.func));
}

void AdMediationManager::ApplyPopupTypes(const eng::PlistValue& popupAd) {
    if (popupAd.size() == 0) return;
    popupTypes.clear();
    // A rate is a repeat count; a hostile file must not make the list huge.
    constexpr int64_t kMaxRepeats = 1000;
    for (const eng::PlistValue& item : popupAd.items()) {
        if (!item.isDictionary()) continue;
        const eng::PlistValue* type = item.find("type");
        const eng::PlistValue* rate = item.find("rate");
        if (!type || !rate) continue;
        // The repeats are the weights for a uniform draw: type 1 with rate 3 and type 2 with rate
        // 1 give 1, 1, 1, 2, so type 1 has three chances in four. A negative rate adds nothing.
        const int64_t repeats = std::clamp<int64_t>(rate->asInteger(), 0, kMaxRepeats);
        for (int64_t i = 0; i < repeats; ++i) popupTypes.push_back(type->asInt());
    }
}

bool AdMediationManager::ApplySettingSwitches(const eng::PlistValue& file) {
    CSettings* settings = context ? context->Settings() : nullptr;
    if (!settings) return false;
    bool changed = false;
    // Reports a change only when the value differs, so that tickStateLoadSetting saves the store
    // only when needed.
    auto applyBool = [&](const char* key, bool& field) {
        const eng::PlistValue* v = file.find(key);
        if (!v || v->asBool() == field) return;
        field = v->asBool();
        changed = true;
    };
    applyBool("enableGameFeat", settings->enableGameFeat);
    applyBool("enableIMobileIconAd", settings->enableIMobileIconAd);
    applyBool("enablePopupAd", settings->enablePopupAd);
    if (const eng::PlistValue* v = file.find("timeAdRefreshTime");
        v && v->asInt() != settings->timeAdRefreshTime) {
        settings->timeAdRefreshTime = v->asInt();
        changed = true;
    }
    return changed;
}

void AdMediationManager::tickStateSelectAd(float dt) {
    // The tick that uses up the wait still returns here; the selection follows on the next one.
    if (retryWait > 0) {
        retryWait -= dt;
        return;
    }
    if (current >= 0 && current < static_cast<int>(networks.size())) {
        // Goes idle before calling the host, so a RotateAd made from inside that call is not
        // overwritten.
        state = kStateIdle;
        if (context) context->SelectViewAd(networks[static_cast<size_t>(current)]);
        return;
    }
    // The index has run past the end and wraps. With two networks, 2 becomes 0 and the next tick
    // selects the first; with one, the same network is selected again only after kRetryWait.
    current = 0;
    if (networks.size() <= 1) retryWait = kRetryWait;
}

void AdMediationManager::RotateAd() {
    current += 1;
    // While the settings are still being fetched or loaded only the index moves, since those
    // states reach the selection by themselves.
    if (state != kStateInitSettingDownload && state != kStateWaitSettingDownload &&
        state != kStateLoadSetting)
        state = kStateSelectAd;
}

void AdMediationManager::RotateAdRandom(bool show) {
    if (rotateRandom && !randomCandidates.empty()) {
        const auto pick =
            static_cast<size_t>(eng::RandomUnit() * static_cast<double>(randomCandidates.size()));
        current = randomCandidates[std::min(pick, randomCandidates.size() - 1)];
        if (show) state = kStateSelectAd;
    } else if (show) {
        RotateAd();
    }
}

void AdMediationManager::ResetRollover() {
    // The networks and types already applied stay in use until the new file is loaded.
    current = 0;
    state = kStateInitSettingDownload;
}

int AdMediationManager::GetRandomPopupAdType() {
    if (popupTypes.empty()) return -1;
    const auto pick = static_cast<size_t>(eng::RandomUnit() * static_cast<double>(popupTypes.size()));
    // The position is kept as well as the type, so RotateAdPopup goes on from the one drawn here.
    popupIndex = static_cast<int>(std::min(pick, popupTypes.size() - 1));
    return popupTypes[static_cast<size_t>(popupIndex)];
}

void AdMediationManager::RotateAdPopup() {
    popupIndex += 1;
    if (popupIndex >= static_cast<int>(popupTypes.size())) popupIndex = 0;
    popupPending = true;
}

bool AdMediationManager::IsEnablePopupAdRandom() const {
    // A draw of 0.5 gives 50, which passes for a chance of 51 but not for 50; a chance of 0 lets
    // none through.
    return static_cast<int>(eng::RandomUnit() * 100) < popupChance;
}
