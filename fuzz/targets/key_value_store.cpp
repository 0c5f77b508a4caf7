// The key/value store: any file reads without harm, and whatever was read (or set from arbitrary
// bytes) survives a write and a reload exactly.
#include "engine/core/Log.h"
#include "engine/io/UserDefault.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string& StorePath() {
    static const std::string path = [] {
        struct stat st;
        const std::string base = ::stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp";
        const std::string dir = base + "/mg-fuzz-store-" + std::to_string(::getpid());
        ::mkdir(dir.c_str(), 0700);
        eng::SetLogQuiet(true);
        return dir + "/UserDefault.xml";
    }();
    return path;
}

void CheckRoundTrip(eng::UserDefault& store) {
    if (!store.flush()) std::abort();
    if (!store.matchesFile()) std::abort();
    eng::UserDefault reloaded(StorePath());
    if (reloaded.fileState() != eng::UserDefault::FileState::Parsed || reloaded.skippedEntries() != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        // The rest is a file.
        std::ofstream(StorePath(), std::ios::binary | std::ios::trunc) << rest;
        eng::UserDefault store(StorePath());
        CheckRoundTrip(store);
    } else {
        // The rest is key/value pairs split at 0xFF bytes: arbitrary bytes, zero bytes included.
        ::unlink(StorePath().c_str());
        eng::UserDefault store(StorePath());
        size_t at = 0;
        while (at <= rest.size()) {
            size_t keyEnd = rest.find('\xff', at);
            if (keyEnd == std::string::npos) keyEnd = rest.size();
            size_t valueEnd = keyEnd < rest.size() ? rest.find('\xff', keyEnd + 1) : std::string::npos;
            if (valueEnd == std::string::npos) valueEnd = rest.size();
            const std::string key = rest.substr(at, keyEnd - at);
            const std::string value =
                keyEnd < rest.size() ? rest.substr(keyEnd + 1, valueEnd - keyEnd - 1) : "";
            store.setStringForKey(key, value);
            if (store.getStringForKey(key) != value) std::abort();
            at = valueEnd + 1;
        }
        CheckRoundTrip(store);
    }
    return 0;
}
