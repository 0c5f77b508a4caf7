#pragma once
// The window's remembered state (fullscreen or not, whether the help hint was shown), a small text
// file in the writable directory.
#include <string>

namespace desktop {

class WindowPrefs {
public:
    static constexpr const char* kFileName = "desktop_window.txt";

    explicit WindowPrefs(std::string path) : path_(std::move(path)) {}
    // Reads the file; a missing or unreadable one leaves the defaults.
    void load();
    // False when the file could not be written (the setting is then only lost, never fatal).
    bool save() const;

    bool fullscreen = false;
    bool helpHintSeen = false; // the first launch's "F1: controls" hint has been shown

private:
    std::string path_;
};

} // namespace desktop
