/*
 * Fetches the app list files, reads them into memory and then checks the icons one by one against
 * the digests in the list, requesting those that are missing or differ. Ticks start the requests
 * and completions store the files and leave the wait states, so only one request of a pass is open
 * at a time. The getters take positions in the list last read, which is why a position must not be
 * kept across a new read. Init starts a pass and cuts off the one before it.
 */
#include "ads/CAppInfoDownloadManager.h"

#include "ads/AdContext.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/PropertyList.h"
#include "protocol/DownloadNames.h"
#include "save/CSettings.h"
#include "save/CacheFiles.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace {
// The order matters twice: the files are requested in it, and entries of the first one come first
// in the combined list.
const char* const kListFiles[] = {"app_info_list_old.txt", "app_info_list.txt"};
const char* const kHostPath = "/fernwild/app_info/";

bool SameDigest(const std::string& a, const std::string& b) {
    // Our digests are upper-case, the list's lower-case.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast is needed because tolower is undefined for a negative char.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A number and a string give the same text, so an index written as 12 or as "12" leads to the same
// icon file. A missing key gives an empty string.
std::string TextOf(const eng::PlistValue& entry, const char* key) {
    const eng::PlistValue* v = entry.find(key);
    if (!v) return {};
    if (v->isNumber()) return std::to_string(v->asInteger());
    return v->asString();
}
} // namespace

CAppInfoDownloadManager::CAppInfoDownloadManager(AdContext* context_) : context(context_) {}
CAppInfoDownloadManager::~CAppInfoDownloadManager() = default;

void CAppInfoDownloadManager::Init() {
    listFiles.assign(std::begin(kListFiles), std::end(kListFiles));
    settings = context ? context->Settings() : nullptr;
    listQueue.clear();
    pendingIcons.clear();
    // Makes completions of the earlier pass fail the serial test in Request. The entries already
    // read are kept, so the getters go on answering until the lists are read again.
    ++passSerial;
    state = kStateInit;
}

void CAppInfoDownloadManager::tick(float) {
    switch (state) {
    case kStateInit:
        tickStateInit();
        break;
    case kStateInitListDownload:
        tickStateInitListDownload();
        break;
    case kStateInitReadInfo:
        tickStateInitReadInfo();
        break;
    case kStateInitDownload:
        tickStateInitDownload();
        break;
    case kStateSetDownloadQue:
        tickStateSetDownloadQue();
        break;
    default:
        break;
    }
}

// Only builds the path; the completion handlers create the directory before they write.
void CAppInfoDownloadManager::GetDstPath(std::string& out) const {
    out = (context ? context->CachesPath() : std::string()) + "/app_info";
}

// Index "12" gives "app_icon_12.png". The same name is used for the request, for the stored file
// and for the digest check.
std::string CAppInfoDownloadManager::IconFileName(const std::string& index) {
    if (!ads::IsSafeFileName(index)) return {};
    return "app_icon_" + index + ".png";
}

void CAppInfoDownloadManager::StoredLocation(const std::string& dir, const std::string& name,
                                             std::string& outDir, std::string& outName) {
    outDir = dir;
    outName = name;
    if (name.find("-hd") == std::string::npos) return;
    outDir = dir + "/hd";
    // For "app_icon_12-hd.png" the result is "app_icon_12.png" below "hd". The search restarts at
    // the front each time, so a "-hd" formed by an earlier removal goes too.
    for (size_t at; (at = outName.find("-hd")) != std::string::npos;) outName.erase(at, 3);
}

// The list keeps ownership: the pointer is good only until ReadCachedLists clears the entries.
const AppDownloadInfo* CAppInfoDownloadManager::At(int index) const {
    if (index < 0 || index >= static_cast<int>(appInfos.size())) return nullptr;
    return appInfos[static_cast<size_t>(index)].get();
}

// Gives the path whether or not the icon has arrived. GetAppInfoIndex is the one that tests for
// the file.
void CAppInfoDownloadManager::GetAppIconFileName(int index, std::string& out) const {
    out.clear();
    const AppDownloadInfo* info = At(index);
    if (!info) return;
    const std::string name = IconFileName(info->index);
    if (name.empty()) return;
    std::string dst;
    GetDstPath(dst);
    // The resource directory for the screen size is empty at our one design size.
    const std::string resourceSubDirectory;
    out = dst + "/" + resourceSubDirectory + name;
}

void CAppInfoDownloadManager::GetAppURL(int index, std::string& out) const {
    out.clear();
    const AppDownloadInfo* info = At(index);
    if (!info || !context) return;
    out = context->AppStoreURL(info->storeId);
}

void CAppInfoDownloadManager::GetAppInfo(int index, std::string& outIndex, std::string& outStoreId) const {
    outIndex.clear();
    outStoreId.clear();
    if (const AppDownloadInfo* info = At(index)) {
        outIndex = info->index;
        outStoreId = info->storeId;
    }
}

std::string CAppInfoDownloadManager::GetAppName(int index, bool japanese) const {
    const AppDownloadInfo* info = At(index);
    if (!info) return {};
    return japanese && !info->nameJa.empty() ? info->nameJa : info->name;
}

void CAppInfoDownloadManager::GetURLScheme(int index, std::string& out) const {
    out.clear();
    if (const AppDownloadInfo* info = At(index)) out = info->packageId;
}

bool CAppInfoDownloadManager::IsInstalledApp(int index) const {
    const AppDownloadInfo* info = At(index);
    // An entry without a package name counts as not installed, and the host is not asked.
    return info && context && !info->packageId.empty() && context->IsInstalledApp(info->packageId);
}

void CAppInfoDownloadManager::GetAppInfoIndex(std::vector<int>& out, bool skipInstalled,
                                              int groupType) const {
    out.clear();
    for (int i = 0; i < static_cast<int>(appInfos.size()); ++i) {
        const AppDownloadInfo& info = *appInfos[static_cast<size_t>(i)];
        // A negative group type accepts every group.
        if (groupType >= 0 && info.groupType != groupType) continue;
        std::string icon;
        GetAppIconFileName(i, icon);
        if (icon.empty() || !context || !cache::FileExists(icon)) continue;
        // Comes last, so the host is asked only about entries whose icon is on disk.
        if (skipInstalled && IsInstalledApp(i)) continue;
        out.push_back(i);
    }
}

void CAppInfoDownloadManager::tickStateInit() {
    if (!context || !context->IsInternetConnection()) {
        // Offline the list downloads are left out, and the next state reads the files kept from
        // before.
        state = kStateInitReadInfo;
        return;
    }
    // The screens get the cached lists at once; the downloads refresh them.
    ReadCachedLists();
    for (const std::string& name : listFiles) listQueue.push_back(name);
    state = kStateInitListDownload;
}

// The context must not be null here. Both callers see to that: the list states are entered only
// after the connection test in tickStateInit, and the icon state makes the same test before each
// request.
void CAppInfoDownloadManager::Request(const std::string& name, int nextState) {
    const int serial = passSerial;
    std::weak_ptr<int> alive = life;
    // Comes before the request because onHttpRequestCompleted picks the handler by the wait state
    // and drops an answer in any other.
    state = nextState;
    eng::HttpClient::instance().get(context->DownloadHost() + kHostPath + name, name,
                                    [this, alive, serial](const eng::HttpResponse& response) {
                                        if (alive.expired() || serial != passSerial) return;
                                        onHttpRequestCompleted(response);
                                    });
}

void CAppInfoDownloadManager::tickStateInitListDownload() {
    if (listQueue.empty()) {
        state = kStateInitReadInfo;
        return;
    }
    const std::string name = listQueue.front();
    // Removed before the answer is known, so a list that fails is not asked for again in this
    // pass.
    listQueue.pop_front();
    Request(name, kStateWaitListDownload);
}

void CAppInfoDownloadManager::onHttpRequestCompleted(const eng::HttpResponse& response) {
    if (state == kStateWaitListDownload)
        OnListCompleted(response);
    else if (state == kStateWaitIconDownload)
        OnIconCompleted(response);
}

void CAppInfoDownloadManager::OnListCompleted(const eng::HttpResponse& response) {
    if (response.succeeded && context && ads::IsSafeFileName(response.tag)) {
        std::string dst;
        GetDstPath(dst);
        eng::MakeDirectories(dst);
        cache::WriteFileInto(dst, response.tag, response.body.data(), response.body.size());
    }
    // Success or not, the next list is due; a failed one leaves its older file in place for
    // ReadCachedLists.
    state = kStateInitListDownload;
}

// Rebuilds the entries from both files. A file that is absent, unreadable or without a root array
// is passed over, so one bad list does not cost the other.
void CAppInfoDownloadManager::ReadCachedLists() {
    appInfos.clear();
    if (!context) return;
    std::string dst;
    GetDstPath(dst);
    for (const std::string& name : listFiles) {
        const std::string path = dst + "/" + name;
        if (!cache::FileExists(path)) continue;
        std::optional<eng::PlistValue> file = eng::PropertyList::dictionaryFromFile(path);
        if (!file) continue;
        const eng::PlistValue* root = file->find("root");
        if (!root || !root->isArray()) continue;
        for (const eng::PlistValue& entry : root->items()) {
            if (!entry.isDictionary()) continue;
            eng::RefPtr<AppDownloadInfo> info(AppDownloadInfo::create());
            if (const eng::PlistValue* group = entry.find("group_type")) info->groupType = group->asInt();
            info->index = TextOf(entry, "index");
            info->storeId = TextOf(entry, "app_id_android");
            info->iconMd5 = TextOf(entry, "md5_normal");
            if (entry.find("app_id_android")) info->packageId = info->storeId;
            info->name = TextOf(entry, "name");
            info->nameJa = TextOf(entry, "name_ja");
            // The index becomes part of a file name and of a request path, so such an entry is
            // left out altogether.
            if (!ads::IsSafeFileName(info->index)) {
                eng::Log("App list: skipped an entry whose index is not a plain name");
                continue;
            }
            appInfos.push_back(info);
        }
    }
    // Counts up even when the lists are the same as before: the positions have been rebuilt, and
    // whoever shows them should look again.
    ++contentSerial;
}

void CAppInfoDownloadManager::tickStateInitReadInfo() {
    ReadCachedLists();
    state = kStateInitDownload;
}

void CAppInfoDownloadManager::tickStateInitDownload() {
    if (appInfos.empty()) {
        // With no entries there is nothing to check, and the download time in the settings stays
        // as it was.
        state = kStateIdle;
        return;
    }
    iconCursor = 0;
    iconAttempts = 0;
    state = kStateSetDownloadQue;
}

// Handles one entry per visit and moves the cursor only when that entry is finished with. After a
// request the cursor stays put, so the next visit computes the digest of the stored file and
// thereby checks the download.
void CAppInfoDownloadManager::tickStateSetDownloadQue() {
    if (iconCursor < 0 || iconCursor >= static_cast<int>(appInfos.size())) {
        // The time is stored at the end of each pass that had entries, including one that gave up
        // on icons or ran offline.
        if (settings) {
            settings->timeAppInfoDownload = static_cast<int>(std::time(nullptr));
            settings->Save();
        }
        state = kStateIdle;
        return;
    }
    const AppDownloadInfo& info = *appInfos[static_cast<size_t>(iconCursor)];
    const std::string name = IconFileName(info.index);
    std::string dst;
    GetDstPath(dst);
    std::string digest;
    if (context && !name.empty()) digest = cache::FileMD5(dst + "/" + name);
    // SameDigest calls two empty strings equal, so an empty digest has to be ruled out first.
    const bool current = !digest.empty() && SameDigest(digest, info.iconMd5);
    // Offline, a missing icon cannot be fetched: the pass only checks what it has.
    const bool online = context && context->IsInternetConnection();
    // An icon that never matches is requested on three visits; the fourth finds the count at 3 and
    // moves on.
    if (current || name.empty() || !online || iconAttempts >= kMaxIconAttempts) {
        if (!current && iconAttempts >= kMaxIconAttempts)
            eng::Log("App list: gave up on an icon for this pass");
        ++iconCursor;
        iconAttempts = 0;
        return;
    }
    // Counted before the answer, so failed requests use up attempts too.
    ++iconAttempts;
    pendingIcons.push_back(name);
    Request(name, kStateWaitIconDownload);
}

void CAppInfoDownloadManager::OnIconCompleted(const eng::HttpResponse& response) {
    auto pending = std::find(pendingIcons.begin(), pendingIcons.end(), response.tag);
    if (!response.succeeded) {
        if (pending != pendingIcons.end()) pendingIcons.erase(pending);
        // Returns to the same entry, which is tried again until its attempts run out.
        state = kStateSetDownloadQue;
        return;
    }
    if (context && ads::IsSafeFileName(response.tag)) {
        std::string dst, dir, name;
        GetDstPath(dst);
        StoredLocation(dst, response.tag, dir, name);
        eng::MakeDirectories(dir);
        cache::WriteFileInto(dir, name, response.body.data(), response.body.size());
        // Lets pages that compare the serial pick up the new icon before the pass is over.
        ++contentSerial;
    }
    if (!pendingIcons.empty()) pendingIcons.pop_front();
    if (pendingIcons.empty()) state = kStateSetDownloadQue;
}
