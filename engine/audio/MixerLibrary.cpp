#include "engine/audio/MixerLibrary.h"
#include "engine/core/Log.h"
#include <dlfcn.h>
#include <memory>

namespace eng {

namespace {

constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";

template <typename Fn> bool resolve(void* handle, const char* symbol, Fn& out) {
    out = reinterpret_cast<Fn>(dlsym(handle, symbol));
    return out != nullptr;
}

std::unique_ptr<MixerLibrary> load() {
    // Never closed: the mixer's audio thread may run until exit.
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        Log("audio: cannot load %s (%s); playing silent", kLibraryName, dlerror());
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
        Log("audio: %s lacks a function the mixer needs; playing silent", kLibraryName);
        return nullptr;
    }
    return lib;
}

} // namespace

const MixerLibrary* MixerLibrary::Open() {
    // Opened by the main thread only; never freed, like the library.
    static const MixerLibrary* opened = load().release();
    return opened;
}

} // namespace eng
