#pragma once
// Downloads the maker's app list and icons. For now it offers the operations the screens call and
// knows no apps; the download lands with the cross-promotion work.
#include <string>
#include <vector>

class CAppInfoDownloadManager {
public:
    CAppInfoDownloadManager() = default;
    virtual ~CAppInfoDownloadManager() = default;

    void Init() {}
    void tick(float) {}
    void GetEnableAppInfoIndex(std::vector<int>& out) { out.clear(); }
    void GetAppInfo(int, std::string& outIndex, std::string& outStoreId) {
        outIndex.clear();
        outStoreId.clear();
    }
    void GetAppURL(int, std::string& out) { out.clear(); }
    void GetAppIconFileName(int, std::string& out) { out.clear(); }
};
