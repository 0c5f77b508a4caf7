/*
 * Opens libcurl by name at run time and fills a table of function pointers from it. Open() looks
 * the name up in a process-wide map under a lock and calls load() only on the first request. A
 * table is handed out only when each symbol was found and the global initialisation succeeded;
 * otherwise the stored result is null.
 */
#include "engine/io/CurlLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>

namespace eng {

namespace {

// RTLD_NOW makes unresolved references fail here, where they can be reported, instead of at a
// later call. RTLD_LOCAL keeps the library's symbols out of the lookups of libraries loaded
// afterwards.
std::unique_ptr<CurlLibrary> load(const std::string& name) {
    // Never closed: libcurl keeps process-wide state and its worker may run until exit.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        Log("HTTP: cannot load %s (%s); downloads fail", name.c_str(), dlerror());
        return nullptr;
    }
    auto lib = std::make_unique<CurlLibrary>();
    // The chain stops at the first missing symbol and leaves the later pointers null, so a partly
    // filled table must not leave this function. A function added to the struct needs its line
    // here too.
    bool ok = ResolveSymbol(handle, "curl_global_init", lib->global_init) &&
              ResolveSymbol(handle, "curl_easy_init", lib->easy_init) &&
              ResolveSymbol(handle, "curl_easy_setopt", lib->easy_setopt) &&
              ResolveSymbol(handle, "curl_easy_getinfo", lib->easy_getinfo) &&
              ResolveSymbol(handle, "curl_easy_strerror", lib->easy_strerror) &&
              ResolveSymbol(handle, "curl_easy_cleanup", lib->easy_cleanup) &&
              ResolveSymbol(handle, "curl_multi_init", lib->multi_init) &&
              ResolveSymbol(handle, "curl_multi_add_handle", lib->multi_add_handle) &&
              ResolveSymbol(handle, "curl_multi_remove_handle", lib->multi_remove_handle) &&
              ResolveSymbol(handle, "curl_multi_perform", lib->multi_perform) &&
              ResolveSymbol(handle, "curl_multi_info_read", lib->multi_info_read) &&
              ResolveSymbol(handle, "curl_multi_poll", lib->multi_poll) &&
              ResolveSymbol(handle, "curl_multi_wakeup", lib->multi_wakeup) &&
              ResolveSymbol(handle, "curl_multi_cleanup", lib->multi_cleanup);
    if (!ok) {
        Log("HTTP: %s lacks a function the client needs; downloads fail", name.c_str());
        return nullptr;
    }
    // Has to succeed before the table is given out, since the other curl calls rely on the global
    // state it sets up.
    if (lib->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        Log("HTTP: %s failed to initialise; downloads fail", name.c_str());
        return nullptr;
    }
    return lib;
}

} // namespace

const CurlLibrary* CurlLibrary::Open(const std::string& name) {
    // Never freed, like the libraries: a client static may stop its worker after these would die.
    static auto* mutex = new std::mutex;
    static auto* opened = new std::map<std::string, std::unique_ptr<CurlLibrary>>; // null: failed
    // Held through load() as well, so two threads asking for the same name at once cannot both
    // open and initialise it.
    std::lock_guard lock(*mutex);
    auto it = opened->find(name);
    // A failed load is stored as null and not tried again, which also keeps its message to one per
    // name.
    if (it == opened->end()) it = opened->emplace(name, load(name)).first;
    return it->second.get();
}

} // namespace eng
