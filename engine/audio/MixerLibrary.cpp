/*
 * Loads SDL_mixer with dlopen and fills a table of function pointers that the mixer engine calls
 * through. Open() looks the name up in a process-wide map and calls load() on the first request,
 * keeping the result whether it is a table or null. The map has no lock, so calls must stay on one
 * thread.
 */
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"
#include <dlfcn.h>
#include <map>
#include <memory>

namespace eng {

namespace {

std::unique_ptr<MixerLibrary> load(const std::string& name) {
    // Never closed: the mixer's audio thread may run until exit.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A missing library is an ordinary outcome: the null travels through Open() to the engine,
    // which then fails its opening.
    if (!handle) {
        Log("audio: cannot load %s (%s); playing silent", name.c_str(), dlerror());
        return nullptr;
    }
    auto lib = std::make_unique<MixerLibrary>();
    // The chain stops at the first symbol that does not resolve. A table is returned only when all
    // of them did, so callers may use any pointer in it without a null check.
    const bool ok =
        ResolveSymbol(handle, "Mix_Init", lib->init) && ResolveSymbol(handle, "Mix_Quit", lib->quit) &&
        ResolveSymbol(handle, "Mix_OpenAudio", lib->openAudio) &&
        ResolveSymbol(handle, "Mix_CloseAudio", lib->closeAudio) &&
        ResolveSymbol(handle, "Mix_AllocateChannels", lib->allocateChannels) &&
        ResolveSymbol(handle, "Mix_Volume", lib->volume) &&
        ResolveSymbol(handle, "Mix_VolumeMusic", lib->volumeMusic) &&
        ResolveSymbol(handle, "Mix_LoadWAV_RW", lib->loadWavRw) &&
        ResolveSymbol(handle, "Mix_LoadMUS", lib->loadMus) &&
        ResolveSymbol(handle, "Mix_FreeChunk", lib->freeChunk) &&
        ResolveSymbol(handle, "Mix_FreeMusic", lib->freeMusic) &&
        ResolveSymbol(handle, "Mix_PlayChannelTimed", lib->playChannelTimed) &&
        ResolveSymbol(handle, "Mix_Playing", lib->playing) &&
        ResolveSymbol(handle, "Mix_HaltChannel", lib->haltChannel) &&
        ResolveSymbol(handle, "Mix_Pause", lib->pause) && ResolveSymbol(handle, "Mix_Resume", lib->resume) &&
        ResolveSymbol(handle, "Mix_PlayMusic", lib->playMusic) &&
        ResolveSymbol(handle, "Mix_HaltMusic", lib->haltMusic) &&
        ResolveSymbol(handle, "Mix_PauseMusic", lib->pauseMusic) &&
        ResolveSymbol(handle, "Mix_ResumeMusic", lib->resumeMusic) &&
        ResolveSymbol(handle, "Mix_PlayingMusic", lib->playingMusic) &&
        ResolveSymbol(handle, "Mix_PausedMusic", lib->pausedMusic);
    if (!ok) {
        Log("audio: %s lacks a function the mixer needs; playing silent", name.c_str());
        return nullptr;
    }
    return lib;
}

} // namespace

const MixerLibrary* MixerLibrary::Open(const std::string& name) {
    // Opened by the main thread only; never freed, like the libraries.
    static auto* opened = new std::map<std::string, std::unique_ptr<MixerLibrary>>; // null: failed
    auto it = opened->find(name);
    // A null result is stored as well, so a failed name is neither loaded nor logged a second
    // time.
    if (it == opened->end()) it = opened->emplace(name, load(name)).first;
    // The pointer stays valid for the life of the process, because entries are not erased or
    // replaced.
    return it->second.get();
}

} // namespace eng
