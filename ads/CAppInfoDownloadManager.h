#pragma once
// Keeps a local copy of the maker's app list and icons in the caches directory: downloads the two list
// files, then every icon that is missing or whose digest differs from the list's. A per-frame state
// machine, restarted by Init on start and on every return to the foreground.
#include "ads/AppDownloadInfo.h"
#include "app/TickedService.h"
#include "engine/core/Ref.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace eng {
struct HttpResponse;
}
class CSettings;
class AdContext;

class CAppInfoDownloadManager : public TickedService {
public:
    enum State {
        kStateIdle = 0,
        kStateInit = 1,
        kStateInitListDownload = 2,
        kStateWaitListDownload = 3,
        kStateInitReadInfo = 4,
        kStateInitDownload = 5,
        kStateWaitIconDownload = 6,
        kStateSetDownloadQue = 7,
    };
    // Requests of one icon within one pass, so an icon that never matches cannot loop forever.
    static constexpr int kMaxIconAttempts = 3;

    // context may be null: the manager then keeps an empty list.
    explicit CAppInfoDownloadManager(AdContext* context);
    ~CAppInfoDownloadManager() override;
    CAppInfoDownloadManager(const CAppInfoDownloadManager&) = delete;
    CAppInfoDownloadManager& operator=(const CAppInfoDownloadManager&) = delete;

    void Init();
    void tick(float dt) override;
    void onHttpRequestCompleted(const eng::HttpResponse& response);

    bool IsStateIdle() const { return state == kStateIdle; }
    int GetState() const { return state; }
    int GetAppInfoCount() const { return static_cast<int>(appInfos.size()); }
    // Grows whenever the list is read anew or an icon is stored, so pages can redraw what they show.
    int GetContentSerial() const { return contentSerial; }
    void GetDstPath(std::string& out) const;
    // Empty for an index out of range.
    void GetAppIconFileName(int index, std::string& out) const;
    void GetAppURL(int index, std::string& out) const;
    void GetAppInfo(int index, std::string& outIndex, std::string& outStoreId) const;
    void GetURLScheme(int index, std::string& out) const;
    // The app's name in the player's language, the English one when the list has no Japanese one;
    // empty when the list names none or the index is out of range.
    std::string GetAppName(int index, bool japanese) const;
    bool IsInstalledApp(int index) const;
    // Entries whose icon exists and whose app is not installed, in list order.
    void GetEnableAppInfoIndex(std::vector<int>& out) const { GetAppInfoIndex(out, true, -1); }
    void GetAppInfoIndex(std::vector<int>& out, bool skipInstalled, int groupType) const;

    // The icon's file name, or empty when the list's index is not a plain name.
    static std::string IconFileName(const std::string& index);
    // Where a downloaded file named name is stored below dir: "-hd" names go to "hd" without "-hd".
    static void StoredLocation(const std::string& dir, const std::string& name, std::string& outDir,
                               std::string& outName);

private:
    void tickStateInit();
    void tickStateInitListDownload();
    void tickStateInitReadInfo();
    void tickStateInitDownload();
    void tickStateSetDownloadQue();
    void OnListCompleted(const eng::HttpResponse& response);
    void OnIconCompleted(const eng::HttpResponse& response);
    void ReadCachedLists();
    void Request(const std::string& name, int nextState);
    const AppDownloadInfo* At(int index) const;

    AdContext* context = nullptr;
    CSettings* settings = nullptr;
    std::vector<eng::RefPtr<AppDownloadInfo>> appInfos;
    std::vector<std::string> listFiles;
    std::deque<std::string> listQueue;
    int iconCursor = -1;
    int iconAttempts = 0;
    std::deque<std::string> pendingIcons;
    int state = kStateIdle;
    // A completion of an earlier pass, or one after the manager is gone, does nothing.
    std::shared_ptr<int> life = std::make_shared<int>(0);
    int passSerial = 0;
    int contentSerial = 0;
};
