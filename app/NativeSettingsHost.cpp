/*
 * Connects the settings store to the host bridge, so that saving code depends on the SettingsHost
 * interface alone.
 */
#include "app/NativeSettingsHost.h"

#include "app/HostBridge.h"
#include "app/NativeBridge.h"

namespace {
class BridgeSettingsHost : public SettingsHost {
public:
    // Stays empty when the host has no text for the key.
    std::string LanguageCode() override {
        std::string lang;
        NativeLocalizedString("langCode", lang, -1);
        return lang;
    }
    bool RestoreSaveCopy(const std::string& path, const std::string& name) override {
        return NativeCopySaveDataFromSDCard(path.c_str(), name.c_str());
    }
    void MirrorSave(const std::string& path, const std::string& name) override {
        NativeCopySaveDataToSDCard(path.c_str(), name.c_str());
    }
    // Asks for the host directly, so null has to be checked here; without a host the report is
    // dropped.
    void SaveFailed(int error) override {
        if (HostBridge* host = GetHostBridge()) host->SaveFailed(error);
    }
    void SaveWorksAgain() override {
        if (HostBridge* host = GetHostBridge()) host->SaveWorksAgain();
    }
};
} // namespace

// Created on the first call and kept until the program ends, so callers may hold the reference.
SettingsHost& NativeSettingsHost() {
    static BridgeSettingsHost host;
    return host;
}
