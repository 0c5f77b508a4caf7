#pragma once
// One entry of the maker's app list.
#include "engine/core/Ref.h"
#include <string>

class AppDownloadInfo : public eng::Ref {
public:
    static AppDownloadInfo* create() { return eng::autoreleased(new AppDownloadInfo()); }

    int groupType = 0;
    std::string index;     // the app's catalogue number; also names its icon file
    std::string storeId;   // "app_id_android"
    std::string iconMd5;   // lower-case hex digest of the icon
    std::string packageId; // asked of the host to tell whether the app is installed
    std::string name;      // empty when the list names none (older lists)
    std::string nameJa;    // the Japanese name; empty when the list has none

protected:
    AppDownloadInfo() = default;
};
