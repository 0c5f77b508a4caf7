#pragma once
// The window's remembered state (fullscreen or not), a small text file in the writable directory.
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

private:
    std::string path_;
};

} // namespace desktop
