/*
 * Picks the connection to close for a newcomer in one pass over the holders, tracking the first to
 * drop overall and the first from the newcomer's address.
 */
#include "server/ConnectionQuota.h"

namespace {

bool DropsBefore(const ConnectionQuota::Holder& a, const ConnectionQuota::Holder& b) {
    if (a.dropClass != b.dropClass) return a.dropClass < b.dropClass;
    return a.since < b.since;
}

} // namespace

int ConnectionQuota::VictimFor(const std::string& address, const std::vector<Holder>& holders) const {
    size_t fromAddress = 0;
    const Holder* oldestOfAddress = nullptr;
    const Holder* oldest = nullptr;
    for (const Holder& h : holders) {
        if (!oldest || DropsBefore(h, *oldest)) oldest = &h;
        if (address.empty() || *h.address != address) continue;
        ++fromAddress;
        if (!oldestOfAddress || DropsBefore(h, *oldestOfAddress)) oldestOfAddress = &h;
    }
    // The address limit is tested first: a holder dropped for it frees a slot of the total as
    // well.
    if (fromAddress >= maxPerAddress_ && oldestOfAddress) return oldestOfAddress->fd;
    if (holders.size() >= maxTotal_ && oldest) return oldest->fd;
    return -1;
}
