#pragma once
// Who keeps a slot when connections run short: at most maxTotal connections, at most maxPerAddress from
// one client address. A newcomer is always let in; when a limit is reached a holder is dropped to make
// room: from the newcomer's own address when that address is at its limit, else from all. The holder
// dropped is the one of the lowest class (idle before slow before busy), and within it the oldest.
#include <chrono>
#include <string>
#include <vector>

class ConnectionQuota {
public:
    using Clock = std::chrono::steady_clock;

    struct Holder {
        int fd;
        const std::string* address;
        int dropClass;           // lower classes are dropped first
        Clock::time_point since; // within a class, the oldest is dropped first
    };

    ConnectionQuota(size_t maxTotal, size_t maxPerAddress)
        : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress) {}

    // The connection to close so that a newcomer from address fits, or -1 when it fits as things are.
    // An empty address is a newcomer not named yet (its proxy's PROXY header is awaited): only the total
    // counts for it.
    int VictimFor(const std::string& address, const std::vector<Holder>& holders) const;
    // Whether a newcomer fits beside this many holders whoever they are (no limit can be reached), so
    // that the holders need not be looked at.
    bool FitsBeside(size_t holders) const { return holders < maxTotal_ && holders < maxPerAddress_; }

private:
    size_t maxTotal_;
    size_t maxPerAddress_;
};
