#include "engine/audio/MixerLibrary.h"
#include "engine/core/Log.h"
#include <dlfcn.h>
#include <map>
#include <memory>

namespace eng {

namespace {

template <typename Fn> bool resolve(void* handle, const char* symbol, Fn& out) {
    out = reinterpret_cast<Fn>(dlsym(handle, symbol));
    return out != nullptr;
}

std::unique_ptr<MixerLibrary> load(const std::string& name) {
    // Never closed: the mixer's audio thread may run until exit.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        Log("audio: cannot load %s (%s); playing silent", name.c_str(), dlerror());
        return nullptr;
    }
    auto lib = std::make_unique<MixerLibrary>();
    const bool ok =
        resolve(handle, "Mix_Init", lib->init) && resolve(handle, "Mix_Quit", lib->quit) &&
        resolve(handle, "Mix_OpenAudio", lib->openAudio) &&
        resolve(handle, "Mix_CloseAudio", lib->closeAudio) &&
        resolve(handle, "Mix_AllocateChannels", lib->allocateChannels) &&
        resolve(handle, "Mix_Volume", lib->volume) && resolve(handle, "Mix_VolumeMusic", lib->volumeMusic) &&
        resolve(handle, "Mix_LoadWAV_RW", lib->loadWavRw) && resolve(handle, "Mix_LoadMUS", lib->loadMus) &&
        resolve(handle, "Mix_FreeChunk", lib->freeChunk) &&
        resolve(handle, "Mix_FreeMusic", lib->freeMusic) &&
        resolve(handle, "Mix_PlayChannelTimed", lib->playChannelTimed) &&
        resolve(handle, "Mix_Playing", lib->playing) &&
        resolve(handle, "Mix_HaltChannel", lib->haltChannel) && resolve(handle, "Mix_Pause", lib->pause) &&
        resolve(handle, "Mix_Resume", lib->resume) && resolve(handle, "Mix_PlayMusic", lib->playMusic) &&
        resolve(handle, "Mix_HaltMusic", lib->haltMusic) &&
        resolve(handle, "Mix_PauseMusic", lib->pauseMusic) &&
        resolve(handle, "Mix_ResumeMusic", lib->resumeMusic) &&
        resolve(handle, "Mix_PlayingMusic", lib->playingMusic) &&
        resolve(handle, "Mix_PausedMusic", lib->pausedMusic);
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
    if (it == opened->end()) it = opened->emplace(name, load(name)).first;
    return it->second.get();
}

} // namespace eng
