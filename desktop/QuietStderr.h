#pragma once
// Sends standard error to /dev/null for as long as it lives, so that libraries which print their own
// diagnostics while a device is opened (the sound system's configuration errors, for one) do not
// reach the player. Does nothing when `active` is false (--verbose).
namespace desktop {

class QuietStderr {
public:
    explicit QuietStderr(bool active);
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

} // namespace desktop
