// The PROXY header reader of the game port, fed what a trusted proxy (or a hostile one) sends: a
// verdict on a prefix never contradicts the whole, a header's length is within what was read and the
// cap, the header alone reads the same, and a named client is an address.
#include "server/ProxyHeader.h"
#include "server/TrustedProxies.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using proxyheader::Status;
    const proxyheader::Result whole = proxyheader::Parse(data, size);
    if (whole.status == Status::Local || whole.status == Status::Proxied) {
        if (whole.length == 0 || whole.length > size || whole.length > proxyheader::kMaxLength) std::abort();
        const proxyheader::Result alone = proxyheader::Parse(data, whole.length);
        if (alone.status != whole.status || alone.length != whole.length || alone.source != whole.source)
            std::abort();
        if (whole.status == Status::Proxied && CanonicalAddress(whole.source) != whole.source) std::abort();
        if (whole.status == Status::Local && !whole.source.empty()) std::abort();
    }
    // What a prefix waits for, more bytes may still settle; what a prefix refuses, more cannot save.
    for (size_t n = 0; n < size; n += 1 + n / 8) {
        const Status prefix = proxyheader::Parse(data, n).status;
        if (prefix == Status::Invalid && whole.status != Status::Invalid) std::abort();
        if (whole.status == Status::NeedMore && prefix != Status::NeedMore) std::abort();
    }
    if (whole.status != Status::Invalid && size >= 5 && !proxyheader::LooksLikeHeader(data, size))
        std::abort();
    return 0;
}
