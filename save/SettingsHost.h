#pragma once
// What the settings store asks of the host, through an interface of its own so that the store stands
// below the application: the language of a first launch and the copy of the save file that the host
// keeps on external storage. A store without a host uses language 0 and keeps no copy.
#include <string>

class SettingsHost {
public:
    virtual ~SettingsHost() = default;
    // The host's "langCode" text; empty when it has none.
    virtual std::string LanguageCode() = 0;
    // Puts the host's copy of the save file at path (file name name); false when there is none.
    virtual bool RestoreSaveCopy(const std::string& path, const std::string& name) = 0;
    // Hands a save that read back whole to the host for its copy.
    virtual void MirrorSave(const std::string& path, const std::string& name) = 0;
    // A save failed (error: the errno) after saves had worked; the player should be told. Called once
    // until a save works again, then SaveWorksAgain. Either may come from a worker thread.
    virtual void SaveFailed(int error) { (void)error; }
    virtual void SaveWorksAgain() {}
};
